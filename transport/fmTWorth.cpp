#include "transport/fmTWorth.h"

#include "SQL1.h"
#include "format/NumberFormat.h"
#include "forms/FormHelpers.h"
#include "forms/FormFit.h"
#include "transport/RegisterCommon.h"
#include "ui/Dialogs.h"
#include "ui/EntryControls.h"
#include "ui/LookupList.h"

TfmTWorth* fmTWorth = nullptr;

using namespace vesk::transport;

TfmTWorth::TfmTWorth(QWidget* parent) : FixedForm(parent, QString(), 457, 326)
{
    setObjectName(u"fmTWorth"_qs);
    constexpr int lw = 150, cx = 8 + lw, cw = 457 - 16 - lw;
    auto panel = [this](const char* name, int y) {
        auto* p = place(new QLabel, cx, y, 140, 21);
        p->setObjectName(QString::fromLatin1(name));
        p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        p->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return p;
    };
    tWorth_type = cardLookup(this, "tWorth_type", u"Тип"_qs, &SQL->source(SQL->spTWorth_type), u"name"_qs, 8, 8, 8,
                             lw, cw);
    tVid_ts = cardLookup(this, "tVid_ts", u"Транспорт"_qs, &SQL->source(SQL->spTVid_ts_lkcmbx), u"name"_qs, 15, 8,
                         35, lw, cw);
    ts_lkmbx = cardLookup(this, "ts_lkmbx", QString(), &SQL->source(SQL->spTs_lkmbx), u"model"_qs, 30, 8, 62, lw, cw);
    cardLabel(this, u"Нач. стоимость"_qs, 8, 89, lw);
    Stoim = panel("Stoim", 89);
    Label5 = cardLabel(this, u"Стоимость с учетом"_qs, 8, 116, lw);
    Label5->setObjectName(u"Label5"_qs);
    balance = panel("balance", 116);
    cardLabel(this, u"Дата"_qs, 8, 143, lw);
    data = place(new QDateEdit, cx, 143, 110, 23);
    data->setObjectName(u"data"_qs);
    data->setDisplayFormat(u"dd.MM.yyyy"_qs);
    data->setCalendarPopup(true);
    cardLabel(this, u"Сумма"_qs, 8, 170, lw);
    volume = place(new QLineEdit, cx, 170, 140, 23);
    volume->setObjectName(u"volume"_qs);
    volume->setMaxLength(50);
    volume->setAlignment(Qt::AlignRight);
    cardLabel(this, u"Основание изменения стоимости"_qs, 8, 197, 300);
    txt = place(new QPlainTextEdit, 8, 217, 441, 70);
    txt->setObjectName(u"txt"_qs);
    txt->setTabChangesFocus(true);
    BOk = place(new QPushButton(u"Применить"_qs), 259, 293, 92, 27);
    BOk->setObjectName(u"BOk"_qs);
    BCancel = place(new QPushButton(u"Отмена"_qs), 357, 293, 92, 27);
    BCancel->setObjectName(u"BCancel"_qs);
    BOk->setAutoDefault(false);
    BCancel->setAutoDefault(false);
    const QList<QWidget*> order = {tWorth_type, tVid_ts, ts_lkmbx, data, volume, txt, BOk, BCancel};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    vesk::nextOnEnter(this, {tWorth_type, tVid_ts, ts_lkmbx, data, volume});
    vesk::placeholder(volume, u"0"_qs);
    vesk::numberEdit(volume, vesk::SignRule::Leading, 3);

    connect(tVid_ts, &vesk::ui::LookupList::click, this, &TfmTWorth::tVid_tsClick);
    connect(ts_lkmbx, &vesk::ui::LookupList::click, this, &TfmTWorth::ts_lkmbxClick);
    // Another type changes the sign the amount is applied with.
    connect(tWorth_type, &vesk::ui::LookupList::click, this, &TfmTWorth::volumeChange);
    connect(volume, &QLineEdit::textChanged, this, &TfmTWorth::volumeChange);
    connect(BOk, &QPushButton::clicked, this, &TfmTWorth::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Wider where the font needs it (FormFit.h).
    fitToFont(this);
}

void TfmTWorth::tVid_tsClick()
{
    vesk::forms::rerun(SQL->spTs_lkmbx, {{u"@type", tVid_ts->keyValue()}});
    // The former key belongs to a vehicle of another kind, so the first vehicle of the new list
    // takes its place.
    ts_lkmbx->setKeyValue(firstKey(SQL->spTs_lkmbx));
    ts_lkmbxClick();
}

void TfmTWorth::ts_lkmbxClick() { showVehicleCost(); }

void TfmTWorth::showVehicleCost()
{
    const QVariant vehicle = ts_lkmbx->keyValue();
    // A null key blanks the panel, so the figure of some other row is not shown as this vehicle's.
    Stoim->setText(vehicle.isNull() ? QString() : SQL->spTs_lkmbx.fieldByName(u"stoim").asString());
    vesk::forms::reopen(SQL->spTWorth_balance, {{u"@ts", vehicle}});
    // Has to follow the query above: the preview reads its row and would otherwise start from the
    // former vehicle's cost.
    volumeChange();
}

void TfmTWorth::showBalance(bool shown)
{
    balance->setVisible(shown);
    Label5->setVisible(shown);
}

void TfmTWorth::volumeChange()
{
    vesk::StoredProc& cost = SQL->spTWorth_balance;
    // isOpen is tested first, so the row is looked at on an open set alone. Without a cost to
    // start from the panel stays blank instead of showing the bare amount.
    if (!cost.isOpen() || cost.isEmpty() || cost.fieldByName(u"value").isNull()) {
        balance->clear();
        return;
    }
    const double current = cost.fieldByName(u"value").asFloat();
    const double amount = vesk::parseFloat(volume->text().trimmed()).value_or(0.0);
    // With a current cost of 1000 and 250 typed, type 1 shows 750 and another type 1250.
    balance->setText(vesk::floatToStr(tWorth_type->keyValue().toInt() == 1 ? current - amount : current + amount));
}

// The first check that fails shows its message, moves the focus and leaves the card open, since
// accept is reached after all of them pass.
void TfmTWorth::BOkClick()
{
    const auto refuse = [this](const QString& text, QWidget* at) {
        vesk::ui::showMessage(text, this);
        at->setFocus();
    };
    if (!tWorth_type->hasChoice())
        return refuse(u"Необходимо выбрать тип изменения стоимости!"_qs, tWorth_type);
    if (!tVid_ts->hasChoice() || !ts_lkmbx->hasChoice())
        return refuse(u"Необходимо выбрать транспорт!"_qs, ts_lkmbx);
    // The register builds @value with the same call on the same trimmed text, so what passes here
    // is what gets converted there. The preview is more lenient and takes unreadable text as 0.
    if (vesk::forms::numberParam(volume->text().trimmed()).isNull())
        return refuse(u"Неверная сумма: «%1»"_qs.arg(volume->text()), volume);
    accept();
}
