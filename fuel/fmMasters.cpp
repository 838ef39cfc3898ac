#include "fuel/fmMasters.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "forms/FormHelpers.h"
#include "forms/MainFrame.h"
#include "fuel/ReferenceTexts.h"
#include "fuel/WriteRefusals.h"
#include "ui/Dialogs.h"
#include "ui/InputQuery.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmMasters* fmMasters = nullptr;

using vesk::forms::execWrite;
using vesk::forms::refused;

namespace {
QString emptyMasterName() { return u"Не заполнено Ф.И.О.!"_qs; }
// A refused write of a master no longer listed.
const QString kGone = u"Этот мастер удалён"_qs;
} // namespace

TfmMasters::TfmMasters(QWidget* parent) : FixedForm(parent, u"Мастера"_qs, 433, 420)
{
    setObjectName(u"fmMasters"_qs);
    Label1 = place(new QLabel(u"Филиал"_qs), 8, 12, 50, 17);
    org = place(new vesk::ui::LookupList, 62, 9, 363, 23);
    org->setObjectName(u"org"_qs);
    org->setDropDownCount(30);
    org->setListSource(&SQL->source(SQL->SpOrg), u"code"_qs, u"full_name"_qs);

    Streets = place(new QListView, 8, 40, 417, 330);
    Streets->setObjectName(u"Streets"_qs);
    Streets->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Streets->setSelectionMode(QAbstractItemView::SingleSelection);
    vesk::DatasetModel& masters = SQL->source(SQL->spMasters);
    Streets->setModel(&masters);
    auto showName = [this, &masters] {
        const int column = masters.fieldColumn(u"name");
        if (column >= 0)
            Streets->setModelColumn(column);
    };
    connect(&masters, &QAbstractItemModel::modelReset, this, showName);
    link_ = new vesk::CurrentRowLink(&SQL->spMasters, Streets->selectionModel(), this);

    BitBtn1 = place(new QPushButton(u"Добавить"_qs), 8, 380, 105, 30);
    BitBtn1->setObjectName(u"BitBtn1"_qs);
    BitBtn2 = place(new QPushButton(u"Редактировать"_qs), 164, 380, 105, 30);
    BitBtn2->setObjectName(u"BitBtn2"_qs);
    BitBtn3 = place(new QPushButton(u"Удалить"_qs), 320, 380, 105, 30);
    BitBtn3->setObjectName(u"BitBtn3"_qs);
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3})
        b->setAutoDefault(false);

    connect(org, &vesk::ui::LookupList::click, this, &TfmMasters::orgClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TfmMasters::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfmMasters::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TfmMasters::BitBtn3Click);
    connect(Streets, &QListView::doubleClicked, this, &TfmMasters::StreetsDblClick);
}

void TfmMasters::showFromMain()
{
    vesk::forms::reopen(SQL->SpOrg, {{u"@org", OperatorContext.PunktCode}});
    org->setKeyValue(vesk::forms::mainFrame().branchKey());
    // Takes the branch from the lookup, so the key must be set first. orgClick later replaces @org
    // alone, leaving @vid at the 0 given here.
    vesk::forms::reopen(SQL->spMasters, {{u"@org", org->keyValue()}, {u"@vid", 0}});
    vesk::ui::showModal(*this);
    SQL->spMasters.close();
    SQL->SpOrg.close();
}

void TfmMasters::orgClick()
{
    SQL->spMasters.paramByName(u"@org") = org->keyValue();
    SQL->spMasters.requery();
}

bool TfmMasters::CheckOrg()
{
    const QVariant key = org->keyValue();
    // Both a null key and 0 count as no branch; a key that does not convert to a number gives 0
    // and is refused too.
    if (key.isNull() || key.toLongLong() == 0) {
        vesk::ui::showMessage(u"Необходимо выбрать филиал!"_qs, this);
        return false;
    }
    return true;
}

// Tells whether the list is open and has rows; it does not look at the selection in the view.
bool TfmMasters::hasSelection() const { return SQL->spMasters.isOpen() && !SQL->spMasters.isEmpty(); }

void TfmMasters::saveThroughInput(bool adding)
{
    vesk::StoredProc& list = SQL->spMasters;
    const QVariant code = adding ? QVariant(0) : list.fieldByName(u"code").value().raw();
    QString name = adding ? QString() : list.fieldByName(u"name").asString();
    const QString caption = adding ? u"Добавить мастера"_qs : u"Редактирование мастера"_qs;
    while (vesk::ui::inputQuery(caption, u"Ф.И.О."_qs, name, 0, this)) {
        if (name.trimmed().isEmpty()) {
            vesk::ui::showMessage(emptyMasterName(), this);
            continue;
        }
        const int rv = execWrite(SQL->spUp_masters, {{u"@code", code},
                                                     {u"@name", name},
                                                     {u"@org", org->keyValue()},
                                                     {u"@punkt", OperatorContext.PunktCode},
                                                     {u"@vid", adding ? u"i"_qs : u"u"_qs}});
        if (refused(rv)) {
            vesk::ui::showMessage(
                fuelref::refusalText(fuelref::refusalOf(list, code), false, kGone,
                                     adding ? fuelref::duplicateRecord()
                                            : fuelref::notSaved() + u"\nМастер с таким Ф.И.О. в филиале уже есть."_qs),
                this);
            continue;
        }
        list.requery();
        break;
    }
}

void TfmMasters::BitBtn1Click()
{
    if (CheckOrg())
        saveThroughInput(true);
}

void TfmMasters::BitBtn2Click()
{
    if (CheckOrg() && hasSelection())
        saveThroughInput(false);
}

void TfmMasters::BitBtn3Click()
{
    if (!CheckOrg() || !hasSelection())
        return;
    vesk::StoredProc& list = SQL->spMasters;
    const QString question =
        u"Вы действительно хотите удалить мастера: "_qs + list.fieldByName(u"name").asString() + u"?"_qs;
    if (!fuelref::confirmed(question, this))
        return;
    const QVariant code = list.fieldByName(u"code").value().raw();
    const int rv = execWrite(SQL->spUp_masters, {{u"@code", code},
                                                 {u"@name", QString()},
                                                 {u"@org", 0},
                                                 {u"@punkt", 0},
                                                 {u"@vid", u"d"_qs}});
    if (refused(rv))
        vesk::ui::showMessage(
            fuelref::refusalText(fuelref::refusalOf(list, code), true, kGone, fuelref::notDeletable()), this);
    list.requery();
}

void TfmMasters::StreetsDblClick()
{
    if (BitBtn2->isEnabled()) {
        BitBtn2Click();
        return;
    }
    if (!hasSelection())
        return;
    QDialog view(this);
    view.setObjectName(u"MasterView"_qs);
    view.setWindowTitle(u"Мастер"_qs);
    auto* layout = new QVBoxLayout(&view);
    auto* prompt = new QLabel(u"Ф.И.О."_qs, &view);
    prompt->setObjectName(u"Prompt"_qs);
    auto* edit = new QLineEdit(SQL->spMasters.fieldByName(u"name").asString(), &view);
    edit->setObjectName(u"Edit"_qs);
    edit->setReadOnly(true);
    edit->setMinimumWidth(300);
    prompt->setBuddy(edit);
    auto* buttons = new QDialogButtonBox(&view);
    buttons->addButton(u"Закрыть"_qs, QDialogButtonBox::RejectRole)->setObjectName(u"CancelButton"_qs);
    connect(buttons, &QDialogButtonBox::rejected, &view, &QDialog::reject);
    layout->addWidget(prompt);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    view.setFixedSize(view.sizeHint());
    vesk::ui::showModal(view);
}
