#include "transport/fmTGsmPlan.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "format/NumberFormat.h"
#include "forms/FormHelpers.h"
#include "forms/Staging.h"
#include "forms/FormFit.h"
#include "transport/RegisterCommon.h"
#include "ui/Dialogs.h"
#include "ui/EntryControls.h"
#include "ui/LookupList.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QShowEvent>
#include <QToolButton>

#include <cmath>

TfmTGsmPlan* fmTGsmPlan = nullptr;

using namespace vesk::transport;

namespace {

// Indexed like `mes`, from 0: kMonths[0] and mes[0] are both January, while the object names and
// the staging rows count from 1.
const char16_t* const kMonths[12] = {u"Январь", u"Февраль", u"Март",     u"Апрель",  u"Май",    u"Июнь",
                                      u"Июль",   u"Август",  u"Сентябрь", u"Октябрь", u"Ноябрь", u"Декабрь"};

double numberOr0(const QString& text) { return vesk::parseFloat(text.trimmed()).value_or(0.0); }

double round3(double v) { return std::round(v * 1000) / 1000; }

} // namespace

TfmTGsmPlan::TfmTGsmPlan(QWidget* parent) : FixedForm(parent, QString(), 640, 485)
{
    setObjectName(u"fmTGsmPlan"_qs);
    auto edit = [this](const char* name, const QString& label, int x, int y, int labelWidth, int width,
                       bool readOnly, int maxLength = 50) {
        QLabel* caption = cardLabel(this, label, x, y, labelWidth);
        auto* e = place(new QLineEdit, x + labelWidth, y, width, 23);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(maxLength);
        e->setReadOnly(readOnly);
        caption->setBuddy(e);
        return e;
    };
    cardLabel(this, u"Транспорт"_qs, 8, 8, 300);
    tVid_ts = cardLookup(this, "tVid_ts", QString(), &SQL->source(SQL->spTVid_ts_lkcmbx), u"name"_qs, 15, 8, 28, 0,
                         300);
    ts_lkmbx = cardLookup(this, "ts_lkmbx", QString(), &SQL->source(SQL->spTs_lkmbx), u"model"_qs, 40, 8, 55, 0, 300);
    cardLabel(this, u"Вид топлива"_qs, 8, 84, 300);
    tFuel_type = cardLookup(this, "tFuel_type", QString(), &SQL->source(SQL->spTFuel_type), u"name"_qs, 10, 8, 104, 0,
                            146);
    tFuel = cardLookup(this, "tFuel", QString(), &SQL->source(SQL->spTFuel), u"name"_qs, 10, 162, 104, 0, 146);
    tNum = edit("tNum", u"Инв. номер"_qs, 8, 135, 120, 180, true);
    tGosNum = edit("tGosNum", u"Гос. номер"_qs, 8, 162, 120, 180, true);
    tGod = edit("tGod", u"Год выпуска"_qs, 8, 189, 120, 180, true);
    tMassa = edit("tMassa", u"Макс. масса, кг"_qs, 8, 216, 120, 180, true, 150);
    constexpr int rx = 320, rl = 230, rw = 82;
    norma = edit("norma", u"Базовая норма, л/100 км"_qs, rx, 28, rl, rw, true);
    tRab = edit("tRab", u"Транспортная работа"_qs, rx, 55, rl, rw, true);
    RasGod = edit("RasGod", u"Надбавка по сроку экспл."_qs, rx, 82, rl, rw, true);
    tRabOb = edit("tRabOb", u"Расход ГСМ на раб. обор., л/ч"_qs, rx, 109, rl, rw, false);
    auto* volumeLabel = place(new QLabel(u"Норма расхода с учетом транс. раб. и надбавок"_qs), rx, 136, rl, 34);
    volumeLabel->setWordWrap(true);
    volume = place(new QLineEdit, rx + rl, 136, rw - 26, 23);
    volume->setObjectName(u"volume"_qs);
    volume->setMaxLength(50);
    volumeLabel->setBuddy(volume);
    SpeedButton1 = place(new QToolButton, rx + rl + rw - 24, 136, 24, 23);
    SpeedButton1->setObjectName(u"SpeedButton1"_qs);
    SpeedButton1->setText(u"÷"_qs);
    SpeedButton1->setToolTip(u"Разбить"_qs);

    // Six rows of months and the half-year sums under them, inside the frame.
    auto* group = place(new QGroupBox(u"По месяцам"_qs), 8, 246, 624, 198);
    group->setObjectName(u"GroupBox1"_qs);
    for (int i = 0; i < 12; ++i) {
        const int col = i / 6, row = i % 6;
        auto* label = new QLabel(QString::fromUtf16(kMonths[i]), group);
        label->setGeometry(12 + col * 310, 20 + row * 24 + 3, 90, 17);
        auto* e = new QLineEdit(group);
        e->setObjectName(u"mes"_qs + QString::number(i + 1));
        e->setGeometry(104 + col * 310, 20 + row * 24, 100, 22);
        e->setMaxLength(50);
        label->setBuddy(e);
        mes[size_t(i)] = e;
        staged_.add(i + 1, e);
    }
    auto sum = [group](const char* name, const QString& caption, int x) {
        auto* label = new QLabel(caption, group);
        label->setGeometry(x, 20 + 6 * 24 + 3, 90, 17);
        auto* e = new QLineEdit(group);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(x + 92, 20 + 6 * 24, 100, 22);
        e->setReadOnly(true);
        QFont bold = e->font();
        bold.setBold(true);
        e->setFont(bold);
        QPalette face = e->palette();
        face.setColor(QPalette::Base, face.color(QPalette::Button));
        e->setPalette(face);
        return e;
    };
    god1 = sum("god1", u"1 полугодие"_qs, 12);
    god2 = sum("god2", u"2 полугодие"_qs, 322);
    BOk = place(new QPushButton(u"Применить"_qs), 442, 452, 92, 27);
    BOk->setObjectName(u"BOk"_qs);
    BCancel = place(new QPushButton(u"Отмена"_qs), 540, 452, 92, 27);
    BCancel->setObjectName(u"BCancel"_qs);
    BOk->setAutoDefault(false);
    BCancel->setAutoDefault(false);

    QList<QWidget*> order = {tVid_ts, ts_lkmbx, tFuel_type, tFuel, tNum, norma, tGosNum, tRab, tGod,
                             RasGod,  tMassa,   tRabOb,     volume, BOk, BCancel};
    for (QLineEdit* e : mes)
        order << e;
    order << god1 << god2;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    vesk::nextOnEnter(this, {tVid_ts, ts_lkmbx, tFuel_type, tFuel, god1, god2});
    for (QLineEdit* e : mes)
        vesk::nextOnEnter(this, {e});
    for (QLineEdit* e : {tRabOb, volume})
        vesk::placeholder(e, u"0"_qs);
    for (QLineEdit* e : {tRabOb, volume})
        vesk::numberEdit(e, vesk::SignRule::None, 3);
    for (QLineEdit* e : mes) {
        vesk::numberEdit(e, vesk::SignRule::None, 3);
        e->installEventFilter(this);
        connect(e, &QLineEdit::textChanged, this, &TfmTGsmPlan::mes1Change);
    }

    connect(tVid_ts, &vesk::ui::LookupList::click, this, &TfmTGsmPlan::tVid_tsClick);
    connect(ts_lkmbx, &vesk::ui::LookupList::click, this, &TfmTGsmPlan::ts_lkmbxClick);
    connect(tFuel_type, &vesk::ui::LookupList::click, this, &TfmTGsmPlan::tFuel_typeClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &TfmTGsmPlan::SpeedButton1Click);
    connect(BOk, &QPushButton::clicked, this, &TfmTGsmPlan::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Wider where the font needs it (FormFit.h).
    fitToFont(this);
}

// Has to be set before the card is shown, because FormShow picks the source of the months by this
// flag. The base norm, surcharges and vehicle data are read-only in both modes and are not touched
// here.
void TfmTGsmPlan::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    for (QWidget* w : std::initializer_list<QWidget*>{tVid_ts, ts_lkmbx, tFuel_type, tFuel, SpeedButton1})
        w->setEnabled(!readOnly);
    for (QLineEdit* e : mes)
        e->setReadOnly(readOnly);
    tRabOb->setReadOnly(readOnly);
    volume->setReadOnly(readOnly);
}

// Runs on every show, so when the register shows the card again after a refused save, the months
// are read afresh while the other edits keep their texts.
void TfmTGsmPlan::showEvent(QShowEvent* event)
{
    FixedForm::showEvent(event);
    FormShow();
}

void TfmTGsmPlan::FormShow() { FillMonthsFromStaging(); }

bool TfmTGsmPlan::eventFilter(QObject* watched, QEvent* event)
{
    // The event is still handed on below, so the edit does its own work on losing focus as well.
    if (event->type() == QEvent::FocusOut)
        if (auto* e = qobject_cast<QLineEdit*>(watched); e && std::find(mes.begin(), mes.end(), e) != mes.end())
            mes1Exit(e);
    return FixedForm::eventFilter(watched, event);
}

// One tenth of the base norm for a vehicle marked as technical: a norm of 20 gives 2, otherwise
// the result is 0.
QString TfmTGsmPlan::transportWork(const QString& norm, bool technical)
{
    return technical ? vesk::floatToStr(numberOr0(norm) * 10 / 100) : u"0"_qs;
}

// No surcharge up to 4 years, 5 percent from 5 to 7, 10 percent from 8. With a norm of 20 an age
// of 4 gives 0, 7 gives 1 and 8 gives 2. A negative age falls in the first case.
QString TfmTGsmPlan::ageSurcharge(const QString& norm, int age)
{
    if (age <= 4)
        return u"0"_qs;
    return vesk::floatToStr(numberOr0(norm) * (age <= 7 ? 5 : 10) / 100);
}

// A plain sum: norm 20, work 2 and age 1 give 23.
QString TfmTGsmPlan::normWithSurcharges(const QString& norm, const QString& work, const QString& age)
{
    return vesk::floatToStr(numberOr0(norm) + numberOr0(work) + numberOr0(age));
}

// Recomputes the card from the vehicle, which discards a typed equipment consumption or norm with
// surcharges. The months stay as they are until the user splits the new norm.
void TfmTGsmPlan::FillNormFromVehicle()
{
    vesk::StoredProc& vehicles = SQL->spTs_lkmbx;
    if (!ts_lkmbx->hasChoice()) {
        for (QLineEdit* e : {tMassa, norma, tNum, tGosNum, tGod})
            e->clear();
        for (QLineEdit* e : {tRab, RasGod, tRabOb, volume})
            e->setText(u"0"_qs);
        return;
    }
    const auto text = [&vehicles](const char16_t* name) { return vehicles.fieldByName(name).asString(); };
    const bool technical = vehicles.fieldByName(u"rab").asInteger() == 1;
    const QVariant fuelType = vehicles.fieldByName(u"code_fuel_type").value().raw();
    const QVariant fuel = vehicles.fieldByName(u"code_fuel").value().raw();
    const QString massa = text(u"massa"), norm = text(u"norma"), invNum = text(u"inv_num"),
                  gosNum = text(u"gos_num"), year = text(u"god");
    tMassa->setText(massa);
    norma->setText(norm);
    tFuel_type->setKeyValue(fuelType);
    // The fuels depend on the type, so the list is rerun for the vehicle's type before its fuel is
    // chosen in it.
    vesk::forms::rerun(SQL->spTFuel, {{u"@type", tFuel_type->keyValue()}});
    tFuel->setKeyValue(fuel);
    tNum->setText(invNum);
    tGosNum->setText(gosNum);
    tRab->setText(transportWork(norma->text(), technical));
    tGod->setText(year);
    // The age in the season being edited; no year of manufacture, no surcharge.
    const std::optional<qint64> made = vesk::parseInteger(tGod->text().trimmed());
    // With a season of 2024, a vehicle of 2018 is 6 years old and gets 5 percent. A seasonYear of
    // 0, as when no season is chosen, makes the age of any ordinary year negative and so adds
    // nothing.
    RasGod->setText(made ? ageSurcharge(norma->text(), seasonYear - int(*made)) : u"0"_qs);
    tRabOb->setText(u"0"_qs);
    // Added up from the texts set above, so it has to come after the work and age surcharges.
    volume->setText(normWithSurcharges(norma->text(), tRab->text(), RasGod->text()));
}

void TfmTGsmPlan::FillMonthsFromStaging()
{
    // Cleared first: no value of an earlier norm stays in a month the rows
    // do not name. The months to the edits' three decimals, so that no edit
    // empties a value it could not hold.
    for (QLineEdit* e : mes)
        e->clear();
    if (readOnly_) {
        for (size_t i = 0; i < mes.size(); ++i) {
            const std::optional<double> v = vesk::parseFloat(stored_[i].trimmed());
            mes[i]->setText(v ? vesk::floatToStr(round3(*v)) : stored_[i]);
        }
        return;
    }
    staged_.forget();
    vesk::StoredProc& rows = SQL->spVrem_tGsmPlan;
    if (!rows.isOpen())
        return;
    rows.requery();
    for (int r = 0; r < rows.recordCount(); ++r) {
        const int month = rows.value(r, rows.fieldIndex(u"mes")).toInt();
        if (month >= 1 && month <= 12) {
            rows.setCurrentRow(r);
            staged_.show(month, rows.fieldByName(u"Value").asFloat());
        }
    }
}

// Selects the first vehicle of the new kind and then calls the vehicle handler directly, so fuel,
// norm and surcharges follow the new choice.
void TfmTGsmPlan::tVid_tsClick()
{
    vesk::forms::rerun(SQL->spTs_lkmbx, {{u"@type", tVid_ts->keyValue()}});
    ts_lkmbx->setKeyValue(firstKey(SQL->spTs_lkmbx));
    ts_lkmbxClick();
}

void TfmTGsmPlan::ts_lkmbxClick() { FillNormFromVehicle(); }

// Another type makes the old fuel invalid, so the first fuel of the new type is taken. The norm
// and surcharges do not depend on this choice and stay.
void TfmTGsmPlan::tFuel_typeClick()
{
    vesk::forms::rerun(SQL->spTFuel, {{u"@type", tFuel_type->keyValue()}});
    tFuel->setKeyValue(firstKey(SQL->spTFuel));
}

void TfmTGsmPlan::SpeedButton1Click()
{
    if (readOnly_)
        return;
    // A null here means the text is no number; it is stopped before the server is asked to split
    // it.
    const QVariant value = vesk::forms::numberParam(volume->text().trimmed());
    if (value.isNull()) {
        vesk::ui::showMessage(u"Неверная норма расхода: «%1»"_qs.arg(volume->text()), this);
        volume->setFocus();
        return;
    }
    // The split happens in the operator's staging rows, not in the edits; the card then shows what
    // those rows hold, in place of the months typed before.
    vesk::forms::execWrite(SQL->spRaz_tGsmPlan, {{u"@value", value}, {u"@user", OperatorContext.UserCode}});
    FillMonthsFromStaging();
}

void TfmTGsmPlan::mes1Change()
{
    double first = 0, second = 0;
    // Indexes 0 to 5, January to June, go to the first sum and the rest to the second. A month not
    // yet filled counts as 0.
    for (size_t i = 0; i < mes.size(); ++i)
        (i < 6 ? first : second) += numberOr0(mes[i]->text());
    god1->setText(vesk::floatToStr(first));
    god2->setText(vesk::floatToStr(second));
}

void TfmTGsmPlan::mes1Exit(QLineEdit* edit)
{
    if (readOnly_)
        return;
    // An edit left empty, or holding a lone comma, is the number 0.
    if (!vesk::parseFloat(edit->text().trimmed()))
        edit->setText(u"0"_qs);
    staged_.write(edit);
}

void TfmTGsmPlan::BOkClick()
{
    const auto refuse = [this](const QString& text, QWidget* at) {
        vesk::ui::showMessage(text, this);
        at->setFocus();
    };
    // A month typed and not yet left is written back before the save.
    if (auto* e = qobject_cast<QLineEdit*>(focusWidget()); e && std::find(mes.begin(), mes.end(), e) != mes.end())
        mes1Exit(e);
    if (!tVid_ts->hasChoice() || !ts_lkmbx->hasChoice())
        return refuse(u"Необходимо выбрать транспорт!"_qs, ts_lkmbx);
    if (!tFuel_type->hasChoice() || !tFuel->hasChoice() || tFuel->keyValue().toInt() == 0)
        return refuse(u"Необходимо выбрать вид топлива!"_qs, tFuel);
    if (vesk::forms::numberParam(tRabOb->text().trimmed()).isNull())
        return refuse(u"Неверный расход ГСМ на раб. оборудование: «%1»"_qs.arg(tRabOb->text()), tRabOb);
    if (vesk::forms::numberParam(volume->text().trimmed()).isNull())
        return refuse(u"Неверная норма расхода: «%1»"_qs.arg(volume->text()), volume);
    // Every month that shows another number than its staging row is written.
    if (!readOnly_)
        staged_.writeShown();
    accept();
}
