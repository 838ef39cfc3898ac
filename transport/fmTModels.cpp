#include "transport/fmTModels.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "forms/FormHelpers.h"
#include "grid/DataGrid.h"
#include "forms/FormFit.h"
#include "transport/RegisterCommon.h"
#include "transport/fmTModel.h"
#include "ui/Dialogs.h"
#include "ui/LookupList.h"

TfmTModels* fmTModels = nullptr;

using namespace vesk::transport;
using vesk::forms::execWrite;
using vesk::forms::refused;
using vesk::forms::reopen;

namespace {
// A refused write of a row no longer listed.
const QString kGone = u"Эта модель удалена"_qs;
} // namespace


TfmTModels::TfmTModels(QWidget* parent) : FixedForm(parent, u"Марка, модели ТС"_qs, 809, 472)
{
    setObjectName(u"fmTModels"_qs);
    Transport = place(new vesk::DataGrid, 0, 0, 809, 431);
    Transport->setObjectName(u"Transport"_qs);
    setRegisterGrid(Transport, true);
    Transport->setColumns({
        {.field = u"vid_ts"_qs, .title = u"Транспорт|Вид"_qs, .width = 90},
        {.field = u"model"_qs, .title = u"Транспорт|Марка, модель"_qs, .width = 150},
        {.field = u"type_ts"_qs, .title = u"Транспорт|Тип"_qs, .width = 90},
        {.field = u"vid_deyat"_qs, .title = u"Транспорт|Вид деятельности"_qs, .width = 120},
        {.field = u"fuel"_qs, .title = u"Транспорт|Вид топлива"_qs, .width = 80},
        {.field = u"mosh"_qs, .title = u"Мощ. двиг."_qs, .width = 80},
        {.field = u"massa"_qs, .title = u"Макс. масса"_qs, .width = 80},
        {.field = u"norma"_qs, .title = u"Баз. норма"_qs, .width = 75},
    });
    Transport->setDataSource(&SQL->source(SQL->spTModel));
    fitGridColumns(this, Transport, {});
    const ListButtons b = listButtons(this, 437, width());
    BitBtn1 = b.add;
    BitBtn2 = b.edit;
    BitBtn3 = b.del;
    LEhow = b.count;
    BExit = b.exit;
    connect(BitBtn1, &QPushButton::clicked, this, &TfmTModels::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfmTModels::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TfmTModels::BitBtn3Click);
    connect(BExit, &QPushButton::clicked, this, &TfmTModels::BExitClick);
    connect(Transport, &vesk::DataGrid::doubleClicked, this, &TfmTModels::BitBtn2Click);
    // Wider where the font needs it (FormFit.h).
    fitToFont(this);
}

void TfmTModels::showFromMain()
{
    // The query is opened before the register is shown and closed only after showModal returns, so
    // the grid has its rows the whole time.
    reopen(SQL->spTModel, {{u"@vid_ts", 0}});
    showCount(LEhow, SQL->spTModel);
    vesk::ui::showModal(*this);
    SQL->spTModel.close();
}

// Closes the five lists that both the add and the edit open. A list added to the card needs to be
// opened in those two handlers and closed here.
void TfmTModels::closeCardLists()
{
    for (vesk::StoredProc* l : {&SQL->spTVid_ts_lkcmbx, &SQL->spTVid_deyat, &SQL->spType_transport,
                                &SQL->spTFuel_type, &SQL->spTFuel})
        l->close();
}

// Opens each driving list, chooses its first row and only then opens the lists filtered by that
// choice: kind before activity and type, fuel type before fuel. In another order the dependents
// would be filtered by the key left from the previous showing.
void TfmTModels::BitBtn1Click()
{
    TfmTModel& card = *fmTModel;
    reopen(SQL->spTVid_ts_lkcmbx, {});
    card.tVid_ts->setKeyValue(firstKey(SQL->spTVid_ts_lkcmbx));
    card.tName->clear();
    reopen(SQL->spTVid_deyat, {{u"@type", card.tVid_ts->keyValue()}});
    card.tVid_deyat->setKeyValue(firstKey(SQL->spTVid_deyat));
    reopen(SQL->spType_transport, {{u"@type", card.tVid_ts->keyValue()}});
    card.tTypeTS->setKeyValue(firstKey(SQL->spType_transport));
    // Power and mass are written as the text the edits hold, so an untouched field of a new model
    // is sent as "0" and not as an empty string.
    for (QLineEdit* e : {card.tMosh, card.tMassa, card.norma})
        e->setText(u"0"_qs);
    reopen(SQL->spTFuel_type, {});
    card.tFuel_type->setKeyValue(firstKey(SQL->spTFuel_type));
    reopen(SQL->spTFuel, {{u"@type", card.tFuel_type->keyValue()}});
    card.tFuel->setKeyValue(firstKey(SQL->spTFuel));
    card.setWindowTitle(u"Добавление новой модели транспорта"_qs);
    showCardAndWrite(0);
}

// Copies the current record into locals, then fills the card from them. The order of opening is
// that of the add, but the stored keys are chosen where the add takes the first rows.
void TfmTModels::BitBtn2Click()
{
    vesk::StoredProc& list = SQL->spTModel;
    if (!hasCurrentRow(list))
        return;
    TfmTModel& card = *fmTModel;
    const auto field = [&list](const char16_t* name) { return list.fieldByName(name); };
    const int code = currentCode(list);
    const QVariant kind = field(u"code_vid_ts").value().raw();
    const QVariant type = field(u"code_type_ts").value().raw();
    const QVariant activity = field(u"code_vid_deyat").value().raw();
    const QVariant fuelType = field(u"code_fuel_type").value().raw();
    const QVariant fuel = field(u"code_fuel").value().raw();
    const QString name = field(u"model").asString();
    const QString mosh = field(u"mosh").asString(), massa = field(u"massa").asString(),
                  norm = field(u"norma").asString();
    reopen(SQL->spTVid_ts_lkcmbx, {});
    card.tVid_ts->setKeyValue(kind);
    card.tName->setText(name);
    // Filtered by the stored kind, so that the list offers the activities of this model's kind and
    // its own stored activity can be chosen in it.
    reopen(SQL->spTVid_deyat, {{u"@type", kind}});
    card.tVid_deyat->setKeyValue(activity);
    reopen(SQL->spType_transport, {{u"@type", kind}});
    card.tTypeTS->setKeyValue(type);
    card.tMosh->setText(mosh);
    card.tMassa->setText(massa);
    card.norma->setText(norm);
    reopen(SQL->spTFuel_type, {});
    card.tFuel_type->setKeyValue(fuelType);
    // The fuel list follows the stored fuel type for the same reason; the key is set once the list
    // has been reopened.
    reopen(SQL->spTFuel, {{u"@type", fuelType}});
    card.tFuel->setKeyValue(fuel);
    card.setWindowTitle(u"Редактирование модели транспорта"_qs);
    showCardAndWrite(code);
}

void TfmTModels::showCardAndWrite(int code)
{
    TfmTModel& card = *fmTModel;
    vesk::StoredProc& list = SQL->spTModel;
    const int row = list.currentRow();
    // A refused write shows the card again with what was typed.
    while (vesk::ui::showModal(card) == QDialog::Accepted) {
        const int rv = execWrite(SQL->spUp_TModel, {{u"@code", code},
                                                    {u"@code_vid_ts", card.tVid_ts->keyValue()},
                                                    {u"@model", card.tName->text().trimmed()},
                                                    {u"@code_type_ts", card.tTypeTS->keyValue()},
                                                    {u"@code_vid_deyat", card.tVid_deyat->keyValue()},
                                                    {u"@mosh", card.tMosh->text()},
                                                    {u"@massa", card.tMassa->text()},
                                                    {u"@norma", card.normValue()},
                                                    {u"@code_fuel_type", card.tFuel_type->keyValue()},
                                                    {u"@code_fuel", card.tFuel->keyValue()},
                                                    {u"@punkt", OperatorContext.PunktCode},
                                                    {u"@vid", code == 0 ? u"i"_qs : u"u"_qs},
                                                    {u"@user", OperatorContext.UserCode}});
        if (refused(rv)) {
            vesk::ui::showMessage(refusalText(refusalOf(list, code), WriteKind::Save, kGone,
                                              u"Такая марка, модель у этого вида транспорта уже есть!"_qs),
                                  this);
            continue;
        }
        requeryAt(list, rv, row);
        break;
    }
    closeCardLists();
    showCount(LEhow, list);
}

void TfmTModels::BitBtn3Click()
{
    vesk::StoredProc& list = SQL->spTModel;
    if (!hasCurrentRow(list))
        return;
    if (confirmed(u"Вы действительно хотите удалить модель: "_qs + list.fieldByName(u"model").asString() + u"?"_qs,
                  this)) {
        const int code = currentCode(list);
        const int row = list.currentRow();
        const int rv = execWrite(SQL->spUp_TModel, {{u"@code", code},
                                                    {u"@code_vid_ts", 0},
                                                    {u"@model", QString()},
                                                    {u"@code_type_ts", 0},
                                                    {u"@code_vid_deyat", 0},
                                                    {u"@mosh", QString()},
                                                    {u"@massa", 0},
                                                    {u"@norma", 0},
                                                    {u"@code_fuel_type", 0},
                                                    {u"@code_fuel", 0},
                                                    {u"@punkt", 0},
                                                    {u"@vid", u"d"_qs},
                                                    {u"@user", OperatorContext.UserCode}});
        if (refused(rv))
            vesk::ui::showMessage(refusalText(refusalOf(list, code), WriteKind::Delete, kGone,
                                              u"Нельзя удалить эту модель, т.к. она используется!"_qs),
                                  this);
        requeryAt(list, refused(rv) ? code : 0, row);
    }
    showCount(LEhow, list);
}

// Closing ends the modal showing, after which showFromMain goes on to close the list.
void TfmTModels::BExitClick() { close(); }
