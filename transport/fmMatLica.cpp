#include "transport/fmMatLica.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "forms/FormHelpers.h"
#include "forms/FormFit.h"
#include "transport/RegisterCommon.h"
#include "ui/Dialogs.h"
#include "ui/InputQuery.h"
#include "ui/LookupList.h"

#include <QLineEdit>

TfmMatLica* fmMatLica = nullptr;

using namespace vesk::transport;
using vesk::forms::execWrite;
using vesk::forms::refused;

namespace {
// A refused write of a row no longer listed.
const QString kGone = u"Это мат. отв. лицо удалено"_qs;
} // namespace

TfmMatLica::TfmMatLica(QWidget* parent) : FixedForm(parent, u"Материально-ответственные лица"_qs, 420, 420)
{
    setObjectName(u"fmMatLica"_qs);
    org = branchLookup(this, 8, 8, 404);

    Matlica = place(new QListView, 8, 40, 404, 330);
    Matlica->setObjectName(u"Matlica"_qs);
    Matlica->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Matlica->setModel(&SQL->source(SQL->spMatlica));
    new vesk::CurrentRowLink(&SQL->spMatlica, Matlica->selectionModel(), this);
    // The list shows the name field, whichever column it is once the list is open.
    connect(&SQL->source(SQL->spMatlica), &QAbstractItemModel::modelReset, this, [this] {
        Matlica->setModelColumn(std::max(0, SQL->spMatlica.fieldIndex(u"name")));
    });

    auto button = [this](const char* name, const QString& caption, int x) {
        auto* b = place(new QPushButton(caption), x, 380, 100, 29);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    BitBtn1 = button("BitBtn1", u"Добавить"_qs, 8);
    BitBtn2 = button("BitBtn2", u"Редактировать"_qs, 112);
    BitBtn3 = button("BitBtn3", u"Удалить"_qs, 216);
    LEhow = countBox(this, 324, 383);
    LEhow->setGeometry(370, 383, 42, 23);
    findChild<QWidget*>(u"LEhowLabel"_qs)->setGeometry(322, 386, 48, 17);

    connect(org, &vesk::ui::LookupList::click, this, &TfmMatLica::orgClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TfmMatLica::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfmMatLica::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TfmMatLica::BitBtn3Click);
    // Wider where the font needs it (FormFit.h).
    fitToFont(this);
}

void TfmMatLica::showFromMain()
{
    // The branches come first, because the branch key is a parameter of the list opened next.
    openBranches(org);
    vesk::forms::reopen(SQL->spMatlica, {{u"@org", org->keyValue()}, {u"@vid", 0}});
    showCount(LEhow, SQL->spMatlica);
    vesk::ui::showModal(*this);
    SQL->spMatlica.close();
    SQL->SpOrg.close();
}

void TfmMatLica::reload()
{
    // Only @org changes here; @vid stays as showFromMain set it.
    SQL->spMatlica.paramByName(u"@org") = org->keyValue();
    SQL->spMatlica.requery();
    showCount(LEhow, SQL->spMatlica);
}

void TfmMatLica::orgClick() { reload(); }

void TfmMatLica::askAndWrite(const QString& caption, QString name, int code)
{
    for (;;) {
        if (!vesk::ui::inputQuery(caption, u"Ф.И.О."_qs, name, 150, this))
            return;
        if (name.trimmed().isEmpty()) {
            vesk::ui::showMessage(u"Необходимо ввести Ф.И.О.!"_qs, this);
            continue;
        }
        const int rv = execWrite(SQL->spUp_matlica, {{u"@code", code},
                                                     {u"@name", name},
                                                     {u"@org", org->keyValue()},
                                                     {u"@punkt", OperatorContext.PunktCode},
                                                     {u"@vid", code == 0 ? u"i"_qs : u"u"_qs}});
        if (refused(rv)) {
            vesk::ui::showMessage(refusalText(refusalOf(SQL->spMatlica, code), WriteKind::Save, kGone,
                                              u"Мат. отв. лицо с таким Ф.И.О. в филиале уже есть!"_qs),
                                  this);
            continue;
        }
        const int row = SQL->spMatlica.currentRow();
        requeryAt(SQL->spMatlica, rv, row);
        showCount(LEhow, SQL->spMatlica);
        return;
    }
}

void TfmMatLica::BitBtn1Click()
{
    if (!checkOrg(org, this))
        return;
    askAndWrite(u"Добавить мат. отв. лицо"_qs, QString(), 0);
}

void TfmMatLica::BitBtn2Click()
{
    if (!checkOrg(org, this) || !hasCurrentRow(SQL->spMatlica))
        return;
    askAndWrite(u"Редактирование мат. отв. лица"_qs, SQL->spMatlica.fieldByName(u"name").asString(),
                currentCode(SQL->spMatlica));
}

void TfmMatLica::BitBtn3Click()
{
    if (!checkOrg(org, this) || !hasCurrentRow(SQL->spMatlica))
        return;
    vesk::StoredProc& list = SQL->spMatlica;
    const QString name = list.fieldByName(u"name").asString();
    if (vesk::ui::messageBox(u"Вы действительно хотите удалить мат. отв. лицо: "_qs + name + u"?"_qs, u"Vesk"_qs,
                             vesk::ui::BoxIcon::Question, QMessageBox::Yes | QMessageBox::No, this)
        != QMessageBox::Yes)
        return;
    const int row = list.currentRow();
    const int code = currentCode(list);
    const int rv = execWrite(SQL->spUp_matlica, {{u"@code", code},
                                                 {u"@name", QString()},
                                                 {u"@org", 0},
                                                 {u"@punkt", 0},
                                                 {u"@vid", u"d"_qs}});
    if (refused(rv))
        vesk::ui::showMessage(refusalText(refusalOf(list, code), WriteKind::Delete, kGone,
                                          u"Нельзя удалить это мат. отв. лицо, т.к. оно закреплено за транспортом!"_qs),
                              this);
    requeryAt(list, refused(rv) ? code : 0, row);
    showCount(LEhow, list);
}
