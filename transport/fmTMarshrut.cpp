#include "transport/fmTMarshrut.h"

#include "SQL1.h"
#include "format/NumberFormat.h"
#include "forms/FormHelpers.h"
#include "forms/FormFit.h"
#include "transport/RegisterCommon.h"
#include "ui/Dialogs.h"
#include "ui/EntryControls.h"
#include "ui/LookupList.h"

#include <QGroupBox>
#include <QLabel>

TfmTMarshrut* fmTMarshrut = nullptr;

using namespace vesk::transport;

TfmTMarshrut::TfmTMarshrut(QWidget* parent) : FixedForm(parent, QString(), 433, 283)
{
    setObjectName(u"fmTMarshrut"_qs);
    auto point = [this](const QString& title, int y, const char* region, const char* city, const char* street,
                        const QString& streetLabel, vesk::StoredProc& regions, vesk::StoredProc& cities, int rows,
                        vesk::ui::LookupList*& r, vesk::ui::LookupList*& c, QLineEdit*& s) {
        auto* box = place(new QGroupBox(title), 8, y, 417, 104);
        box->setObjectName(title == u"Откуда"_qs ? u"GroupA"_qs : u"GroupB"_qs);
        r = cardLookup(this, region, u"Регион"_qs, &SQL->source(regions), u"name"_qs, rows, 16, y + 18, 80, 321);
        c = cardLookup(this, city, u"Нас.пункт"_qs, &SQL->source(cities), u"name"_qs, rows, 16, y + 45, 80, 321);
        QLabel* label = cardLabel(this, streetLabel, 16, y + 72, 80);
        s = place(new QLineEdit, 96, y + 72, 321, 23);
        s->setObjectName(QString::fromLatin1(street));
        s->setMaxLength(50);
        label->setBuddy(s);
    };
    point(u"Откуда"_qs, 4, "RegionA", "CityA", "StreetA", u"Пункт А"_qs, SQL->spRegions, SQL->spCities, 30, RegionA,
          CityA, StreetA);
    point(u"Куда"_qs, 112, "RegionB", "CityB", "StreetB", u"Пункт Б"_qs, SQL->spRegionsB, SQL->spCitiesB, 10,
          RegionB, CityB, StreetB);
    QLabel* kmLabel = cardLabel(this, u"Расстояние, км"_qs, 16, 222, 100);
    km = place(new QLineEdit, 120, 222, 100, 23);
    km->setObjectName(u"km"_qs);
    km->setMaxLength(50);
    kmLabel->setBuddy(km);
    vesk::numberEdit(km, vesk::SignRule::Leading, 3);
    BOk = place(new QPushButton(u"Применить"_qs), 235, 250, 92, 27);
    BOk->setObjectName(u"BOk"_qs);
    BCancel = place(new QPushButton(u"Отмена"_qs), 333, 250, 92, 27);
    BCancel->setObjectName(u"BCancel"_qs);
    BOk->setAutoDefault(false);
    BCancel->setAutoDefault(false);
    const QList<QWidget*> order = {RegionA, CityA, StreetA, RegionB, CityB, StreetB, km, BOk, BCancel};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    vesk::nextOnEnter(this, {RegionA, CityA, StreetA, RegionB, CityB, StreetB, km});
    connect(RegionA, &vesk::ui::LookupList::click, this, &TfmTMarshrut::RegionAClick);
    connect(RegionB, &vesk::ui::LookupList::click, this, &TfmTMarshrut::RegionBClick);
    connect(BOk, &QPushButton::clicked, this, &TfmTMarshrut::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Wider where the font needs it (FormFit.h).
    fitToFont(this);
}

void TfmTMarshrut::RegionAClick()
{
    // The settlement chosen so far belongs to the previous region, so the list is rerun first and
    // the choice then replaced from the new rows.
    vesk::forms::rerun(SQL->spCities, {{u"@region", RegionA->keyValue()}});
    CityA->setKeyValue(firstKey(SQL->spCities));
}

void TfmTMarshrut::RegionBClick()
{
    vesk::forms::rerun(SQL->spCitiesB, {{u"@region", RegionB->keyValue()}});
    CityB->setKeyValue(firstKey(SQL->spCitiesB));
}

void TfmTMarshrut::BOkClick()
{
    const auto refuse = [this](const QString& text, QWidget* at) {
        vesk::ui::showMessage(text, this);
        at->setFocus();
    };
    // Stops at the first lookup without a choice and builds the message from which pointer it is:
    // CityB gives «Нас.пункт» and Б. The two street texts are not checked and may stay empty.
    for (vesk::ui::LookupList* l : {RegionA, CityA, RegionB, CityB})
        if (!l->hasChoice())
            return refuse(u"Необходимо заполнить поле «%1» пункта %2!"_qs.arg(
                              l == RegionA || l == RegionB ? u"Регион"_qs : u"Нас.пункт"_qs,
                              l == RegionA || l == CityA ? u"А"_qs : u"Б"_qs),
                          l);
    const QString distance = km->text().trimmed();
    if (distance.isEmpty())
        return refuse(u"Необходимо указать расстояние, км!"_qs, km);
    // The result must be tested before it is dereferenced, as text that is no number gives no
    // value. A distance of 0 passes, since only values below zero are refused.
    const std::optional<double> value = vesk::parseFloat(distance);
    if (!value)
        return refuse(u"Расстояние указывается числом километров!"_qs, km);
    if (*value < 0)
        return refuse(u"Расстояние не может быть отрицательным!"_qs, km);
    accept();
}
