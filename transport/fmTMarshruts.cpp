#include "transport/fmTMarshruts.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "forms/FormHelpers.h"
#include "grid/DataGrid.h"
#include "forms/FormFit.h"
#include "transport/RegisterCommon.h"
#include "transport/fmTMarshrut.h"
#include "ui/Dialogs.h"
#include "ui/EntryControls.h"
#include "ui/LookupList.h"

TfmTMarshruts* fmTMarshruts = nullptr;

using namespace vesk::transport;
using vesk::forms::execWrite;
using vesk::forms::refused;
using vesk::forms::reopen;

namespace {
// A refused write of a row no longer listed.
const QString kGone = u"Этот маршрут удалён"_qs;
} // namespace

TfmTMarshruts::TfmTMarshruts(QWidget* parent) : FixedForm(parent, u"Маршруты"_qs, 807, 450)
{
    setObjectName(u"fmTMarshruts"_qs);
    org = branchLookup(this, 8, 8, 420);
    Transport = place(new vesk::DataGrid, 0, 39, 807, 370);
    Transport->setObjectName(u"Transport"_qs);
    setRegisterGrid(Transport, true);
    Transport->setColumns({
        {.field = u"regionA"_qs, .title = u"От|Регион"_qs, .width = 100},
        {.field = u"cityA"_qs, .title = u"От|Нас. пункт"_qs, .width = 100},
        {.field = u"streetA"_qs, .title = u"От|Объект"_qs, .width = 140},
        {.field = u"regionB"_qs, .title = u"До|Регион"_qs, .width = 100},
        {.field = u"cityB"_qs, .title = u"До|Нас. пункт"_qs, .width = 100},
        {.field = u"streetB"_qs, .title = u"До|Объект"_qs, .width = 140},
        {.field = u"km"_qs, .title = u"Расстояние, км"_qs, .width = 85},
    });
    Transport->setDataSource(&SQL->source(SQL->spTMarshrut));
    fitGridColumns(this, Transport, {});
    const ListButtons b = listButtons(this, 415, width());
    BitBtn1 = b.add;
    BitBtn2 = b.edit;
    BitBtn3 = b.del;
    LEhow = b.count;
    BExit = b.exit;
    vesk::nextOnEnter(this, {org});
    connect(org, &vesk::ui::LookupList::click, this, &TfmTMarshruts::orgClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TfmTMarshruts::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfmTMarshruts::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TfmTMarshruts::BitBtn3Click);
    connect(BExit, &QPushButton::clicked, this, &TfmTMarshruts::BExitClick);
    // Also for the viewer, whose card then only shows the route.
    connect(Transport, &vesk::DataGrid::doubleClicked, this, &TfmTMarshruts::BitBtn2Click);
    // Wider where the font needs it (FormFit.h).
    fitToFont(this);
}

void TfmTMarshruts::showFromMain()
{
    // The branches come first because the route query takes its parameter from the branch lookup.
    // showModal returns only when the register is closed, so both lists stay open for as long as
    // it is on screen.
    openBranches(org);
    reopen(SQL->spTMarshrut, {{u"@org", org->keyValue()}});
    showCount(LEhow, SQL->spTMarshrut);
    vesk::ui::showModal(*this);
    SQL->SpOrg.close();
    SQL->spTMarshrut.close();
}

void TfmTMarshruts::orgClick()
{
    // The grid is bound to this query, so the rerun changes its rows; the count has to be
    // refreshed separately.
    vesk::forms::rerun(SQL->spTMarshrut, {{u"@org", org->keyValue()}});
    showCount(LEhow, SQL->spTMarshrut);
}

// Each list depends on the choice before it, so the order is fixed: regions of the branch, region
// key, settlements of that region, settlement key. The keys are set directly here, without relying
// on the card's click handlers.
void TfmTMarshruts::openPointLists(const QVariant& regionA, const QVariant& cityA, const QVariant& regionB,
                                   const QVariant& cityB)
{
    TfmTMarshrut& card = *fmTMarshrut;
    const auto open = [this](vesk::StoredProc& regions, vesk::StoredProc& cities, vesk::ui::LookupList* r,
                             vesk::ui::LookupList* c, const QVariant& region, const QVariant& city) {
        reopen(regions, {{u"@org", org->keyValue()}});
        r->setKeyValue(region.isNull() ? firstKey(regions) : region);
        // The parameter is read back from the lookup, not taken from the argument, so that a
        // region defaulted to the first row also filters the settlements. With a Null argument the
        // argument itself would filter by nothing chosen.
        reopen(cities, {{u"@region", r->keyValue()}});
        c->setKeyValue(city.isNull() ? firstKey(cities) : city);
    };
    open(SQL->spRegions, SQL->spCities, card.RegionA, card.CityA, regionA, cityA);
    open(SQL->spRegionsB, SQL->spCitiesB, card.RegionB, card.CityB, regionB, cityB);
}

void TfmTMarshruts::BitBtn1Click()
{
    if (!checkOrg(org, this))
        return;
    TfmTMarshrut& card = *fmTMarshrut;
    // Four Nulls put both points on the first region and its first settlement. The texts are
    // cleared by hand because the card object is reused and still holds the previous route.
    openPointLists({}, {}, {}, {});
    card.StreetA->clear();
    card.StreetB->clear();
    card.km->clear();
    card.setWindowTitle(u"Добавление нового маршрута"_qs);
    showCardAndWrite(0);
}

// Fills the card from the current row, then passes that row's code on so that the write is an
// update. The branch check runs first, and the row is looked at only if it passes.
void TfmTMarshruts::BitBtn2Click()
{
    vesk::StoredProc& list = SQL->spTMarshrut;
    if (!checkOrg(org, this) || !hasCurrentRow(list))
        return;
    TfmTMarshrut& card = *fmTMarshrut;
    const auto raw = [&list](const char16_t* name) { return list.fieldByName(name).value().raw(); };
    // The lists must be opened for the stored region before the stored settlement can be chosen,
    // which openPointLists does for both points.
    openPointLists(raw(u"code_regionA"), raw(u"code_cityA"), raw(u"code_regionB"), raw(u"code_cityB"));
    card.StreetA->setText(list.fieldByName(u"StreetA").asString());
    card.StreetB->setText(list.fieldByName(u"StreetB").asString());
    card.km->setText(list.fieldByName(u"km").asString());
    card.setWindowTitle(u"Редактирование маршрута"_qs);
    showCardAndWrite(currentCode(list));
}

void TfmTMarshruts::showCardAndWrite(int code)
{
    TfmTMarshrut& card = *fmTMarshrut;
    vesk::StoredProc& list = SQL->spTMarshrut;
    const int row = list.currentRow();
    while (vesk::ui::showModal(card) == QDialog::Accepted) {
        const int rv = execWrite(SQL->spUp_tMarshrut, {{u"@code", code},
                                                       {u"@code_org", org->keyValue()},
                                                       {u"@code_regionA", card.RegionA->keyValue()},
                                                       {u"@code_cityA", card.CityA->keyValue()},
                                                       {u"@StreetA", card.StreetA->text()},
                                                       {u"@code_regionB", card.RegionB->keyValue()},
                                                       {u"@code_cityB", card.CityB->keyValue()},
                                                       {u"@StreetB", card.StreetB->text()},
                                                       {u"@km", vesk::forms::numberParam(card.km->text())},
                                                       {u"@user", OperatorContext.UserCode},
                                                       {u"@punkt", OperatorContext.PunktCode},
                                                       {u"@vid", code == 0 ? u"i"_qs : u"u"_qs}});
        if (refused(rv)) {
            vesk::ui::showMessage(
                refusalText(refusalOf(list, code), WriteKind::Save, kGone,
                            code == 0 ? u"Невозможно добавить повторяющиеся данные"_qs
                                      : u"Невозможно сохранить маршрут: такой маршрут в филиале уже есть."_qs),
                this);
            continue;
        }
        requeryAt(list, rv, row);
        break;
    }
    for (vesk::StoredProc* l : {&SQL->spRegions, &SQL->spCities, &SQL->spRegionsB, &SQL->spCitiesB})
        l->close();
    showCount(LEhow, list);
}

void TfmTMarshruts::BitBtn3Click()
{
    vesk::StoredProc& list = SQL->spTMarshrut;
    if (!checkOrg(org, this) || !hasCurrentRow(list))
        return;
    if (confirmed(u"Вы действительно хотите удалить маршрут: "_qs + list.fieldByName(u"streetA").asString()
                      + u" - "_qs + list.fieldByName(u"streetB").asString() + u"?"_qs,
                  this)) {
        const int code = currentCode(list);
        const int row = list.currentRow();
        const int rv = execWrite(SQL->spUp_tMarshrut,
                                 {{u"@code", code}, {u"@code_org", 0}, {u"@code_regionA", 0}, {u"@code_cityA", 0},
                                  {u"@StreetA", QString()}, {u"@code_regionB", 0}, {u"@code_cityB", 0},
                                  {u"@StreetB", QString()}, {u"@km", 0}, {u"@user", OperatorContext.UserCode},
                                  {u"@punkt", 0}, {u"@vid", u"d"_qs}});
        if (refused(rv))
            vesk::ui::showMessage(refusalText(refusalOf(list, code), WriteKind::Delete, kGone,
                                              u"Нельзя удалить этот маршрут, т.к. он указан в путевых листах!"_qs),
                                  this);
        requeryAt(list, refused(rv) ? code : 0, row);
    }
    showCount(LEhow, list);
}

void TfmTMarshruts::BExitClick() { close(); }
