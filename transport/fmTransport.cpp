#include "transport/fmTransport.h"

#include "SQL1.h"
#include "format/Errors.h"
#include "format/NumberFormat.h"
#include "forms/FormHelpers.h"
#include "forms/FormFit.h"
#include "transport/RegisterCommon.h"
#include "ui/Dialogs.h"
#include "ui/EntryControls.h"
#include "ui/LookupList.h"

#include <QEvent>
#include <QShowEvent>

TfmTransport* fmTransport = nullptr;

using namespace vesk::transport;

namespace {
// In the series fields and the memo this word is real text, so reading them gives the word and not
// an empty string. The memo's event filter compares with it exactly.
const QString kAbsent = QStringLiteral("Отсутствует");
} // namespace

TfmTransport::TfmTransport(QWidget* parent) : FixedForm(parent, QString(), 544, 563)
{
    setObjectName(u"fmTransport"_qs);
    // Two columns of rows 27 pixels apart: label and control on the left,
    // label and control on the right.
    constexpr int lx = 8, lw = 150, lc = 158, cw = 110, rx = 274, rw = 144, rc = 418, rcw = 118;
    auto rowY = [](int row) { return 8 + row * 27; };
    auto edit = [this](const char* name, const QString& label, int x, int y, int labelWidth, int width,
                       int maxLength) {
        QLabel* caption = label.isEmpty() ? nullptr : cardLabel(this, label, x, y, labelWidth);
        auto* e = place(new QLineEdit, x + labelWidth, y, width, 23);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(maxLength);
        if (caption)
            caption->setBuddy(e);
        return e;
    };
    auto box = [this](const char* name, const QString& caption, int x, int y, int width) {
        auto* b = place(new QCheckBox(caption), x, y, width, 23);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    auto dateEdit = [this](const char* name, int x, int y, int width) {
        auto* d = place(new QDateEdit, x, y, width, 23);
        d->setObjectName(QString::fromLatin1(name));
        d->setDisplayFormat(u"dd.MM.yyyy"_qs);
        d->setCalendarPopup(true);
        return d;
    };

    tVid_ts = cardLookup(this, "tVid_ts", u"Вид транспорта"_qs, &SQL->source(SQL->spTVid_ts_lkcmbx), u"name"_qs, 15,
                         lx, rowY(0), lw, 544 - 16 - lw);
    tModel = cardLookup(this, "tModel", u"Марка, модель ТС"_qs, &SQL->source(SQL->spTModel), u"model"_qs, 40, lx,
                        rowY(1), lw, cw);
    cardLabel(this, u"Год выпуска"_qs, rx, rowY(1), rw);
    tGod = place(new QDateEdit, rc, rowY(1), rcw, 23);
    tGod->setObjectName(u"tGod"_qs);
    tGod->setDisplayFormat(u"yyyy"_qs);
    tGod->setCalendarPopup(false);
    cardLabel(this, u"Работа в качестве тех. ТС"_qs, lx, rowY(2), lw + 6);
    tRab = box("tRab", u"Нет"_qs, lc + 6, rowY(2), cw - 6);
    tNum = edit("tNum", u"Инвентарный номер"_qs, rx, rowY(2), rw, rcw, 50);
    tFuel_type = cardLookup(this, "tFuel_type", u"Вид топлива"_qs, &SQL->source(SQL->spTFuel_type), u"name"_qs, 10,
                            lx, rowY(3), lw, 190);
    tFuel = cardLookup(this, "tFuel", QString(), &SQL->source(SQL->spTFuel), u"name"_qs, 10, lc + 196, rowY(3), 0,
                       544 - 8 - lc - 196);
    cardLabel(this, u"На списании"_qs, lx, rowY(4), lw);
    tSpis = box("tSpis", u"Нет"_qs, lc, rowY(4), cw);
    tStoim = edit("tStoim", u"Стоимость"_qs, rx, rowY(4), rw, rcw, 50);
    tTypeTS = cardLookup(this, "tTypeTS", u"Тип транспорта"_qs, &SQL->source(SQL->spType_transport), u"name"_qs, 10,
                         lx, rowY(5), lw, cw);
    tVid_deyat = cardLookup(this, "tVid_deyat", u"Вид деятельности"_qs, &SQL->source(SQL->spTVid_deyat), u"name"_qs,
                            10, rx, rowY(5), rw, rcw);
    tVin = edit("tVin", u"VIN"_qs, lx, rowY(6), lw, cw, 150);
    tDvig = edit("tDvig", u"Модель, № Двиг."_qs, rx, rowY(6), rw, rcw, 150);
    tShassi = edit("tShassi", u"№ шасси"_qs, lx, rowY(7), lw, cw, 150);
    tKuzov = edit("tKuzov", u"№ кузова"_qs, rx, rowY(7), rw, rcw, 150);
    tMosh = edit("tMosh", u"Мощность двиг. л.с./кВт"_qs, lx, rowY(8), lw, cw, 150);
    tMassa = edit("tMassa", u"Макс.разреш.масса, кг"_qs, rx, rowY(8), rw, rcw, 150);
    auto document = [&](const char* boxName, const QString& caption, const char* seriesName,
                        const QString& seriesLabel, const char* labelName, const QString& dateLabel,
                        const char* dateName, int row, QLabel*& label, QDateEdit*& date) {
        QCheckBox* b = box(boxName, caption, lx, rowY(row), 64);
        QLineEdit* series = edit(seriesName, seriesLabel, lx + 64, rowY(row), 88, 124, 150);
        series->setText(kAbsent);
        series->setEnabled(false);
        label = cardLabel(this, dateLabel, 288, rowY(row), 148);
        label->setObjectName(QString::fromLatin1(labelName));
        label->setEnabled(false);
        date = dateEdit(dateName, 438, rowY(row), 98);
        date->setEnabled(false);
        label->setBuddy(date);
        return std::pair{b, series};
    };
    std::tie(tPTS, tSerPTS) = document("tPTS", u"ПТС"_qs, "tSerPTS", u"Серия № ПТС"_qs, "Label3", u"Дата выдачи"_qs,
                                       "tDataPTS", 9, Label3, tDataPTS);
    std::tie(tSOR, tSerSOR) = document("tSOR", u"СОР"_qs, "tSerSOR", u"Серия № СОР"_qs, "Label1", u"Дата выдачи"_qs,
                                       "tDataSOR", 10, Label1, tDataSOR);
    std::tie(tPolis, tSerPolis) = document("tPolis", u"ОСАГО"_qs, "tSerPolis", u"Полис ОСАГО"_qs, "Label4",
                                           u"Срок окончания ОСАГО"_qs, "tDataPolis", 11, Label4, tDataPolis);
    norma = edit("norma", u"Базовая норма, л/100 км"_qs, lx, rowY(12), lw, cw, 50);
    tGosNum = edit("tGosNum", u"Гос. номер"_qs, rx, rowY(12), rw, rcw, 50);
    const int full = 544 - 16 - lw;
    Region = cardLookup(this, "Region", u"Регион"_qs, &SQL->source(SQL->spRegions), u"name"_qs, 10, lx, rowY(13), lw,
                        full);
    City = cardLookup(this, "City", u"Нас.пункт"_qs, &SQL->source(SQL->spCities), u"name"_qs, 10, lx, rowY(14), lw,
                      full);
    Matlica = cardLookup(this, "Matlica", u"Мат. отв. лицо"_qs, &SQL->source(SQL->spMatlica), u"name"_qs, 10, lx,
                         rowY(15), lw, full);
    QLabel* note = cardLabel(this, u"Примечание:"_qs, lx, rowY(16) - 4, 100);
    txt = place(new QPlainTextEdit, 8, rowY(16) + 14, 528, 73);
    txt->setObjectName(u"txt"_qs);
    txt->setTabChangesFocus(true);
    note->setBuddy(txt);
    BOk = place(new QPushButton(u"Применить"_qs), 346, 530, 92, 27);
    BOk->setObjectName(u"BOk"_qs);
    BCancel = place(new QPushButton(u"Отмена"_qs), 444, 530, 92, 27);
    BCancel->setObjectName(u"BCancel"_qs);
    BOk->setAutoDefault(false);
    BCancel->setAutoDefault(false);

    // The order of the Tab key.
    const QList<QWidget*> order = {tVid_ts, tModel,  tGod,   tRab,    tNum,    tFuel_type, tFuel,     tSpis,
                                   tStoim,  tTypeTS, tVid_deyat, tVin, tDvig, tShassi,    tKuzov,    tMosh,
                                   tMassa,  tPTS,    tSerPTS, tDataPTS, tSOR, tSerSOR,    tDataSOR,  tPolis,
                                   tSerPolis, tDataPolis, norma, tGosNum, Region, City,    Matlica,   txt,
                                   BOk,     BCancel};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    for (QLineEdit* e : {tNum, tVin, tDvig, tShassi, tKuzov, tGosNum})
        vesk::placeholder(e, kAbsent);
    for (QLineEdit* e : {tMosh, tMassa, norma, tStoim})
        vesk::placeholder(e, u"0"_qs);
    for (QLineEdit* e : {tMassa, norma, tStoim})
        vesk::numberEdit(e, vesk::SignRule::None, 3);
    txt->installEventFilter(this);
    vesk::nextOnEnter(this, {tVid_ts, tModel, tGod, tFuel_type, tFuel, tTypeTS, tVid_deyat, tDataPTS, tDataSOR,
                             tDataPolis, Region, City, Matlica});

    connect(tVid_ts, &vesk::ui::LookupList::click, this, &TfmTransport::tVid_tsClick);
    connect(tModel, &vesk::ui::LookupList::click, this, &TfmTransport::tModelClick);
    connect(tFuel_type, &vesk::ui::LookupList::click, this, &TfmTransport::tFuel_typeClick);
    connect(Region, &vesk::ui::LookupList::click, this, &TfmTransport::RegionClick);
    connect(tRab, &QCheckBox::toggled, this, &TfmTransport::tRabClick);
    connect(tSpis, &QCheckBox::toggled, this, &TfmTransport::tSpisClick);
    connect(tPTS, &QCheckBox::toggled, this, &TfmTransport::tPTSClick);
    connect(tSOR, &QCheckBox::toggled, this, &TfmTransport::tSORClick);
    connect(tPolis, &QCheckBox::toggled, this, &TfmTransport::tPolisClick);
    connect(BOk, &QPushButton::clicked, this, &TfmTransport::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Wider where the font needs it (FormFit.h).
    fitToFont(this);
}

// Runs at each showing, so a card that is shown again starts on its first field with the documents
// matched to their boxes.
void TfmTransport::showEvent(QShowEvent* event)
{
    FixedForm::showEvent(event);
    FormShow();
}

// The memo's placeholder "Отсутствует": emptied on entry, back when left empty.
bool TfmTransport::eventFilter(QObject* watched, QEvent* event)
{
    // On entry just the exact word is removed, so other text stays. On leaving, a memo of nothing
    // but spaces counts as empty and gets the word back.
    if (watched == txt) {
        if (event->type() == QEvent::FocusIn && txt->toPlainText() == kAbsent)
            txt->clear();
        else if (event->type() == QEvent::FocusOut && txt->toPlainText().trimmed().isEmpty())
            txt->setPlainText(kAbsent);
    }
    // The event is passed on, because the memo still has to handle its own focus change.
    return FixedForm::eventFilter(watched, event);
}

void TfmTransport::FormShow()
{
    tVid_ts->setFocus();
    // toggled does not fire for a box that keeps its state, so the fields are matched to the boxes
    // here. The series text is left alone: going through documentClick would wipe a number filled
    // in before the showing.
    for (const Document& d : {pts(), sor(), polis()}) {
        const bool on = d.box->isChecked();
        d.series->setEnabled(on);
        d.label->setEnabled(on);
        d.date->setEnabled(on);
    }
}

void TfmTransport::tVid_tsClick()
{
    vesk::StoredProc& models = SQL->spTModel;
    models.paramByName(u"@vid_ts") = tVid_ts->keyValue();
    models.requery();
    // The former model belongs to another kind, so the first model of the new list is chosen, and
    // its defaults are taken right after.
    tModel->setKeyValue(firstKey(models));
    takeModelDefaults();
}

void TfmTransport::tModelClick() { takeModelDefaults(); }

// Overwrites what the card holds for activity, type, power, mass, norm and fuel with the values of
// the current model, including anything the operator typed there.
void TfmTransport::takeModelDefaults()
{
    vesk::StoredProc& models = SQL->spTModel;
    const bool has = hasCurrentRow(models);
    // Without a current model these give null keys and empty texts, so the defaults of the former
    // model are cleared and do not linger.
    const auto field = [&](const char16_t* name) { return has ? models.fieldByName(name).value().raw() : QVariant(); };
    const auto text = [&](const char16_t* name) { return has ? models.fieldByName(name).asString() : QString(); };
    // All values are read from the model's row before the first requery or key change, so nothing
    // set off by those steps can affect what is copied.
    const QVariant activity = field(u"code_vid_deyat"), type = field(u"code_type_ts"),
                   fuelType = field(u"code_fuel_type"), fuel = field(u"code_fuel");
    const QString mosh = text(u"mosh"), massa = text(u"massa"), norm = text(u"norma");
    const QVariant kind = tVid_ts->keyValue();
    // The list is requeried for the kind before its key is set, so the key is looked up among the
    // rows it belongs to. The transport types below follow the same order.
    SQL->spTVid_deyat.paramByName(u"@type") = kind;
    SQL->spTVid_deyat.requery();
    tVid_deyat->setKeyValue(activity);
    SQL->spType_transport.paramByName(u"@type") = kind;
    SQL->spType_transport.requery();
    tTypeTS->setKeyValue(type);
    tMosh->setText(mosh);
    tMassa->setText(massa);
    norma->setText(norm);
    tFuel_type->setKeyValue(fuelType);
    // The fuel list depends on the fuel type set just above, so the requery stands between the two
    // keys. tFuel_typeClick is not called here because it would choose the first fuel in place of
    // the model's own.
    SQL->spTFuel.paramByName(u"@type") = tFuel_type->keyValue();
    SQL->spTFuel.requery();
    tFuel->setKeyValue(fuel);
}

// A fuel type picked by hand has no model default to go with it, so the first fuel of that type is
// proposed.
void TfmTransport::tFuel_typeClick()
{
    SQL->spTFuel.paramByName(u"@type") = tFuel_type->keyValue();
    SQL->spTFuel.requery();
    tFuel->setKeyValue(firstKey(SQL->spTFuel));
}

void TfmTransport::RegionClick()
{
    SQL->spCities.paramByName(u"@region") = Region->keyValue();
    SQL->spCities.requery();
    // The former settlement belongs to another region, so the first one of the new list replaces
    // it.
    City->setKeyValue(firstKey(SQL->spCities));
}

void TfmTransport::tRabClick() { tRab->setText(tRab->isChecked() ? u"Да"_qs : u"Нет"_qs); }
void TfmTransport::tSpisClick() { tSpis->setText(tSpis->isChecked() ? u"Да"_qs : u"Нет"_qs); }

// Switching a document on empties its series for typing, and switching it off puts the word back,
// so a number typed before is lost after off and on. Code that fills the card must therefore set
// the box first and the series after it. The date keeps its value and is merely disabled.
void TfmTransport::documentClick(const Document& d)
{
    const bool on = d.box->isChecked();
    d.series->setEnabled(on);
    if (on)
        d.series->clear();
    else
        d.series->setText(kAbsent);
    d.label->setEnabled(on);
    d.date->setEnabled(on);
}

void TfmTransport::tPTSClick() { documentClick(pts()); }
void TfmTransport::tSORClick() { documentClick(sor()); }
void TfmTransport::tPolisClick() { documentClick(polis()); }

// An empty field counts as 0. Other text goes through numberFromText, whose ConversionError
// BOkClick turns into a message; another caller has to expect it as well.
double TfmTransport::normValue() const
{
    const QString t = norma->text().trimmed();
    return t.isEmpty() ? 0.0 : vesk::numberFromText(t);
}

// Accepts whole numbers from 0 to 2147483647, with an empty field as 0; -1 and 2147483648 both
// throw.
int TfmTransport::costValue() const
{
    const QString t = tStoim->text().trimmed();
    if (t.isEmpty())
        return 0;
    // The number is parsed into 64 bits, so a value just above the int range is seen as too large
    // before the cast instead of being cut by it.
    const std::optional<qint64> n = vesk::parseInteger(t);
    if (!n || *n < 0 || *n > std::numeric_limits<int>::max())
        throw vesk::ConversionError(u"'%1' is not a valid whole number"_qs.arg(t));
    return int(*n);
}

void TfmTransport::BOkClick()
{
    const auto refuse = [this](const QString& text, QWidget* at) {
        vesk::ui::showMessage(text, this);
        at->setFocus();
    };
    // Checked in this order, and the first list without a choice stops the check. The last name
    // serves both the fuel type and the fuel, so the message is the same and the focus shows which
    // one is missing. Region and Matlica are not required.
    for (vesk::ui::LookupList* l : {tVid_ts, tModel, tFuel_type, tFuel, tTypeTS, tVid_deyat, City})
        if (!l->hasChoice())
            return refuse(u"Необходимо заполнить поле «%1»!"_qs.arg(l == City ? u"Нас.пункт"_qs
                                                                  : l == tModel ? u"Марка, модель ТС"_qs
                                                                  : l == tVid_ts ? u"Вид транспорта"_qs
                                                                  : l == tTypeTS ? u"Тип транспорта"_qs
                                                                  : l == tVid_deyat ? u"Вид деятельности"_qs
                                                                                    : u"Вид топлива"_qs),
                          l);
    // The results of both conversions are dropped: the calls are made for their exceptions, so
    // that the card stays open on text that would throw again when the value is read.
    try {
        costValue();
    } catch (const vesk::ConversionError&) {
        return refuse(u"Стоимость указывается целым числом рублей!"_qs, tStoim);
    }
    try {
        normValue();
    } catch (const vesk::ConversionError&) {
        return refuse(u"Базовая норма должна быть числом!"_qs, norma);
    }
    accept();
}
