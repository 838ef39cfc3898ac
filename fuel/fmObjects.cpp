#include "fuel/fmObjects.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "forms/FormHelpers.h"
#include "forms/MainFrame.h"
#include "format/NumberFormat.h"
#include "fuel/ReferenceTexts.h"
#include "fuel/WriteRefusals.h"
#include "fuel/fmObject.h"
#include "ui/Dialogs.h"

#include <algorithm>

TfmObjects* fmObjects = nullptr;

using vesk::GridAlign;
using vesk::forms::execWrite;
using vesk::forms::numberParam;
using vesk::forms::refused;
using vesk::forms::reopen;

namespace {

// A refused write of an object no longer listed.
const QString kGone = u"Этот объект удалён"_qs;

// Reads row 0 by index, so the result does not depend on which row is current. A closed or empty
// list gives a null QVariant, which the add card then takes as its preset key.
QVariant firstCode(vesk::StoredProc& list)
{
    return list.isOpen() && !list.isEmpty() ? list.value(0, list.fieldIndex(u"code")) : QVariant();
}

// Reads the current row and, unlike firstCode, does not test for an empty list, so the callers
// rule that out first.
QVariant rowValue(const vesk::StoredProc& list, const char* field)
{
    return list.fieldByName(QString::fromLatin1(field)).value().raw();
}

} // namespace

TfmObjects::TfmObjects(QWidget* parent) : ListForm(parent, u"Список объектов"_qs, 1100, 560)
{
    setObjectName(u"fmObjects"_qs);
    Label1 = new QLabel(u"Филиал"_qs, topPanel());
    Label1->setGeometry(8, 12, 50, 17);
    org = new vesk::ui::LookupList(topPanel());
    org->setObjectName(u"org"_qs);
    org->setGeometry(62, 9, 420, 23);
    org->setDropDownCount(30);
    org->setListSource(&SQL->source(SQL->SpOrg), u"code"_qs, u"full_name"_qs);

    DBG_Objects = new vesk::DataGrid;
    DBG_Objects->setObjectName(u"DBG_Objects"_qs);
    DBG_Objects->setOptions(vesk::DataGrid::defaultOptions | vesk::GridOption::RowSelect
                            | vesk::GridOption::AlwaysShowSelection | vesk::GridOption::TitleSort
                            | vesk::GridOption::MoveColumns);
    QFont title = font();
    title.setBold(true);
    DBG_Objects->setTitleFont(title);
    DBG_Objects->setTitleColor(QColor(128, 0, 0));
    DBG_Objects->setColumns({
        {.field = u"region"_qs, .title = u"Регион"_qs},
        {.field = u"city"_qs, .title = u"Нас. пункт"_qs},
        {.field = u"name_type"_qs, .title = u"Тип объекта"_qs, .align = GridAlign::Center},
        {.field = u"name"_qs, .title = u"Наименование"_qs},
        {.field = u"num"_qs, .title = u"Идент. код"_qs, .align = GridAlign::Center},
        {.field = u"fuel"_qs, .title = u"Вид топлива"_qs},
        {.field = u"zone"_qs, .title = u"Мёртв. зона"_qs, .align = GridAlign::Center},
        {.field = u"active"_qs, .title = u"Активный"_qs, .align = GridAlign::Center},
    });
    DBG_Objects->setDataSource(&SQL->source(SQL->spStorage_obj));
    setBody(DBG_Objects);

    BitBtn1 = addButton("BitBtn1", u"Добавить"_qs, 8);
    BitBtn2 = addButton("BitBtn2", u"Редактировать"_qs, 118);
    BitBtn3 = addButton("BitBtn3", u"Удалить"_qs, 228);
    LEhow = addCount();
    BExit = addExit();

    connect(org, &vesk::ui::LookupList::click, this, &TfmObjects::orgClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TfmObjects::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfmObjects::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TfmObjects::BitBtn3Click);
    connect(DBG_Objects, &vesk::DataGrid::doubleClicked, this, &TfmObjects::BitBtn2Click);
}

void TfmObjects::showEvent(QShowEvent* event)
{
    ListForm::showEvent(event);
    SyzeDbg_Objects();
}

void TfmObjects::resizeEvent(QResizeEvent* event)
{
    ListForm::resizeEvent(event);
    SyzeDbg_Objects();
}

void TfmObjects::SyzeDbg_Objects()
{
    // The grid's viewport has its width only once the form is laid out and
    // shown: before, a share of it would be 0. Region, settlement and name
    // share what the fixed columns leave, each at least as wide as its
    // widest value in the loaded list.
    if (!DBG_Objects || !isVisible())
        return;
    // The fixed columns take their designed width or what their titles need.
    const auto fixed = [this](const QString& field, int designed) {
        return std::max(designed, DBG_Objects->fitWidth(DBG_Objects->columnOfField(field)));
    };
    const vesk::FieldWidths fixedWidths = {{u"name_type"_qs, fixed(u"name_type"_qs, 80)},
                                           {u"num"_qs, fixed(u"num"_qs, 80)},
                                           {u"zone"_qs, fixed(u"zone"_qs, 80)},
                                           {u"active"_qs, fixed(u"active"_qs, 80)},
                                           {u"fuel"_qs, fixed(u"fuel"_qs, 170)}};
    int taken = 528 - 4 * 80 - 170;
    for (const auto& [field, width] : fixedWidths)
        taken += width;
    const int share = (DBG_Objects->clientWidth() - taken) / 3;
    const vesk::StoredProc& list = SQL->spStorage_obj;
    auto widest = [&](const QString& field) {
        const int column = DBG_Objects->columnOfField(field);
        int width = share;
        if (column < 0 || !list.isOpen())
            return width;
        const int index = list.fieldIndex(field);
        for (int r = 0; r < list.recordCount(); ++r)
            width = std::max(width, DBG_Objects->fitWidth(column, list.value(r, index).toString()));
        return width;
    };
    DBG_Objects->setFieldWidths({{u"region"_qs, widest(u"region"_qs)},
                                 {u"city"_qs, widest(u"city"_qs)},
                                 {u"name"_qs, widest(u"name"_qs)}});
    DBG_Objects->setFieldWidths(fixedWidths);
}

void TfmObjects::showFromMain()
{
    reopen(SQL->SpOrg, {{u"@org", OperatorContext.PunktCode}});
    org->setKeyValue(vesk::forms::mainFrame().branchKey());
    reopen(SQL->spStorage_obj, {{u"@org", org->keyValue()}});
    listLoaded();
    vesk::ui::showModal(*this);
    SQL->spStorage_obj.close();
    SQL->SpOrg.close();
}

void TfmObjects::done(int result)
{
    // Closes the card's lists along with the window, whatever the result code; the add and edit
    // handlers also close them after the card.
    closeLookups();
    ListForm::done(result);
}

void TfmObjects::listLoaded()
{
    showCount(SQL->spStorage_obj.recordCount());
    SyzeDbg_Objects();
}

void TfmObjects::orgClick()
{
    SQL->spStorage_obj.paramByName(u"@org") = org->keyValue();
    SQL->spStorage_obj.requery();
    listLoaded();
}

bool TfmObjects::CheckOrg()
{
    const QVariant key = org->keyValue();
    // A null key and a key of 0 both count as no branch chosen; toLongLong also gives 0 for text
    // that is not a number.
    if (key.isNull() || key.toLongLong() == 0) {
        vesk::ui::showMessage(u"Необходимо выбрать филиал!"_qs, this);
        return false;
    }
    return true;
}

void TfmObjects::openLookups()
{
    // spCities and spFuel are left out on purpose of order: they depend on the region and the kind
    // of fuel, which the caller sets on the card after this call before opening them itself.
    SQL->spStorage_type.close();
    SQL->spStorage_type.open();
    reopen(SQL->spRegions, {{u"@org", org->keyValue()}});
    SQL->spFuel_type.close();
    SQL->spFuel_type.open();
    SQL->spEd.close();
    SQL->spEd.open();
    reopen(SQL->spMasters, {{u"@org", org->keyValue()}, {u"@vid", 1}});
}

void TfmObjects::closeLookups()
{
    // Includes spCities and spFuel, which openLookups does not open, so one call here ends
    // everything the card used.
    for (vesk::StoredProc* list : {&SQL->spStorage_type, &SQL->spMasters, &SQL->spEd, &SQL->spRegions,
                                   &SQL->spCities, &SQL->spFuel_type, &SQL->spFuel})
        list->close();
}

std::optional<int> TfmObjects::saveThroughCard(bool adding, const QVariant& code)
{
    TfmObject& card = *fmObject;
    while (vesk::ui::showModal(card) == QDialog::Accepted) {
        if (card.ename->text().trimmed().isEmpty()) {
            vesk::ui::showMessage(fuelref::emptyName(), &card);
            continue;
        }
        const int rv = execWrite(SQL->spUp_storage, {{u"@code", code},
                                                     {u"@name", card.ename->text()},
                                                     {u"@num", card.eNum->text()},
                                                     {u"@type", card.storage_type->keyValue()},
                                                     {u"@org", org->keyValue()},
                                                     {u"@city", card.City->keyValue()},
                                                     {u"@fuel_type", card.fuel_type->keyValue()},
                                                     {u"@fuel", card.fuel->keyValue()},
                                                     {u"@punkt", OperatorContext.PunktCode},
                                                     {u"@active", card.ChActive->isChecked() ? 1 : 0},
                                                     {u"@zone", numberParam(card.volume->text())},
                                                     {u"@code_ed", card.Ed->keyValue()},
                                                     {u"@vid", adding ? u"i"_qs : u"u"_qs},
                                                     {u"@master", card.Master->keyValue()}});
        if (refused(rv)) {
            vesk::ui::showMessage(
                fuelref::refusalText(fuelref::refusalOf(SQL->spStorage_obj, code), false, kGone,
                                     adding ? fuelref::duplicateRecord()
                                            : fuelref::notSaved()
                                                  + u"\nВ филиале уже есть объект этого вида с таким наименованием в "
                                                    "этом населённом пункте или объект с таким идентификационным кодом."_qs),
                &card);
            continue;
        }
        return rv;
    }
    return std::nullopt;
}

void TfmObjects::BitBtn1Click()
{
    if (!CheckOrg())
        return;
    TfmObject& card = *fmObject;
    openLookups();
    card.storage_type->setKeyValue(firstCode(SQL->spStorage_type));
    card.ename->clear();
    card.eNum->clear();
    card.Region->setKeyValue(firstCode(SQL->spRegions));
    reopen(SQL->spCities, {{u"@region", card.Region->keyValue()}});
    card.City->setKeyValue(firstCode(SQL->spCities));
    card.fuel_type->setKeyValue(firstCode(SQL->spFuel_type));
    reopen(SQL->spFuel, {{u"@type", card.fuel_type->keyValue()}});
    card.fuel->setKeyValue(firstCode(SQL->spFuel));
    // The unit follows the preset fuel.
    card.Ed->setKeyValue(SQL->spFuel.isEmpty() ? QVariant() : rowValue(SQL->spFuel, "code_ed"));
    card.Master->setKeyValue(firstCode(SQL->spMasters));
    card.ChActive->setChecked(true);
    card.volume->setText(u"0"_qs);
    card.setWindowTitle(u"Добавление нового объекта"_qs);
    if (const std::optional<int> rv = saveThroughCard(true, 0)) {
        SQL->spStorage_obj.requery();
        SQL->ScrollObject(*rv);
    }
    closeLookups();
    listLoaded();
}

void TfmObjects::BitBtn2Click()
{
    if (!CheckOrg())
        return;
    vesk::StoredProc& list = SQL->spStorage_obj;
    if (!list.isOpen() || list.isEmpty())
        return;
    TfmObject& card = *fmObject;
    openLookups();
    // Values come from the list's current row, which has to stay put until the card is filled;
    // only the card's own lists are reopened in between.
    card.storage_type->setKeyValue(rowValue(list, "code_type"));
    card.ename->setText(list.fieldByName(u"name").asString());
    card.eNum->setText(list.fieldByName(u"num").asString());
    card.Region->setKeyValue(rowValue(list, "code_region"));
    reopen(SQL->spCities, {{u"@region", card.Region->keyValue()}});
    card.City->setKeyValue(rowValue(list, "code_city"));
    card.fuel_type->setKeyValue(rowValue(list, "code_fuel_type"));
    reopen(SQL->spFuel, {{u"@type", card.fuel_type->keyValue()}});
    card.fuel->setKeyValue(rowValue(list, "code_fuel"));
    card.Ed->setKeyValue(rowValue(list, "code_ed"));
    const QVariant master = rowValue(list, "code_master");
    // A row without a master gives the lookup the key 0 instead of null.
    card.Master->setKeyValue(master.isNull() ? QVariant(0) : master);
    // The list delivers the flag as text: exactly "Да" ticks the box, and anything else leaves it
    // clear.
    card.ChActive->setChecked(list.fieldByName(u"active").asString() == u"Да");
    card.volume->setText(vesk::floatToStr(list.fieldByName(u"zone").asFloat()));
    card.setWindowTitle(u"Редактирование объекта"_qs);
    // The code is kept before the requery, so the same object can be found again afterwards
    // whatever row is then current.
    const int code = list.fieldByName(u"code").asInteger();
    // This tests whether a result came back, not its value, so a returned 0 would still count as
    // saved. After a cancel the list is not reread, but the scroll below still runs.
    if (saveThroughCard(false, code))
        list.requery();
    closeLookups();
    SQL->ScrollObject(code);
}

void TfmObjects::BitBtn3Click()
{
    if (!CheckOrg())
        return;
    vesk::StoredProc& list = SQL->spStorage_obj;
    if (list.isOpen() && !list.isEmpty()) {
        const QString question = u"Вы действительно хотите удалить объект: "_qs + list.fieldByName(u"name").asString()
                                 + u" ("_qs + list.fieldByName(u"num").asString() + u")?"_qs;
        if (fuelref::confirmed(question, this)) {
            const QVariant code = rowValue(list, "code");
            const int rv = execWrite(SQL->spUp_storage, {{u"@code", code},
                                                         {u"@name", QString()},
                                                         {u"@num", QString()},
                                                         {u"@type", 0},
                                                         {u"@org", 0},
                                                         {u"@city", 0},
                                                         {u"@fuel_type", 0},
                                                         {u"@fuel", 0},
                                                         {u"@punkt", OperatorContext.PunktCode},
                                                         {u"@zone", 0},
                                                         {u"@code_ed", 0},
                                                         {u"@active", 0},
                                                         {u"@vid", u"d"_qs},
                                                         {u"@master", 0}});
            if (refused(rv))
                vesk::ui::showMessage(
                    fuelref::refusalText(fuelref::refusalOf(list, code), true, kGone, fuelref::notDeletable()), this);
            list.requery();
        }
    }
    listLoaded();
}
