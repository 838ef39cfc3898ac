#include "fuel/fmFuel.h"

#include "SQL1.h"
#include "ui/EntryControls.h"

#include <QFontMetrics>
#include <algorithm>

TfmFuel* fmFuel = nullptr;

TfmFuel::TfmFuel(QWidget* parent) : FixedForm(parent, QString(), 345, 215)
{
    setObjectName(u"fmFuel"_qs);
    Label1 = place(new QLabel(u"Наименование"_qs), 8, 8, 200, 17);
    ename = place(new QLineEdit, 8, 26, 329, 23);
    ename->setObjectName(u"ename"_qs);
    Label2 = place(new QLabel(u"Еденица измерения"_qs), 8, 54, 200, 17);
    Ed = place(new vesk::ui::LookupList, 8, 72, 160, 23);
    Ed->setObjectName(u"Ed"_qs);
    Ed->setDropDownCount(30);
    Ed->setListSource(&SQL->source(SQL->spEd), u"code"_qs, u"name"_qs);
    // The two conversions side by side: the second starts at 177 or past
    // the first's label, and the form widens to hold the second's label
    // whole, in the form's font; what it widens by moves the right edge's
    // controls with it.
    const QString natural = u"Перевод в нат.покзатель"_qs, conventional = u"Перевод в услов.покзатель"_qs;
    const QFontMetrics fm(font());
    const int second = std::max(177, 8 + fm.horizontalAdvance(natural) + 9);
    const int formWidth = std::max(345, second + std::max(160, fm.horizontalAdvance(conventional)) + 8);
    setFixedSize(formWidth, height());
    ename->resize(formWidth - 16, ename->height());
    Label3 = place(new QLabel(natural), 8, 100, second - 17, 17);
    tnt = place(new QLineEdit, 8, 118, 160, 23);
    tnt->setObjectName(u"tnt"_qs);
    Label4 = place(new QLabel(conventional), second, 100, formWidth - 8 - second, 17);
    tut = place(new QLineEdit, second, 118, 160, 23);
    tut->setObjectName(u"tut"_qs);
    for (QLineEdit* e : {ename, tnt, tut})
        e->setMaxLength(150);
    for (QLineEdit* e : {tnt, tut}) {
        vesk::numberEdit(e, vesk::SignRule::None, 3);
        vesk::placeholder(e, u"0"_qs);
    }
    BOk = place(new QPushButton(u"Применить"_qs), 8, 176, 105, 30);
    BOk->setObjectName(u"BOk"_qs);
    BCancel = place(new QPushButton(u"Отмена"_qs), formWidth - 8 - 105, 176, 105, 30);
    BCancel->setObjectName(u"BCancel"_qs);
    for (QPushButton* b : {BOk, BCancel})
        b->setAutoDefault(false);
    setTabOrder(ename, Ed);
    setTabOrder(Ed, tnt);
    setTabOrder(tnt, tut);
    setTabOrder(tut, BOk);
    setTabOrder(BOk, BCancel);
    vesk::nextOnEnter(this, {ename, Ed, tnt, tut});
    connect(BOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
}
