#include "waybills/fmTRoute.h"

#include "SQL1.h"
#include "format/DateTimeFormat.h"
#include "format/Errors.h"
#include "format/NumberFormat.h"
#include "format/RegionalSettings.h"
#include "forms/FormHelpers.h"
#include "forms/MainFrame.h"
#include "ui/DateEdit.h"
#include "ui/Dialogs.h"
#include "ui/EntryControls.h"
#include "ui/LookupList.h"
#include "forms/FormFit.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <cmath>
#include <cstdio>
#include <cstdlib>

TfmTRoute* fmTRoute = nullptr;

namespace {

// The frame around the client area of a dialog: the outer size of the
// layouts is the client area with it.
constexpr int kFrameWidth = 6, kFrameHeight = 28;

// The digits a number of a waybill may have before the comma (the server's
// columns hold nine).
constexpr int kIntegerDigits = 9;

// In this pattern mm is the month, so the minutes are written nn. It is meant for
// vesk::formatDateTime; Qt's own formatter spells these parts differently.
const QString kDateTimePattern = u"dd/mm/yyyy hh:nn"_qs;

// The text is set 3 pixels lower than y, so a label and a 21-pixel edit given the same y line up.
QLabel* label(QWidget* parent, const QString& text, int x, int y, int w = 90)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, y + 3, w, 17);
    return l;
}

// The limit of 50 characters is a default; a caller that needs more raises it afterwards, as is
// done for prava. A read-only edit is one that code fills, not the user.
QLineEdit* edit(QWidget* parent, const QString& name, int x, int y, int w, bool readOnly = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setGeometry(x, y, w, 21);
    e->setMaxLength(50);
    e->setReadOnly(readOnly);
    return e;
}

// Binds the list to the live result of a stored procedure: keyValue() is the "code" column and the
// user sees the given field. Reopening or closing the procedure therefore changes what the lookup
// offers.
vesk::ui::LookupList* lookup(QWidget* parent, const QString& name, vesk::StoredProc& list, const QString& field,
                             int rows, int x, int y, int w)
{
    auto* l = new vesk::ui::LookupList(parent);
    l->setObjectName(name);
    l->setGeometry(x, y, w, 21);
    l->setListSource(&SQL->source(list), u"code"_qs, field);
    l->setDropDownCount(rows);
    return l;
}

// Parses a number text of the card (decimal comma) in extended precision.
std::optional<long double> longNumber(const QString& text)
{
    const QString t = text;
    // parseFloat serves only as the check here. The text itself is then read by strtold, after the
    // regional separator has become a point: "36,9" turns into "36.9".
    if (!vesk::parseFloat(t))
        return std::nullopt;
    QByteArray ascii = t.toLatin1();
    ascii.replace(QByteArray(1, char(vesk::RegionalSettings::current().decimalSeparator.toLatin1())), ".");
    return std::strtold(ascii.constData(), nullptr);
}

// Throws for text that is not a number instead of counting it as 0. The sums therefore pass each
// text through Isnull first, which turns an empty edit into "0".
long double numberOrFail(const QString& text)
{
    if (auto v = longNumber(text))
        return *v;
    throw vesk::ConversionError(u"'%1' is not a valid floating point value"_qs.arg(text));
}

// The general number text: up to 15 significant digits, the regional
// decimal separator, no grouping (36,9; 120; -15).
QString numberText(long double value)
{
    // Answering zero here also catches negative zero, which the format below would print as "-0".
    if (value == 0)
        return u"0"_qs;
    char buffer[64];
    // Fifteen significant digits hide the binary rounding of the sums, so 0.1 times 3 prints as
    // 0.3. The longest such text, with sign, point and exponent, is well under 64 characters.
    std::snprintf(buffer, sizeof buffer, "%.15Lg", value);
    QString s = QString::fromLatin1(buffer);
    // %Lg changes to exponent form below 0.0001 and from 15 integer digits up, so 1e15 gives
    // "1e+15". Such values go through floatToStr instead.
    if (s.contains(u'e'))
        return vesk::floatToStr(double(value));
    return s.replace(u'.', vesk::RegionalSettings::current().decimalSeparator);
}

} // namespace

TfmTRoute::TfmTRoute(QWidget* parent) : FixedForm(parent, QString(), 954, 649)
{
    setObjectName(u"fmTRoute"_qs);
    QFont tahoma(u"Tahoma"_qs);
    tahoma.setPointSize(8);
    setFont(tahoma);

    // Left column: head
    label(this, u"Дата"_qs, 8, 8);
    data = new vesk::ui::DateEdit(this);
    data->setObjectName(u"data"_qs);
    data->setGeometry(100, 8, 110, 21);
    data->setCalendarPopup(true);
    label(this, u"Выезд"_qs, 216, 8, 40);
    viezdGraf = edit(this, u"viezdGraf"_qs, 256, 8, 105);
    label(this, u"Возвр."_qs, 365, 8, 40);
    vozrGraf = edit(this, u"vozrGraf"_qs, 405, 8, 72);
    vozrGraf->setGeometry(405, 8, 105 - 33, 21);
    label(this, u"Транспорт"_qs, 8, 35);
    tVid_ts = lookup(this, u"tVid_ts"_qs, SQL->spTVid_ts_PutList, u"name"_qs, 15, 100, 35, 150);
    ts_lkmbx = lookup(this, u"ts_lkmbx"_qs, SQL->spTs_lkmbx, u"model"_qs, 30, 256, 35, 221);
    tVid_ts->setEnabled(false);
    ts_lkmbx->setEnabled(false);
    label(this, u"Гос. номер"_qs, 8, 62);
    tGosNum = edit(this, u"tGosNum"_qs, 100, 62, 130, true);
    label(this, u"Инв. номер"_qs, 240, 62, 70);
    tNum = edit(this, u"tNum"_qs, 316, 62, 161, true);
    label(this, u"Водитель"_qs, 8, 89);
    tDrivers = lookup(this, u"tDrivers"_qs, SQL->spTDrivers, u"fio"_qs, 30, 100, 89, 210);
    label(this, u"Вод. удост."_qs, 316, 89, 60);
    prava = edit(this, u"prava"_qs, 376, 89, 101, true);
    prava->setMaxLength(150);
    label(this, u"Тип и Вид"_qs, 8, 116);
    tTypeTS = lookup(this, u"tTypeTS"_qs, SQL->spType_transport, u"name"_qs, 30, 100, 116, 185);
    tVid_deyat = lookup(this, u"tVid_deyat"_qs, SQL->spTVid_deyat, u"name"_qs, 30, 292, 116, 185);

    // Fuels
    label(this, u"Топливо 1"_qs, 8, 146);
    tFuel_type = lookup(this, u"tFuel_type"_qs, SQL->spTFuel_type, u"name"_qs, 10, 8, 166, 110);
    tFuel = lookup(this, u"tFuel"_qs, SQL->spTFuel, u"name"_qs, 10, 122, 166, 110);
    label(this, u"Выдано"_qs, 8, 193, 60);
    vidano = edit(this, u"vidano"_qs, 122, 193, 110);
    label(this, u"Ост. при выезде"_qs, 8, 220, 100);
    ost_do = edit(this, u"ost_do"_qs, 122, 220, 110);
    label(this, u"при возвр."_qs, 8, 247, 100);
    ost_posle = edit(this, u"ost_posle"_qs, 122, 247, 110);
    label(this, u"Топливо 2"_qs, 246, 146);
    tFuel_type2 = lookup(this, u"tFuel_type2"_qs, SQL->spTFuel_type2, u"name"_qs, 10, 246, 166, 110);
    tFuel2 = lookup(this, u"tFuel2"_qs, SQL->spTFuel2, u"name"_qs, 10, 360, 166, 117);
    label(this, u"Выдано"_qs, 246, 193, 60);
    vidano2 = edit(this, u"vidano2"_qs, 360, 193, 117);
    label(this, u"Ост. при выезде"_qs, 246, 220, 100);
    ost_do2 = edit(this, u"ost_do2"_qs, 360, 220, 117);
    label(this, u"при возвр."_qs, 246, 247, 100);
    ost_posle2 = edit(this, u"ost_posle2"_qs, 360, 247, 117);

    // Norm, speedometer, mileage, watermark, note
    label(this, u"Норма ГСМ"_qs, 8, 274, 70);
    norma = edit(this, u"norma"_qs, 80, 274, 60, true);
    label(this, u"Спидометр, км до"_qs, 146, 274, 100);
    tSpid_do = edit(this, u"tSpid_do"_qs, 246, 274, 70);
    label(this, u"Спидометр, после"_qs, 322, 274, 90);
    tSpid_posle = edit(this, u"tSpid_posle"_qs, 412, 274, 65);
    label(this, u"Пробег за день"_qs, 8, 301, 90);
    spid = edit(this, u"spid"_qs, 100, 301, 80);
    QFont bold = spid->font();
    bold.setBold(true);
    spid->setFont(bold);
    WaterMark = new QCheckBox(u"Добавить водяной знак (опасный груз)"_qs, this);
    WaterMark->setObjectName(u"WaterMark"_qs);
    WaterMark->setGeometry(190, 301, 287, 21);
    WaterMark->setVisible(false);
    label(this, u"Задание водителю / Место подачи"_qs, 8, 325, 250)->setGeometry(8, 322, 250, 14);
    txt = new QPlainTextEdit(this);
    txt->setObjectName(u"txt"_qs);
    txt->setGeometry(8, 236 + 100, 0, 0);
    txt->setTabChangesFocus(true);
    txt->setPlainText(u"Memo1"_qs);
    BOk = place(new QPushButton(u"Применить"_qs), 290, 339, 92, 25);
    BOk->setObjectName(u"BOk"_qs);
    BCancel = place(new QPushButton(u"Отмена"_qs), 385, 339, 92, 25);
    BCancel->setObjectName(u"BCancel"_qs);
    BOk->setAutoDefault(false);
    BCancel->setAutoDefault(false);
    // The note sits beside the buttons, under its label.
    txt->setGeometry(8, 339, 276, 25);

    // Right column: work of driver and vehicle
    GroupBox4 = new QGroupBox(u"Работа водителя и автомобиля "_qs, this);
    GroupBox4->setObjectName(u"GroupBox4"_qs);
    GroupBox4->setGeometry(482, 8, 465, 75);
    label(GroupBox4, u"Факт. выезд"_qs, 8, 18, 80);
    label(GroupBox4, u"Факт. возвращение"_qs, 8, 45, 110);
    viezdFakt = edit(GroupBox4, u"viezdFakt"_qs, 120, 18, 110);
    vozrFakt = edit(GroupBox4, u"vozrFakt"_qs, 120, 45, 110);
    label(GroupBox4, u"Работа спец. оборуд."_qs, 240, 18, 130);
    special_work = edit(GroupBox4, u"special_work"_qs, 375, 18, 80);
    label(GroupBox4, u"Работа двигателя"_qs, 240, 45, 130);
    dvig = edit(GroupBox4, u"dvig"_qs, 375, 45, 80);

    // Hours of work
    GroupBox1 = new QGroupBox(u"Количество часов работы "_qs, this);
    GroupBox1->setObjectName(u"GroupBox1"_qs);
    GroupBox1->setGeometry(482, 89, 468, 195);
    GroupBox2 = new QGroupBox(u"В том числе в движении "_qs, GroupBox1);
    GroupBox2->setObjectName(u"GroupBox2"_qs);
    GroupBox2->setGeometry(8, 16, 300, 120);
    const auto hourEdit = [](QGroupBox* box, const char* name, const QString& text, int x, int y) {
        label(box, text, x, y, 75);
        return edit(box, QString::fromLatin1(name), x + 78, y, 60);
    };
    Lin = hourEdit(GroupBox2, "Lin", u"на линии"_qs, 6, 16);
    Zak1 = hourEdit(GroupBox2, "Zak1", u"по заказу"_qs, 6, 41);
    Prost = hourEdit(GroupBox2, "Prost", u"в простое"_qs, 6, 66);
    PlanRez = hourEdit(GroupBox2, "PlanRez", u"план. рез."_qs, 6, 91);
    NeplanRez = hourEdit(GroupBox2, "NeplanRez", u"непл. рез."_qs, 150, 16);
    ProstPoZak = hourEdit(GroupBox2, "ProstPoZak", u"пр. по зак"_qs, 150, 41);
    Rem = hourEdit(GroupBox2, "Rem", u"в ремонте"_qs, 150, 66);
    Drug = hourEdit(GroupBox2, "Drug", u"другое"_qs, 150, 91);
    GroupBox3 = new QGroupBox(u"Общий пробег "_qs, GroupBox1);
    GroupBox3->setObjectName(u"GroupBox3"_qs);
    GroupBox3->setGeometry(314, 16, 148, 95);
    Marsh1 = hourEdit(GroupBox3, "Marsh1", u"на маршруте"_qs, 4, 16);
    Marsh2 = hourEdit(GroupBox3, "Marsh2", u"на маршруте"_qs, 4, 41);
    Zak2 = hourEdit(GroupBox3, "Zak2", u"на заказе"_qs, 4, 66);
    for (QLineEdit* e : {Marsh1, Marsh2, Zak2})
        e->setGeometry(82, e->y(), 60, 21);
    const auto lowEdit = [this](const char* name, const QString& text, int x, int y, int lw) {
        label(GroupBox1, text, x, y, lw);
        return edit(GroupBox1, QString::fromLatin1(name), x + lw + 4, y, 60);
    };
    NolProb = lowEdit("NolProb", u"нулевой пробег"_qs, 8, 142, 95);
    Noch = lowEdit("Noch", u"ночные часы"_qs, 8, 167, 95);
    Reys = lowEdit("Reys", u"факт. выполненное кол-во рейсов"_qs, 175, 142, 215);
    Rab = lowEdit("Rab", u"плановое кол-во работ"_qs, 175, 167, 215);

    // Panel1: trailer, tasks 1 to 4, the extra tasks, the total distance
    Panel1 = new QWidget(this);
    Panel1->setObjectName(u"Panel1"_qs);
    Panel1->setGeometry(482, 89, 468, 273);
    const auto task = [this](QWidget* panel, int n, int x, int y) {
        const QString i = QString::number(n);
        label(panel, u"Задание "_qs + i, x, y, 70);
        tMarshrut[n] = lookup(panel, u"tMarshrut"_qs + i, routeList(n), u"name"_qs, 15, x + 72, y, 225);
        label(panel, u"Расстояние"_qs, x + 302, y, 62);
        kmN[n] = edit(panel, u"km"_qs + i, x + 364, y, 52, true);
        kmN[n]->setText(u"0"_qs);
        label(panel, u"Ездок"_qs, x, y + 24, 40);
        ez[n] = edit(panel, u"ez"_qs + i, x + 40, y + 24, 30);
        ez[n]->setText(u"1"_qs);
        label(panel, u"Наим. груза"_qs, x + 74, y + 24, 68);
        gr[n] = lookup(panel, u"gr"_qs + i, cargoList(n), u"name"_qs, 15, x + 142, y + 24, 190);
        label(panel, u"тн"_qs, x + 338, y + 24, 18);
        tn[n] = edit(panel, u"tn"_qs + i, x + 358, y + 24, 58);
    };
    CheckBox1 = new QCheckBox(Panel1);
    CheckBox1->setObjectName(u"CheckBox1"_qs);
    CheckBox1->setGeometry(4, 4, 18, 21);
    Label15 = label(Panel1, u"Прицеп"_qs, 24, 4, 45);
    Label15->setObjectName(u"Label15"_qs);
    tPricep = lookup(Panel1, u"tPricep"_qs, SQL->spTPricep, u"model"_qs, 15, 72, 4, 150);
    label(Panel1, u"Гос. номер"_qs, 226, 4, 60);
    tPricGosNum = edit(Panel1, u"tPricGosNum"_qs, 286, 4, 70, true);
    label(Panel1, u"Инв. номер"_qs, 358, 4, 55);
    tPricNum = edit(Panel1, u"tPricNum"_qs, 412, 4, 52, true);
    for (QWidget* w : std::initializer_list<QWidget*>{Label15, tPricep, tPricGosNum, tPricNum})
        w->setEnabled(false);
    for (int n = 1; n <= 4; ++n)
        task(Panel1, n, 4, 32 + (n - 1) * 54);
    CheckBox20 = new QCheckBox(u"Дополнительные задания"_qs, Panel1);
    CheckBox20->setObjectName(u"CheckBox20"_qs);
    CheckBox20->setGeometry(4, 248, 200, 21);
    label(Panel1, u"Общее расстояние"_qs, 236, 248, 110);
    km = edit(Panel1, u"km"_qs, 350, 248, 114, true);
    km->setFont(bold);

    // Panel2: tasks 5 to 14
    Panel2 = new QWidget(this);
    Panel2->setObjectName(u"Panel2"_qs);
    Panel2->setGeometry(8, 370, 942, 276);
    for (int n = 5; n <= kTasks; ++n)
        task(Panel2, n, n <= 9 ? 4 : 474, 4 + ((n - 5) % 5) * 54);

    // The tab order: head, fuels, speedometer, note, buttons, then the right column and the tasks.
    QList<QWidget*> order = {data,     ts_lkmbx, tFuel_type, tFuel,       tVid_ts,     tGosNum,    prava,
                             tDrivers, tNum,     tTypeTS,    tVid_deyat,  tSpid_do,    tSpid_posle, vidano,
                             ost_do,   ost_posle, txt,       norma,       spid,        WaterMark,  viezdGraf,
                             vozrGraf, viezdFakt, vozrFakt,  tFuel_type2, tFuel2,      vidano2,    ost_do2,
                             ost_posle2, special_work, dvig,   Lin,         Zak1,        Prost,      PlanRez,
                             NeplanRez, ProstPoZak, Rem,     Drug,        Marsh1,      Marsh2,     Zak2,
                             NolProb,  Noch,     Reys,       Rab};
    for (int n = 1; n <= 2; ++n)
        order << tMarshrut[n] << kmN[n] << ez[n] << tn[n];
    order << gr[1] << gr[2] << tPricep << tPricGosNum << tPricNum << CheckBox1;
    for (int n = 3; n <= kTasks; ++n)
        order << tMarshrut[n] << gr[n] << kmN[n] << ez[n] << tn[n];
    order << CheckBox20 << km << BCancel << BOk;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The entry rules: the number filter, Enter in the lookups, the placeholders.
    numberEdits_ = {tSpid_do, tSpid_posle, spid,   norma, vidano, ost_do, ost_posle, vidano2, ost_do2, ost_posle2,
                    special_work, dvig, km};
    for (QLineEdit* e : hours())
        numberEdits_ << e;
    for (int n = 1; n <= kTasks; ++n)
        numberEdits_ << kmN[n] << ez[n] << tn[n];
    for (QLineEdit* e : numberEdits_) {
        e->installEventFilter(this);
        e->setAlignment(Qt::AlignRight);
    }
    for (vesk::ui::LookupList* l : {tVid_ts, ts_lkmbx, tDrivers, tTypeTS, tVid_deyat, tFuel_type, tFuel, tFuel_type2,
                                    tFuel2, tPricep})
        vesk::nextOnEnter(this, {l});
    for (int n = 1; n <= kTasks; ++n) {
        vesk::nextOnEnter(this, {tMarshrut[n]});
        vesk::nextOnEnter(this, {gr[n]});
        vesk::placeholder(ez[n], u"1"_qs);
        vesk::placeholder(tn[n], u"0"_qs);
    }
    for (QLineEdit* e : {vidano, ost_do, ost_posle, vidano2, ost_do2, ost_posle2, tSpid_do, tSpid_posle, spid,
                         special_work, dvig, Lin, Zak1, Prost, PlanRez, NeplanRez, ProstPoZak, Rem, Marsh1, Marsh2,
                         Zak2, NolProb, Noch, Reys, Rab})
        vesk::placeholder(e, u"0"_qs);
    txt->installEventFilter(this);

    connect(data, &vesk::ui::DateEdit::dateCommitted, this, &TfmTRoute::dataChange);
    connect(tFuel_type, &vesk::ui::LookupList::click, this, &TfmTRoute::tFuel_typeClick);
    connect(tFuel_type2, &vesk::ui::LookupList::click, this, &TfmTRoute::tFuel_type2Click);
    connect(tDrivers, &vesk::ui::LookupList::click, this, &TfmTRoute::tDriversClick);
    connect(CheckBox1, &QCheckBox::toggled, this, &TfmTRoute::CheckBox1Click);
    connect(tPricep, &vesk::ui::LookupList::click, this, &TfmTRoute::tPricepClick);
    connect(CheckBox20, &QCheckBox::toggled, this, &TfmTRoute::CheckBox20Click);
    for (int n = 1; n <= kTasks; ++n) {
        connect(tMarshrut[n], &vesk::ui::LookupList::click, this, [this, n] { tMarshrutClick(n); });
        connect(ez[n], &QLineEdit::textChanged, this, &TfmTRoute::Sum_km);
    }
    connect(tSpid_do, &QLineEdit::textChanged, this, &TfmTRoute::Sum_spid);
    connect(tSpid_posle, &QLineEdit::textChanged, this, &TfmTRoute::Sum_spid);
    connect(BOk, &QPushButton::clicked, this, &TfmTRoute::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &TfmTRoute::BCancelClick);
    fitTexts();
}

void TfmTRoute::fitTexts()
{
    // The times hold a date and a time; the lists are measured by their entries.
    const QString time = vesk::formatDateTime(kDateTimePattern, QDateTime(QDate(2000, 12, 28), QTime(18, 0)));
    vesk::forms::fitToFont(this, {{viezdGraf, time}, {vozrGraf, time}, {viezdFakt, time}, {vozrFakt, time}});
}

// The left column ends where the right one begins.
int TfmTRoute::narrowWidth() const { return GroupBox4->x() - 1 + kFrameWidth; }

// The right column's frames and the tasks' panel that the layout shows, with
// the margin right of them.
int TfmTRoute::wideWidth() const
{
    int right = 0;
    for (const QWidget* w : std::initializer_list<const QWidget*>{GroupBox4, GroupBox1, Panel1, Panel2})
        if (!w->isHidden())
            right = std::max(right, w->x() + w->width());
    return right + 4 + kFrameWidth;
}

// The order is fixed and differs from the tab order: Noch comes before NolProb and Rab before
// Reys. The size is part of the return type, so an added edit needs the 15 raised, while a removed
// one without a smaller size would leave a null pointer at the end.
std::array<QLineEdit*, 15> TfmTRoute::hours() const
{
    return {Lin, Zak1, Prost, PlanRez, NeplanRez, ProstPoZak, Rem, Drug, Marsh1, Marsh2, Zak2, Noch, NolProb, Rab, Reys};
}

// Every task has a stored procedure of its own, because a lookup's choice is read from the current
// row of its list; with a shared one, a choice in one task would move the row of another. The task
// must be 1 to 14 and is not checked: task 5 takes lists[4], which is spTMarshrut5.
vesk::StoredProc& TfmTRoute::routeList(int task)
{
    vesk::StoredProc* lists[] = {&SQL->spTMarshrut1,  &SQL->spTMarshrut2,  &SQL->spTMarshrut3,  &SQL->spTMarshrut4,
                                 &SQL->spTMarshrut5,  &SQL->spTMarshrut6,  &SQL->spTMarshrut7,  &SQL->spTMarshrut8,
                                 &SQL->spTMarshrut9,  &SQL->spTMarshrut10, &SQL->spTMarshrut11, &SQL->spTMarshrut12,
                                 &SQL->spTMarshrut13, &SQL->spTMarshrut14};
    return *lists[task - 1];
}

// Takes a task number from 1 to 14, like routeList. The first procedure has no number in its name,
// so task 1 is spTGruz and task 2 is spTGruz2.
vesk::StoredProc& TfmTRoute::cargoList(int task)
{
    vesk::StoredProc* lists[] = {&SQL->spTGruz,   &SQL->spTGruz2,  &SQL->spTGruz3,  &SQL->spTGruz4,  &SQL->spTGruz5,
                                 &SQL->spTGruz6,  &SQL->spTGruz7,  &SQL->spTGruz8,  &SQL->spTGruz9,  &SQL->spTGruz10,
                                 &SQL->spTGruz11, &SQL->spTGruz12, &SQL->spTGruz13, &SQL->spTGruz14};
    return *lists[task - 1];
}

// Gives the size in the same outer measure that resizeForm takes, so a width read here can be
// passed back unchanged.
QSize TfmTRoute::layoutSize() const { return size() + QSize(kFrameWidth, kFrameHeight); }

// Takes outer sizes and removes the frame before fixing the client area: 487 by 397 becomes 481 by
// 369. Each call also centres the window on the primary screen again, so a window the user has
// moved goes back to the middle.
void TfmTRoute::resizeForm(int outerWidth, int outerHeight)
{
    setFixedSize(outerWidth - kFrameWidth, outerHeight - kFrameHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TfmTRoute::Set_Layout(bool extraTasks)
{
    const QVariant kind = tVid_ts->keyValue();
    if (kind.isNull())
        return;
    fitTexts(); // the lists and values are in: measure them
    switch (kind.toInt()) {
    case 1:
        GroupBox4->hide();
        Panel1->hide();
        Panel2->hide();
        GroupBox1->hide();
        WaterMark->hide();
        resizeForm(narrowWidth(), 397);
        break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 7:
        GroupBox4->show();
        Panel1->show();
        GroupBox1->hide();
        WaterMark->show();
        if (CheckBox20->isChecked() == extraTasks)
            CheckBox20Click();
        else
            CheckBox20->setChecked(extraTasks); // its click sets the height
        resizeForm(wideWidth(), extraTasks ? 677 : 397);
        break;
    case 6:
    case 9:
        GroupBox4->show();
        Panel1->hide();
        Panel2->hide();
        GroupBox1->show();
        WaterMark->hide();
        resizeForm(wideWidth(), 397);
        break;
    default:
        break;
    }
}

void TfmTRoute::CheckBox20Click()
{
    // The extra tasks lie under the card's short height: shown with it only.
    Panel2->setVisible(CheckBox20->isChecked() && !Panel1->isHidden());
    resizeForm(Panel1->isHidden() ? layoutSize().width() : wideWidth(), CheckBox20->isChecked() ? 677 : 397);
}

// Can run more than once for a single closing, since Cancel calls it and then reaches done()
// through reject(). Whatever is added here must stand being repeated.
void TfmTRoute::Exit_Form()
{
    SQL->spTPricep.close();
    for (QWidget* w : std::initializer_list<QWidget*>{Label15, tPricep, tPricGosNum, tPricNum})
        w->setEnabled(false);
}

void TfmTRoute::BCancelClick()
{
    Exit_Form();
    reject();
}

// Accepting and rejecting both end here, so the trailer list is closed after OK too. BOkClick
// calls apply before accept(), which means apply still finds that list open.
void TfmTRoute::done(int result)
{
    Exit_Form();
    FixedForm::done(result);
}

void TfmTRoute::closeEvent(QCloseEvent* event)
{
    Exit_Form();
    FixedForm::closeEvent(event);
}

// Both an empty text and the literal word NULL count as zero. Other text is returned unchanged,
// spaces included.
QString TfmTRoute::Isnull(const QString& text)
{
    if (text.isEmpty() || text == u"NULL")
        return u"0"_qs;
    return text;
}

// Adds distance times count over all 14 tasks, whether or not the extra ones are in view.
// Distances of 12,5 and 30 with counts of 2 and 1 give 25 + 30 = 55. An emptied count is taken as
// 0, so its task drops out of the total.
void TfmTRoute::Sum_km()
{
    long double total = numberOrFail(Isnull(kmN[1]->text())) * numberOrFail(Isnull(ez[1]->text()));
    for (int n = 2; n <= kTasks; ++n)
        total = numberOrFail(Isnull(kmN[n]->text())) * numberOrFail(Isnull(ez[n]->text())) + total;
    km->setText(numberText(total));
}

void TfmTRoute::Sum_spid()
{
    // A closing reading of 0 gives a mileage of 0. Subtracting would show -1500 for an opening
    // reading of 1500.
    if (tSpid_posle->text() == u"0") {
        spid->setText(u"0"_qs);
        return;
    }
    const long double after = numberOrFail(Isnull(tSpid_posle->text()));
    const long double before = numberOrFail(Isnull(tSpid_do->text()));
    // Readings of 1500 and 1620 give 120. The mileage edit can also be typed into, but the next
    // change of either reading overwrites it.
    spid->setText(numberText(after - before));
}

// The distance comes from the current row of this task's own list. A route without one clears the
// edit, which Sum_km then counts as 0.
void TfmTRoute::tMarshrutClick(int task)
{
    const QVariant distance = vesk::forms::currentValue(routeList(task), u"km");
    kmN[task]->setText(distance.isNull() ? QString() : vesk::floatToStr(distance.toDouble()));
    Sum_km();
}

// Text that cannot be read gives an invalid QDateTime, not an error; refusal() tests for it with
// isValid().
QDateTime TfmTRoute::dateTimeOf(const QLineEdit* edit)
{
    return vesk::parseDateTime(edit->text().trimmed()).value_or(QDateTime());
}

// An invalid value empties the edit, so a missing time does not show up as some default date.
void TfmTRoute::setDateTime(QLineEdit* edit, const QDateTime& value)
{
    edit->setText(value.isValid() ? vesk::formatDateTime(kDateTimePattern, value) : QString());
}

// Looks the norm up by vehicle, first fuel and card date, so these must be set before the call. A
// null result empties the edit and unlocks it, and refusal() then insists on a typed norm.
void TfmTRoute::readNorm()
{
    vesk::forms::reopen(SQL->spTGet_norma_gsm,
                        {{u"@code_ts", ts_lkmbx->keyValue()},
                         {u"@code_fuel", tFuel->keyValue()},
                         {u"@data", vesk::formatDateTime(u"dd/mm/yyyy", data->date())}});
    const QVariant value = vesk::forms::currentValue(SQL->spTGet_norma_gsm, u"value");
    norma->setText(value.isNull() ? QString() : vesk::floatToStr(value.toDouble()));
    // Without a stored norm the operator types it.
    norma->setReadOnly(!value.isNull());
}

// A new date overwrites all four times with 08:00 and 18:00 of that day, including times typed by
// hand. A return after midnight therefore has to be entered after the date. The norm is read again
// because it depends on the date.
void TfmTRoute::dataChange()
{
    const QDate day = data->date();
    setDateTime(viezdGraf, QDateTime(day, QTime(8, 0)));
    setDateTime(viezdFakt, QDateTime(day, QTime(8, 0)));
    setDateTime(vozrGraf, QDateTime(day, QTime(18, 0)));
    setDateTime(vozrFakt, QDateTime(day, QTime(18, 0)));
    readNorm();
}

void TfmTRoute::tFuel_typeClick()
{
    vesk::forms::reopen(SQL->spTFuel, {{u"@type", tFuel_type->keyValue()}});
    // The old fuel belongs to the list of the former type, so the first row of the new list is
    // chosen in its place.
    tFuel->setKeyValue(vesk::forms::firstValue(SQL->spTFuel));
}

void TfmTRoute::tFuel_type2Click()
{
    const QVariant type = tFuel_type2->keyValue();
    // Type 0 stands for no second fuel: its list is closed and the lookup disabled. Null is tested
    // first because a null QVariant also gives 0 from toInt(), and an unset type must not pass for
    // that choice.
    if (!type.isNull() && type.toInt() == 0) {
        SQL->spTFuel2.close();
        tFuel2->setEnabled(false);
        return;
    }
    vesk::forms::reopen(SQL->spTFuel2, {{u"@type", type}});
    tFuel2->setEnabled(true);
    tFuel2->setKeyValue(vesk::forms::firstValue(SQL->spTFuel2));
}

void TfmTRoute::tDriversClick() { prava->setText(vesk::forms::currentValue(SQL->spTDrivers, u"prava").toString()); }

void TfmTRoute::CheckBox1Click()
{
    if (CheckBox1->isChecked()) {
        Label15->setEnabled(true);
        // The card's own branch decides which trailers are listed; the branch of the main window
        // is used only when the card has none.
        vesk::forms::reopen(SQL->spTPricep, {{u"@org", branch.isNull() ? vesk::forms::mainFrame().branchKey() : branch}});
        for (QWidget* w : std::initializer_list<QWidget*>{tPricep, tPricGosNum, tPricNum})
            w->setEnabled(true);
        tPricep->setKeyValue(vesk::forms::firstValue(SQL->spTPricep));
        // Fills in the two numbers for the trailer that was just preselected, without waiting for
        // the user to click one.
        tPricepClick();
    } else {
        SQL->spTPricep.close();
        for (QWidget* w : std::initializer_list<QWidget*>{Label15, tPricep, tPricGosNum, tPricNum})
            w->setEnabled(false);
    }
}

void TfmTRoute::tPricepClick()
{
    tPricGosNum->setText(vesk::forms::currentValue(SQL->spTPricep, u"gos_num").toString());
    tPricNum->setText(vesk::forms::currentValue(SQL->spTPricep, u"inv_num").toString());
}

// Returns the text of the first problem found, or nullopt when the card may be sent, and changes
// nothing itself. The order of the checks is the order in which the user meets the messages.
// Second-fuel and number checks pass over controls listed in unsent_.
std::optional<QString> TfmTRoute::refusal() const
{
    if (!ts_lkmbx->hasChoice())
        return u"Не выбран транспорт."_qs;
    if (!tDrivers->hasChoice())
        return u"Не выбран водитель."_qs;
    if (!tFuel_type->hasChoice() || !tFuel->hasChoice())
        return u"Не выбрано топливо."_qs;
    const QVariant type2 = tFuel_type2->keyValue();
    // The type of the second fuel has to be chosen even when there is none, which is type 0. The
    // fuel itself is asked for only with another type.
    if (!unsent_.contains(tFuel_type2) && (type2.isNull() || (type2.toInt() != 0 && !tFuel2->hasChoice())))
        return u"Не выбрано топливо 2."_qs;
    if (CheckBox1->isChecked() && !tPricep->hasChoice())
        return u"Не выбран прицеп."_qs;
    const std::pair<QLineEdit*, QString> times[] = {{viezdGraf, u"Выезд"_qs},
                                                    {vozrGraf, u"Возвр."_qs},
                                                    {viezdFakt, u"Факт. выезд"_qs},
                                                    {vozrFakt, u"Факт. возвращение"_qs}};
    QDateTime at[4]; // each time read once: a local date-time costs a look-up of the time zone
    for (int i = 0; i < 4; ++i) {
        at[i] = dateTimeOf(times[i].first);
        if (!at[i].isValid())
            return u"Поле «%1»: «%2» не является датой и временем (дд.мм.гггг чч:мм)."_qs.arg(times[i].second,
                                                                                        times[i].first->text());
    }
    // Only an earlier return is refused; a return at the very minute of departure passes. Indexes
    // 0 and 1 are the scheduled pair, 2 and 3 the actual one.
    if (at[1] < at[0])
        return u"Возвращение по графику раньше выезда."_qs;
    if (at[3] < at[2])
        return u"Фактическое возвращение раньше фактического выезда."_qs;
    // The key filter sees only single key presses, so text that arrives in another way, such as a
    // paste from the context menu, is checked here.
    for (QLineEdit* e : numberEdits_) {
        if (unsent_.contains(e))
            continue;
        const QString t = e->text().trimmed();
        // An empty edit is 0 on the server; the norm must be given.
        if (t.isEmpty() && e != norma)
            continue;
        QString name = e->objectName();
        if (e == norma && t.isEmpty())
            return u"Не указана норма ГСМ."_qs;
        const auto v = vesk::parseFloat(t);
        if (!v)
            return u"Поле «%1»: «%2» не является числом."_qs.arg(name, e->text());
        // Counts the digits before the separator without the sign: "-1234,5" gives "1234", which
        // is 4. A text without a separator is counted whole, so ten digits are refused.
        const QString integer = t.section(vesk::RegionalSettings::current().decimalSeparator, 0, 0).remove(u'-');
        if (integer.size() > kIntegerDigits)
            return u"Поле «%1»: не больше %2 цифр до запятой."_qs.arg(name).arg(kIntegerDigits);
    }
    return std::nullopt;
}

// Disables the controls that are not to be sent and remembers how each one was, matched by index
// in the two lists. The former set is restored first; otherwise a control in both sets would be
// recorded as disabled and never come back. An empty list just releases the former set.
void TfmTRoute::setUnsent(const QList<QWidget*>& controls)
{
    for (qsizetype i = 0; i < unsent_.size(); ++i)
        unsent_[i]->setEnabled(unsentWasEnabled_[i]);
    unsent_ = controls;
    unsentWasEnabled_.clear();
    for (QWidget* w : unsent_) {
        unsentWasEnabled_ << w->isEnabled();
        w->setEnabled(false);
    }
}

void TfmTRoute::BOkClick()
{
    if (const auto why = refusal()) {
        vesk::ui::showMessage(*why, this);
        return;
    }
    // Without a callback the card closes at once. If apply returns false, the dialog stays open
    // with its entries.
    if (!apply || apply())
        accept();
}

bool TfmTRoute::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txt) {
        // The word "Отсутствует" stands for an empty note. It is removed when the user enters the
        // field and put back on leaving if nothing was written.
        if (event->type() == QEvent::FocusIn && txt->toPlainText() == u"Отсутствует")
            txt->clear();
        else if (event->type() == QEvent::FocusOut) {
            QString t = txt->toPlainText();
            // A note of nothing but spaces, line breaks or control characters counts as blank. An
            // empty text does too, since the loop then never runs.
            bool blank = true;
            for (QChar ch : t)
                blank = blank && (ch.isSpace() || ch.unicode() < 32);
            if (blank)
                txt->setPlainText(u"Отсутствует"_qs);
        }
        // The note is only watched: returning false lets the focus event go on to the control,
        // which needs it for its cursor.
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* e = qobject_cast<QLineEdit*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys that produce no text, such as the arrows, and the listed editing keys skip the
        // number check, so moving, deleting and leaving the field go on working.
        if (e && !key->text().isEmpty() && key->key() != Qt::Key_Backspace && key->key() != Qt::Key_Delete
            && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter && key->key() != Qt::Key_Tab
            && key->key() != Qt::Key_Backtab && key->key() != Qt::Key_Escape) {
            // The check gets the text as it was before the key. A null answer means the character
            // is refused, and returning true swallows the key before the edit sees it.
            if (vesk::numKeyPress(e->text(), key->text().at(0), vesk::SignRule::None, 3).isNull())
                return true;
        }
    }
    return FixedForm::eventFilter(watched, event);
}
