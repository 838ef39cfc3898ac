#include "transport/fmTModel.h"

#include "SQL1.h"
#include "format/Errors.h"
#include "forms/FormHelpers.h"
#include "forms/FormFit.h"
#include "transport/RegisterCommon.h"
#include "ui/Dialogs.h"
#include "ui/EntryControls.h"
#include "ui/LookupList.h"

#include <QLabel>
#include <QShowEvent>

TfmTModel* fmTModel = nullptr;

using namespace vesk::transport;


TfmTModel::TfmTModel(QWidget* parent) : FixedForm(parent, QString(), 346, 263)
{
    setObjectName(u"fmTModel"_qs);
    const int lx = 8, lw = 150, w = 180;
    auto edit = [this, lx, lw, w](const char* name, const QString& label, int y, int maxLength) {
        QLabel* caption = cardLabel(this, label, lx, y, lw);
        auto* e = place(new QLineEdit, lx + lw, y, w, 23);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(maxLength);
        caption->setBuddy(e);
        return e;
    };
    tVid_ts = cardLookup(this, "tVid_ts", u"Вид транспорта"_qs, &SQL->source(SQL->spTVid_ts_lkcmbx), u"name"_qs, 10,
                         lx, 8, lw, w);
    tName = edit("tName", u"Марка, модель ТС"_qs, 35, 150);
    tTypeTS = cardLookup(this, "tTypeTS", u"Тип транспорта"_qs, &SQL->source(SQL->spType_transport), u"name"_qs, 10,
                         lx, 62, lw, w);
    tVid_deyat = cardLookup(this, "tVid_deyat", u"Вид деятельности"_qs, &SQL->source(SQL->spTVid_deyat), u"name"_qs,
                            10, lx, 89, lw, w);
    tMosh = edit("tMosh", u"Мощность двиг. л.с./кВт"_qs, 116, 150);
    tMassa = edit("tMassa", u"Макс.разреш.масса, кг"_qs, 143, 150);
    norma = edit("norma", u"Базовая норма, л/100 км"_qs, 170, 50);
    tFuel_type = cardLookup(this, "tFuel_type", u"Вид топлива"_qs, &SQL->source(SQL->spTFuel_type), u"name"_qs, 10,
                            lx, 197, lw, w - 62);
    tFuel = cardLookup(this, "tFuel", QString(), &SQL->source(SQL->spTFuel), u"name"_qs, 10, lx + lw + w - 58, 197, 0,
                       58);
    BOk = place(new QPushButton(u"Применить"_qs), 150, 230, 90, 27);
    BOk->setObjectName(u"BOk"_qs);
    BCancel = place(new QPushButton(u"Отмена"_qs), 246, 230, 90, 27);
    BCancel->setObjectName(u"BCancel"_qs);
    BOk->setAutoDefault(false);
    BCancel->setAutoDefault(false);

    for (QLineEdit* e : {tMosh, tMassa, norma})
        vesk::placeholder(e, u"0"_qs);
    vesk::numberEdit(tMassa, vesk::SignRule::None, 3);
    vesk::numberEdit(norma, vesk::SignRule::None, 3);
    vesk::nextOnEnter(this, {tVid_ts, tTypeTS, tVid_deyat, tFuel_type, tFuel});

    connect(tVid_ts, &vesk::ui::LookupList::click, this, &TfmTModel::tVid_tsClick);
    connect(tFuel_type, &vesk::ui::LookupList::click, this, &TfmTModel::tFuel_typeClick);
    connect(BOk, &QPushButton::clicked, this, &TfmTModel::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Wider where the font needs it (FormFit.h).
    fitToFont(this);
}

// Runs at each showing, so the focus also returns to the first lookup when the register shows the
// card again after a refused write.
void TfmTModel::showEvent(QShowEvent* event)
{
    FixedForm::showEvent(event);
    FormShow();
}

void TfmTModel::FormShow() { tVid_ts->setFocus(); }

// Both lists are filtered by the kind, so the old type and activity may not exist under the new
// one. Each list is reopened before its first key is read.
void TfmTModel::tVid_tsClick()
{
    const QVariant kind = tVid_ts->keyValue();
    vesk::forms::reopen(SQL->spTVid_deyat, {{u"@type", kind}});
    tVid_deyat->setKeyValue(firstKey(SQL->spTVid_deyat));
    vesk::forms::reopen(SQL->spType_transport, {{u"@type", kind}});
    tTypeTS->setKeyValue(firstKey(SQL->spType_transport));
    tName->setFocus();
}

void TfmTModel::tFuel_typeClick()
{
    // The parameter has to be set before the requery, which runs with whatever it holds. The fuel
    // chosen under the former type is then replaced.
    SQL->spTFuel.paramByName(u"@type") = tFuel_type->keyValue();
    SQL->spTFuel.requery();
    tFuel->setKeyValue(firstKey(SQL->spTFuel));
}

// Blank text counts as 0, and text that is no number throws ConversionError. BOkClick relies on
// that throw as its check, and the register calls this again for the write.
double TfmTModel::normValue() const
{
    return norma->text().trimmed().isEmpty() ? 0.0 : vesk::numberFromText(norma->text().trimmed());
}

void TfmTModel::BOkClick()
{
    // The name is tested trimmed, so spaces alone count as empty; the register trims it the same
    // way when writing.
    if (tName->text().trimmed().isEmpty()) {
        vesk::ui::showMessage(u"Необходимо ввести марку, модель ТС!"_qs, this);
        tName->setFocus();
        return;
    }
    // The message is the same for all five lookups, so the focus is what shows the operator which
    // one is empty. Power and mass are not checked here.
    for (vesk::ui::LookupList* l : {tVid_ts, tTypeTS, tVid_deyat, tFuel_type, tFuel})
        if (!l->hasChoice()) {
            vesk::ui::showMessage(u"Необходимо заполнить все поля!"_qs, this);
            l->setFocus();
            return;
        }
    try {
        // Called only for its exception; the value is dropped and computed again at the write.
        normValue();
    } catch (const vesk::ConversionError&) {
        vesk::ui::showMessage(u"Базовая норма должна быть числом!"_qs, this);
        norma->setFocus();
        return;
    }
    accept();
}
