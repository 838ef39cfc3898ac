#include "transport/fmDrivers.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "format/Clock.h"
#include "format/DateTimeFormat.h"
#include "forms/FormHelpers.h"
#include "grid/DataGrid.h"
#include "forms/FormFit.h"
#include "transport/RegisterCommon.h"
#include "transport/fmDriver.h"
#include "ui/Dialogs.h"
#include "ui/EntryControls.h"
#include "ui/LookupList.h"

TfmDrivers* fmDrivers = nullptr;

using namespace vesk::transport;
using vesk::forms::refused;

namespace {
// A refused write of a row no longer listed.
const QString kGone = u"Этот водитель удалён"_qs;
} // namespace

TfmDrivers::TfmDrivers(QWidget* parent) : FixedForm(parent, u"Водители"_qs, 719, 325)
{
    setObjectName(u"fmDrivers"_qs);
    org = branchLookup(this, 8, 8, 420);
    Drivers = place(new vesk::DataGrid, 0, 39, 719, 245);
    Drivers->setObjectName(u"Drivers"_qs);
    setRegisterGrid(Drivers, false);
    Drivers->setColumns({
        {.field = u"region"_qs, .title = u"Регион"_qs, .width = 120},
        {.field = u"fio"_qs, .title = u"Водитель"_qs, .width = 190},
        {.field = u"birth"_qs, .title = u"Дата рождения"_qs, .width = 85, .format = u"dd.MM.yyyy"_qs},
        {.field = u"prava"_qs, .title = u"Вод. удост."_qs, .width = 105},
        {.field = u"data"_qs, .title = u"Дата выдачи"_qs, .width = 80, .format = u"dd.MM.yyyy"_qs},
        {.field = u"Category"_qs, .title = u"Категория"_qs, .width = 100},
    });
    Drivers->setDataSource(&SQL->source(SQL->spTDrivers));
    fitGridColumns(this, Drivers, {u"birth"_qs, u"data"_qs});
    const ListButtons b = listButtons(this, 290, width());
    BitBtn1 = b.add;
    BitBtn2 = b.edit;
    BitBtn3 = b.del;
    LEhow = b.count;
    BExit = b.exit;
    vesk::nextOnEnter(this, {org});
    connect(org, &vesk::ui::LookupList::click, this, &TfmDrivers::orgClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TfmDrivers::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfmDrivers::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TfmDrivers::BitBtn3Click);
    connect(BExit, &QPushButton::clicked, this, &TfmDrivers::BExitClick);
    connect(Drivers, &vesk::DataGrid::doubleClicked, this, &TfmDrivers::BitBtn2Click);
    // Wider where the font needs it (FormFit.h).
    fitToFont(this);
}

void TfmDrivers::showFromMain()
{
    // Must come first: it sets the lookup whose key the next line passes as @org.
    openBranches(org);
    vesk::forms::reopen(SQL->spTDrivers, {{u"@org", org->keyValue()}});
    showCount(LEhow, SQL->spTDrivers);
    vesk::ui::showModal(*this);
    // Reached only after the modal window has ended, so the lists stay open for as long as the
    // handlers can run.
    SQL->spTDrivers.close();
    SQL->SpOrg.close();
}

void TfmDrivers::orgClick()
{
    // Only the branch changes, so the open list is run again with its parameter replaced.
    SQL->spTDrivers.paramByName(u"@org") = org->keyValue();
    SQL->spTDrivers.requery();
    showCount(LEhow, SQL->spTDrivers);
}

void TfmDrivers::BitBtn1Click()
{
    if (!checkOrg(org, this))
        return;
    TfmDriver& card = *fmDriver;
    card.fio->clear();
    card.Birth->setDate(vesk::currentDate());
    card.prava->clear();
    card.data->setDate(vesk::currentDate());
    for (QCheckBox* box : card.categories)
        box->setChecked(false);
    card.setWindowTitle(u"Добавление нового водителя"_qs);
    showCardAndWrite(0);
}

void TfmDrivers::BitBtn2Click()
{
    vesk::StoredProc& list = SQL->spTDrivers;
    if (!checkOrg(org, this) || !hasCurrentRow(list))
        return;
    // The card receives copies of the row's values, so cancelling leaves the list as it was.
    TfmDriver& card = *fmDriver;
    card.fio->setText(list.fieldByName(u"fio").asString());
    card.Birth->setDate(list.fieldByName(u"birth").asDateTime().date());
    card.prava->setText(list.fieldByName(u"prava").asString());
    card.data->setDate(list.fieldByName(u"data").asDateTime().date());
    // A box is ticked only for the value 1, the same value the write sends for a ticked box.
    for (size_t i = 0; i < TfmDriver::kCategories.size(); ++i)
        card.categories[i]->setChecked(list.fieldByName(TfmDriver::kCategories[i].field).asInteger() == 1);
    card.setWindowTitle(u"Редактирование водителя"_qs);
    showCardAndWrite(currentCode(list));
}

// Sets the write's parameters in the order of the call: key and branch, the
// person and the licence, the sixteen categories, workstation, action, operator.
static int writeDriver(int code, const QVariant& branch, const QString& fio, const QVariant& birth,
                       const QString& prava, const QVariant& issued, const std::array<int, 16>& flags, int punkt,
                       const QString& vid)
{
    vesk::StoredProc& write = SQL->spUp_tDrivers;
    write.refreshParameters();
    write.paramByName(u"@code") = code;
    write.paramByName(u"@code_org") = branch;
    write.paramByName(u"@fio") = fio;
    write.paramByName(u"@birth") = birth;
    write.paramByName(u"@prava") = prava;
    write.paramByName(u"@data") = issued;
    for (size_t i = 0; i < TfmDriver::kCategories.size(); ++i)
        write.paramByName(TfmDriver::kCategories[i].param) = flags[i];
    write.paramByName(u"@punkt") = punkt;
    write.paramByName(u"@vid") = vid;
    write.paramByName(u"@user") = OperatorContext.UserCode;
    write.execProc();
    // The result has two uses: callers first test it with refused, and showCardAndWrite otherwise
    // takes it as the key of the written driver.
    return write.returnValue();
}

void TfmDrivers::showCardAndWrite(int code)
{
    TfmDriver& card = *fmDriver;
    vesk::StoredProc& list = SQL->spTDrivers;
    const int row = list.currentRow();
    while (vesk::ui::showModal(card) == QDialog::Accepted) {
        std::array<int, 16> flags{};
        for (size_t i = 0; i < flags.size(); ++i)
            flags[i] = card.categories[i]->isChecked() ? 1 : 0;
        const int rv = writeDriver(code, org->keyValue(), card.fio->text().trimmed(),
                                   vesk::formatDateTime(u"dd/mm/yyyy", card.Birth->date()),
                                   card.prava->text().trimmed(), vesk::formatDateTime(u"dd/mm/yyyy", card.data->date()),
                                   flags, OperatorContext.PunktCode, code == 0 ? u"i"_qs : u"u"_qs);
        if (refused(rv)) {
            vesk::ui::showMessage(refusalText(refusalOf(list, code), WriteKind::Save, kGone,
                                              u"Водитель с таким водительским удостоверением в филиале уже есть!"_qs),
                                  this);
            continue;
        }
        requeryAt(list, rv, row);
        break;
    }
    showCount(LEhow, list);
}

void TfmDrivers::BitBtn3Click()
{
    vesk::StoredProc& list = SQL->spTDrivers;
    if (!checkOrg(org, this) || !hasCurrentRow(list))
        return;
    if (confirmed(u"Вы действительно хотите удалить водителя: "_qs + list.fieldByName(u"fio").asString() + u"?"_qs,
                  this)) {
        const int code = currentCode(list);
        const int row = list.currentRow();
        const QDateTime now = vesk::currentDateTime();
        const int rv = writeDriver(code, 0, QString(), now, QString(), now, {}, 0, u"d"_qs);
        if (refused(rv))
            vesk::ui::showMessage(refusalText(refusalOf(list, code), WriteKind::Delete, kGone,
                                              u"Нельзя удалить этого водителя, т.к. он указан в путевых листах!"_qs),
                                  this);
        requeryAt(list, refused(rv) ? code : 0, row);
    }
    showCount(LEhow, list);
}

// Ends the modal run, and control returns to showFromMain, which closes the datasets.
void TfmDrivers::BExitClick() { close(); }
