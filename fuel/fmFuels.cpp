#include "fuel/fmFuels.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "forms/FormHelpers.h"
#include "format/NumberFormat.h"
#include "fuel/ReferenceTexts.h"
#include "fuel/WriteRefusals.h"
#include "fuel/TextRoom.h"
#include "fuel/fmFuel.h"
#include "ui/Dialogs.h"

#include <QFontMetrics>

TfmFuels* fmFuels = nullptr;

using vesk::forms::execWrite;
using vesk::forms::numberParam;
using vesk::forms::refused;

namespace {
// A refused write of a fuel no longer listed.
const QString kGone = u"Этот вид топлива удалён"_qs;
} // namespace

TfmFuels::TfmFuels(QWidget* parent) : ListForm(parent, u"Вид топлива"_qs, 640, 480)
{
    setObjectName(u"fmFuels"_qs);
    Label1 = new QLabel(u"Вид топлива"_qs, topPanel());
    // The label takes what its text needs; the list follows it.
    const int labelWidth = std::max(80, QFontMetrics(Label1->font()).horizontalAdvance(Label1->text()) + 1);
    Label1->setGeometry(8, 12, labelWidth, 17);
    fuel_type = new vesk::ui::LookupList(topPanel());
    fuel_type->setObjectName(u"fuel_type"_qs);
    fuel_type->setGeometry(12 + labelWidth, 9, 300, 23);
    fuel_type->setDropDownCount(30);
    fuel_type->setListSource(&SQL->source(SQL->spFuel_type), u"code"_qs, u"name"_qs);

    PriemKomPlatGrid = new vesk::DataGrid;
    PriemKomPlatGrid->setObjectName(u"PriemKomPlatGrid"_qs);
    PriemKomPlatGrid->setOptions(vesk::DataGrid::defaultOptions | vesk::GridOption::RowSelect
                                 | vesk::GridOption::AlwaysShowSelection);
    PriemKomPlatGrid->setColumns({
        {.field = u"name"_qs, .title = u"Наименование"_qs, .width = 250},
        {.field = u"tnt"_qs, .title = u"Перевод в нат.покзатель"_qs, .width = 160},
        {.field = u"tut"_qs, .title = u"Перевод в услов.покзатель"_qs, .width = 160},
    });
    PriemKomPlatGrid->setDataSource(&SQL->source(SQL->spFuel));
    setBody(PriemKomPlatGrid);
    resize(width() + fuel::widenToTitles(*PriemKomPlatGrid), height());

    BitBtn1 = addButton("BitBtn1", u"Добавить"_qs, 8);
    BitBtn2 = addButton("BitBtn2", u"Редактировать"_qs, 118);
    BitBtn3 = addButton("BitBtn3", u"Удалить"_qs, 228);
    BExit = addExit();

    connect(fuel_type, &vesk::ui::LookupList::click, this, &TfmFuels::fuel_typeClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TfmFuels::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfmFuels::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TfmFuels::BitBtn3Click);
    connect(PriemKomPlatGrid, &vesk::DataGrid::doubleClicked, this, &TfmFuels::BitBtn2Click);
}

void TfmFuels::showFromMain()
{
    vesk::StoredProc& types = SQL->spFuel_type;
    types.close();
    types.open();
    // The key comes from the current row of the freshly opened types, so this has to follow open()
    // and precede the reopening of spFuel, which takes @type from the lookup. With no types the
    // key is null and the fuels are requested with a null @type.
    fuel_type->setKeyValue(types.isEmpty() ? QVariant() : types.fieldByName(u"code").value().raw());
    vesk::forms::reopen(SQL->spFuel, {{u"@type", fuel_type->keyValue()}});
    vesk::ui::showModal(*this);
    SQL->spFuel.close();
    types.close();
}

void TfmFuels::fuel_typeClick()
{
    // Works on the list that showFromMain has opened: the parameter is replaced first, then the
    // same procedure is run again.
    SQL->spFuel.paramByName(u"@type") = fuel_type->keyValue();
    SQL->spFuel.requery();
}

void TfmFuels::saveThroughCard(bool adding, const QVariant& code, const QVariant& type)
{
    while (vesk::ui::showModal(*fmFuel) == QDialog::Accepted) {
        if (fmFuel->ename->text().trimmed().isEmpty()) {
            vesk::ui::showMessage(fuelref::emptyName(), fmFuel);
            continue;
        }
        const int rv = execWrite(SQL->spUp_fuel, {{u"@code", code},
                                                  {u"@name", fmFuel->ename->text()},
                                                  {u"@ed", fmFuel->Ed->keyValue()},
                                                  {u"@type", type},
                                                  {u"@tnt", numberParam(fmFuel->tnt->text())},
                                                  {u"@tut", numberParam(fmFuel->tut->text())},
                                                  {u"@vid", adding ? u"i"_qs : u"u"_qs}});
        if (refused(rv)) {
            vesk::ui::showMessage(
                fuelref::refusalText(fuelref::refusalOf(SQL->spFuel, code), false, kGone,
                                     adding ? fuelref::duplicateRecord()
                                            : fuelref::notSaved() + u"\nВид топлива с таким наименованием уже есть."_qs),
                fmFuel);
            continue;
        }
        SQL->spFuel.requery();
        break;
    }
}

void TfmFuels::BitBtn1Click()
{
    vesk::StoredProc& units = SQL->spEd;
    // The units are reopened for each card and must stay open until saveThroughCard returns, since
    // the card's lookup lists them; the first unit is preselected below, or none if there are no
    // units.
    units.close();
    units.open();
    fmFuel->ename->clear();
    fmFuel->Ed->setKeyValue(units.isEmpty() ? QVariant() : units.fieldByName(u"code").value().raw());
    fmFuel->tnt->setText(u"0"_qs);
    fmFuel->tut->setText(u"0"_qs);
    fmFuel->setWindowTitle(u"Добавление нового вида топлива"_qs);
    // A new fuel takes the type shown in the lookup, whereas an edit passes on the type stored in
    // its row.
    saveThroughCard(true, 0, fuel_type->keyValue());
    units.close();
}

void TfmFuels::BitBtn2Click()
{
    vesk::StoredProc& list = SQL->spFuel;
    // A double click on the grid leads here too, so an empty list has to be caught before any
    // field is read.
    if (!list.isOpen() || list.isEmpty())
        return;
    vesk::StoredProc& units = SQL->spEd;
    units.close();
    units.open();
    // The card is filled from f_name, while the grid column and the delete question use name.
    fmFuel->ename->setText(list.fieldByName(u"f_name").asString());
    fmFuel->Ed->setKeyValue(list.fieldByName(u"code_ed").value().raw());
    fmFuel->tnt->setText(vesk::floatToStr(list.fieldByName(u"tnt").asFloat()));
    fmFuel->tut->setText(vesk::floatToStr(list.fieldByName(u"tut").asFloat()));
    fmFuel->setWindowTitle(u"Редактирование вида топлива"_qs);
    saveThroughCard(false, list.fieldByName(u"code").value().raw(), list.fieldByName(u"code_type").value().raw());
    units.close();
}

void TfmFuels::BitBtn3Click()
{
    vesk::StoredProc& list = SQL->spFuel;
    if (!list.isOpen() || list.isEmpty())
        return;
    const QString question = u"Вы действительно хотите удалить: "_qs + list.fieldByName(u"name").asString() + u"?"_qs;
    if (!fuelref::confirmed(question, this))
        return;
    const QVariant code = list.fieldByName(u"code").value().raw();
    const int rv = execWrite(SQL->spUp_fuel, {{u"@code", code},
                                              {u"@name", QString()},
                                              {u"@ed", 0},
                                              {u"@type", 0},
                                              {u"@tnt", 0},
                                              {u"@tut", 0},
                                              {u"@vid", u"d"_qs}});
    if (refused(rv))
        vesk::ui::showMessage(
            fuelref::refusalText(fuelref::refusalOf(list, code), true, kGone, fuelref::notDeletable()), this);
    list.requery();
}
