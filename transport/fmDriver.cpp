#include "transport/fmDriver.h"

#include "format/Clock.h"
#include "forms/FormFit.h"
#include "transport/RegisterCommon.h"
#include "ui/Dialogs.h"

#include <QLabel>

// Null until the form is created; the register uses it without a test, so the card must exist
// before a driver is added or edited.
TfmDriver* fmDriver = nullptr;

using vesk::transport::cardLabel;
using vesk::forms::fitToFont;

// The position is what binds a box to its flag: categories and the flags passed to writeDriver use
// the same index. A new category also needs the array sizes of 16 changed in both classes.
const std::array<TfmDriver::Category, 16> TfmDriver::kCategories = {{
    {"A", u"catA", u"@catA"}, {"A1", u"A1", u"@A1"}, {"B", u"B", u"@B"},       {"B1", u"B1", u"@B1"},
    {"BE", u"BE", u"@BE"},    {"C", u"C", u"@C"},    {"C1", u"C1", u"@C1"},    {"CE", u"CE", u"@CE"},
    {"C1E", u"C1E", u"@C1E"}, {"D", u"D", u"@D"},    {"D1", u"D1", u"@D1"},    {"DE", u"DE", u"@DE"},
    {"D1E", u"D1E", u"@D1E"}, {"M", u"M", u"@M"},    {"Tm", u"Tm", u"@Tm"},    {"Tb", u"Tb", u"@Tb"},
}};

TfmDriver::TfmDriver(QWidget* parent) : FixedForm(parent, QString(), 392, 191)
{
    setObjectName(u"fmDriver"_qs);
    auto dateEdit = [this](const char* name, int x, int y) {
        auto* d = place(new QDateEdit, x, y, 110, 23);
        d->setObjectName(QString::fromLatin1(name));
        d->setDisplayFormat(u"dd.MM.yyyy"_qs);
        d->setCalendarPopup(true);
        return d;
    };
    cardLabel(this, u"Ф.И.О."_qs, 8, 8, 100);
    fio = place(new QLineEdit, 110, 8, 274, 23);
    fio->setObjectName(u"fio"_qs);
    fio->setMaxLength(150);
    cardLabel(this, u"Дата рождения"_qs, 8, 35, 100);
    Birth = dateEdit("Birth", 110, 35);
    cardLabel(this, u"Категория"_qs, 8, 64, 100);
    for (size_t i = 0; i < kCategories.size(); ++i) {
        const QString name = QString::fromLatin1(kCategories[i].box);
        auto* box = place(new QCheckBox(name), 8 + int(i % 8) * 47, 84 + int(i / 8) * 22, 46, 20);
        box->setObjectName(name);
        categories[i] = box;
    }
    cardLabel(this, u"Вод. удост."_qs, 8, 132, 80);
    prava = place(new QLineEdit, 90, 132, 120, 23);
    prava->setObjectName(u"prava"_qs);
    prava->setMaxLength(150);
    cardLabel(this, u"Дата выдачи"_qs, 218, 132, 80);
    data = dateEdit("data", 296, 132);
    data->setGeometry(296, 132, 88, 23);
    BOk = place(new QPushButton(u"Применить"_qs), 198, 160, 90, 27);
    BOk->setObjectName(u"BOk"_qs);
    BCancel = place(new QPushButton(u"Отмена"_qs), 294, 160, 90, 27);
    BCancel->setObjectName(u"BCancel"_qs);
    BOk->setAutoDefault(false);
    BCancel->setAutoDefault(false);
    connect(BOk, &QPushButton::clicked, this, &TfmDriver::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Wider where the font needs it (FormFit.h).
    fitToFont(this);
}

void TfmDriver::BOkClick()
{
    QString refusal;
    QWidget* at = nullptr;
    if (fio->text().trimmed().isEmpty()) {
        refusal = u"Необходимо ввести Ф.И.О. водителя!"_qs;
        at = fio;
    } else if (prava->text().trimmed().isEmpty()) {
        refusal = u"Необходимо ввести номер водительского удостоверения!"_qs;
        at = prava;
    } else if (Birth->date() > vesk::currentDate()) {
        refusal = u"Дата рождения не может быть позже текущей даты!"_qs;
        at = Birth;
    }
    if (at) {
        vesk::ui::showMessage(refusal, this);
        at->setFocus();
        return;
    }
    accept();
}
