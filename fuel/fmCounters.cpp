// "Показания счетчиков газовых котельных", the batch gas-meter form, a
// member of the staging-table pattern (forms/Staging.h) built as the batch
// consumption is (fmExpense.cpp), and its list of readings over a period,
// built as the reference lists are (fmObjects.cpp) around the reading card.

#include "fuel/fmCounters.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "format/Clock.h"
#include "forms/FormHelpers.h"
#include "forms/MainFrame.h"
#include "forms/RoleSwitches.h"
#include "format/NumberFormat.h"
#include "format/DateTimeFormat.h"
#include "fuel/EntryCards.h"
#include "fuel/FuelReports.h"
#include "fuel/ReferenceTexts.h"
#include "fuel/fmCounter.h"
#include "grid/DataGrid.h"
#include "ui/DateEdit.h"
#include "ui/Dialogs.h"
#include "ui/EntryControls.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

TfmCounters* fmCounters = nullptr;

using vesk::forms::currentValue;
using vesk::forms::mainFrame;
using vesk::forms::reopen;
using vesk::forms::vremCounter;

namespace {

constexpr int kRowHeight = 21;

QLabel* header(const char* name, const QString& text, QWidget* parent, int x, int width)
{
    auto* p = new QLabel(text, parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setGeometry(x, 0, width, kRowHeight);
    p->setFrameStyle(QFrame::Panel | QFrame::Raised);
    p->setAlignment(Qt::AlignCenter);
    QFont f(u"Tahoma"_qs);
    f.setPointSize(8);
    f.setBold(true);
    p->setFont(f);
    return p;
}

} // namespace

TfmCounters::TfmCounters(QWidget* parent) : GuardedHandlers(parent)
{
    setObjectName(u"fmCounters"_qs);
    setWindowTitle(u"Показания счетчиков газовых котельных"_qs);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    QFont f(u"Tahoma"_qs);
    f.setPointSize(8);
    setFont(f);
    resize(882, 602);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    P_Data = new QWidget(this);
    P_Data->setObjectName(u"P_Data"_qs);
    P_Data->setFixedHeight(27);
    Label4 = new QLabel(u"Дата"_qs, P_Data);
    Label4->setGeometry(8, 6, 40, 16);
    QFont bold = Label4->font();
    bold.setBold(true);
    data = new vesk::ui::LookupList(P_Data);
    data->setObjectName(u"data"_qs);
    data->setGeometry(52, 2, 160, 23);
    data->setDropDownCount(31);
    data->setFont(bold);
    data->setListSource(&SQL->source(SQL->spDay), u"code"_qs, u"name"_qs);
    layout->addWidget(P_Data);

    P_Box = new QWidget(this);
    P_Box->setObjectName(u"P_Box"_qs);
    auto* boxLayout = new QVBoxLayout(P_Box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->setSpacing(0);
    P_Panels = new QWidget(P_Box);
    P_Panels->setObjectName(u"P_Panels"_qs);
    P_Panels->setFixedHeight(kRowHeight);
    Panel1 = header("Panel1", u"Нас. пункт"_qs, P_Panels, 0, 150);
    Panel4 = header("Panel4", u"Наименование"_qs, P_Panels, 150, 200);
    Panel5 = header("Panel5", u"Вид топлива"_qs, P_Panels, 350, 100);
    Panel6 = header("Panel6", u"Показание"_qs, P_Panels, 450, 100);
    Panel7 = header("Panel7", u"Температура"_qs, P_Panels, 550, 100);
    Panel8 = header("Panel8", u"Давление"_qs, P_Panels, 650, 100);
    Panel9 = header("Panel9", u"Пред. показание"_qs, P_Panels, 750, 110);
    boxLayout->addWidget(P_Panels);
    using vesk::forms::BatchColumn;
    box = new vesk::forms::BatchRowView(
        {BatchColumn::text(0, 150), BatchColumn::text(150, 200), BatchColumn::text(350, 100),
         BatchColumn::value(450, 100, u"mes"_qs), BatchColumn::value(550, 100, u"temp"_qs),
         BatchColumn::value(650, 100, u"pres"_qs), BatchColumn::text(750, 110, Qt::AlignRight | Qt::AlignVCenter)},
        kRowHeight, P_Box);
    box->setObjectName(u"box"_qs);
    box->setFrameShape(QFrame::NoFrame);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->prepareEdit = [this](QLineEdit* edit, int column) {
        edit->setLayoutDirection(Qt::LeftToRight);
        edit->setReadOnly(viewer_); // a viewer changes nothing
        // The write-back filter goes first, so the placeholder's own exit
        // (installed after it, run before it) has put "0" in an empty edit.
        edit->installEventFilter(this);
        // A reading is typed with three decimals, but one entered in the
        // reading card may hold eight: it is shown, and written back, whole.
        vesk::numberEdit(edit, vesk::SignRule::Leading, 3, column == kValue ? 8 : 3);
        if (!viewer_)
            vesk::placeholder(edit, u"0"_qs, vesk::PlaceholderKind::Batch);
    };
    boxLayout->addWidget(box, 1);

    // The totals row is part of the form but never shown.
    P_Summa = new QWidget(P_Box);
    P_Summa->setObjectName(u"P_Summa"_qs);
    P_Summa->setFixedHeight(23);
    Panel2 = new QLabel(u"Итого: "_qs, P_Summa);
    Panel2->setObjectName(u"Panel2"_qs);
    Panel2->setGeometry(0, 0, 450, 23);
    summa = new QLineEdit(u"0"_qs, P_Summa);
    temper = new QLineEdit(u"0"_qs, P_Summa);
    pressur = new QLineEdit(u"0"_qs, P_Summa);
    int x = 450;
    for (auto [edit, name] : {std::pair{summa, "summa"}, {temper, "temper"}, {pressur, "pressur"}}) {
        edit->setObjectName(QString::fromLatin1(name));
        edit->setGeometry(x, 0, 100, 23);
        edit->setReadOnly(true);
        edit->setEnabled(false);
        edit->setVisible(false);
        vesk::numberEdit(edit, vesk::SignRule::Leading, 3);
        vesk::placeholder(edit, u"0"_qs, vesk::PlaceholderKind::Batch);
        x += 100;
    }
    P_Summa->setVisible(false);
    boxLayout->addWidget(P_Summa);
    layout->addWidget(P_Box, 1);

    P_Bot = new QWidget(this);
    P_Bot->setObjectName(u"P_Bot"_qs);
    P_Bot->setFixedHeight(30);
    auto* bottom = new QHBoxLayout(P_Bot);
    bottom->setContentsMargins(8, 2, 8, 2);
    BOk = new QPushButton(u"Применить"_qs, P_Bot);
    BOk->setObjectName(u"BOk"_qs);
    BCancel = new QPushButton(u"Отмена"_qs, P_Bot);
    BCancel->setObjectName(u"BCancel"_qs);
    for (QPushButton* b : {BOk, BCancel})
        b->setAutoDefault(false);
    bottom->addWidget(BOk);
    bottom->addStretch(1);
    bottom->addWidget(BCancel);
    layout->addWidget(P_Bot);

    // The list of readings over a period: hidden, so the batch layout above
    // has the form to itself; showList() swaps the two.
    Panel3 = new QWidget(this);
    Panel3->setObjectName(u"Panel3"_qs);
    Panel3->setVisible(false);
    layout->addWidget(Panel3, 1);
    buildList();

    // Across a row, then down: reading, temperature, pressure, next row's
    // reading (the box's own), between the day and "Применить".
    setTabOrder(data, box);
    setTabOrder(box, BOk);
    setTabOrder(BOk, BCancel);
    connect(data, &vesk::ui::LookupList::click, this, &TfmCounters::dataClick);
    connect(BOk, &QPushButton::clicked, this, &TfmCounters::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &TfmCounters::BCancelClick);
}

// ---- The opener --------------------------------------------------------------------

void TfmCounters::Fuel_4Click()
{
    if (!mainFrame().CheckOrg())
        return;
    reopen(SQL->spDay, {{u"@vid", u"c"_qs}});
    data->setKeyValue(vesk::forms::firstValue(SQL->spDay));
    if (!vesk::forms::refused(openDay()))
        vesk::ui::showModal(*this);
    else
        vesk::ui::showMessage(u"Нет котельных с видом топлива Природный газ."_qs, mainFrame().frameWidget());
    SQL->spDay.close();
}

int TfmCounters::openDay()
{
    viewer_ = vesk::forms::isViewer(OperatorContext.RoleCode);
    if (viewer_) {
        // The server stages no rows for a viewer: his are read as the open
        // would stage them, and there are none without a gas boiler house.
        openRows();
        const bool none = SQL->spVrem_counter.isEmpty() || vesk::forms::refused(SQL->spVrem_counter.returnValue());
        SQL->spVrem_counter.close();
        return none ? -1 : 0;
    }
    return vesk::forms::execWrite(SQL->spOpen_counter, {{u"@org", mainFrame().branchKey()},
                                                        {u"@data", data->keyValue()},
                                                        {u"@user", OperatorContext.UserCode}});
}

void TfmCounters::openRows()
{
    if (viewer_) // the rows the open would stage, computed on the server without staging them
        reopen(SQL->spVrem_counter, {{u"@user", OperatorContext.UserCode},
                                     {u"@org", mainFrame().branchKey()},
                                     {u"@data", data->keyValue()}});
    else
        reopen(SQL->spVrem_counter, {{u"@user", OperatorContext.UserCode}});
}

void TfmCounters::showEvent(QShowEvent* event)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
    FormShow();
}

void TfmCounters::FormShow()
{
    if (listShown_) {
        // Each column widens to show its title, and the day, whole in the fonts the grid has once shown.
        const vesk::FieldWidths least = DBGrid1->fitWidths({u"data"_qs});
        vesk::FieldWidths widths;
        for (int c = 0; c < DBGrid1->columnCount(); ++c) {
            const vesk::GridColumn& column = DBGrid1->column(c);
            widths.emplace_back(column.field, vesk::atLeast(least, column.field, column.width));
        }
        DBGrid1->setFieldWidths(widths);
        DBGrid1->setFocus();
        return;
    }
    data->setFocus();
    RefPanels();
}

// ---- Building and destroying the rows -------------------------------------------------

void TfmCounters::RefPanels()
{
    FreePanels(); // every edit goes: the next ones are prepared for this operator
    viewer_ = vesk::forms::isViewer(OperatorContext.RoleCode);
    vesk::StoredProc& list = SQL->spVrem_counter;
    openRows();
    const int indx = list.fieldIndex(u"indx"), city = list.fieldIndex(u"city"), name = list.fieldIndex(u"name"),
              fuel = list.fieldIndex(u"fuel"), value = list.fieldIndex(u"value"), t = list.fieldIndex(u"t"),
              pressure = list.fieldIndex(u"pressure"), balance = list.fieldIndex(u"balance");
    std::vector<vesk::forms::BatchLine> lines;
    lines.reserve(size_t(list.recordCount()));
    for (int r = 0; r < list.recordCount(); ++r) {
        auto number = [&](int field) { return vesk::floatToStr(list.value(r, field).toDouble()); };
        const QVariant previous = list.value(r, balance); // none before the first reading
        lines.push_back({list.value(r, indx).toInt(),
                         {list.value(r, city).toString(), list.value(r, name).toString(),
                          list.value(r, fuel).toString(), number(value), number(t), number(pressure),
                          previous.isNull() ? QString() : number(balance)}});
    }
    box->setLines(std::move(lines));
    list.close();
}

void TfmCounters::FreePanels()
{
    // An edit that has the focus is left first, as the operator leaves it:
    // its value is written back before its row goes.
    if (QWidget* focused = QApplication::focusWidget(); focused && box->isAncestorOf(focused)) {
        focused->clearFocus();
        data->setFocus();
    }
    box->clear(); // every row control, whatever the server lists now
}

// ---- The day -------------------------------------------------------------------------

void TfmCounters::dataClick()
{
    FreePanels();
    if (vesk::forms::refused(openDay())) {
        // The staging rows still hold the former day: no rows are shown for this one.
        vesk::ui::showMessage(u"Сервер не открыл показания счетчиков за этот день: строки не подготовлены."_qs, this);
        return;
    }
    RefPanels();
}

// ---- Leaving a row edit ---------------------------------------------------------------

bool TfmCounters::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut)
        if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && box->isAncestorOf(edit))
            summaExit(edit);
    return QDialog::eventFilter(watched, event);
}

void TfmCounters::summaExit(QLineEdit* edit)
{
    if (edit->isReadOnly())
        return;
    // The placeholder put "0" into an edit left empty or holding "-"; a lone
    // comma is no number either, and is written back as 0.
    fuelentry::zeroIfNoNumber(edit);
    vesk::forms::VremUpdate(vremCounter(), edit);
}

// ---- Commit and close -----------------------------------------------------------------------

void TfmCounters::BOkClick()
{
    // The value being typed is written back before the day is committed.
    if (QWidget* focused = QApplication::focusWidget(); focused && box->isAncestorOf(focused)) {
        focused->clearFocus();
        BOk->setFocus();
    }
    const int rv = vesk::forms::execWrite(SQL->spSave_counter,
                                          {{u"@data", data->keyValue()}, {u"@user", OperatorContext.UserCode}});
    if (vesk::forms::refused(rv)) {
        vesk::ui::showMessage(u"Сервер не принял показания счетчиков за этот день: данные не сохранены."_qs, this);
        return;
    }
    mainFrame().RefConsumption();
    accept();
}

void TfmCounters::BCancelClick() { reject(); }

void TfmCounters::FormClose() { FreePanels(); }

void TfmCounters::done(int result)
{
    FormClose();
    QDialog::done(result);
}

// ---- The list of readings (Panel3) ------------------------------------------------------

void TfmCounters::buildList()
{
    auto* layout = new QVBoxLayout(Panel3);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    P1 = new QWidget(Panel3);
    P1->setObjectName(u"P1"_qs);
    P1->setFixedHeight(33);
    QFont bold(u"MS Sans Serif"_qs);
    bold.setPointSize(8);
    bold.setBold(true);
    QFont large(u"MS Sans Serif"_qs);
    large.setPointSize(12);
    Label1 = new QLabel(u"Филиал"_qs, P1);
    Label1->setFont(bold);
    Label1->setGeometry(8, 8, 50, 17);
    org = new vesk::ui::LookupList(P1);
    org->setObjectName(u"org"_qs);
    org->setGeometry(60, 5, 300, 23);
    org->setDropDownCount(30);
    org->setListSource(&SQL->source(SQL->SpOrg), u"code"_qs, u"full_name"_qs);
    Label3 = new QLabel(u" период с "_qs, P1);
    Label3->setFont(large);
    Label3->setGeometry(366, 6, 86, 21);
    data_s = new vesk::ui::DateEdit(P1);
    data_s->setObjectName(u"data_s"_qs);
    data_s->setDisplayFormat(u"dd.MM.yyyy"_qs);
    data_s->setGeometry(454, 5, 110, 23);
    Label2 = new QLabel(u" по "_qs, P1);
    Label2->setFont(large);
    Label2->setGeometry(566, 6, 32, 21);
    data_po = new vesk::ui::DateEdit(P1);
    data_po->setObjectName(u"data_po"_qs);
    data_po->setDisplayFormat(u"dd.MM.yyyy"_qs);
    data_po->setGeometry(600, 5, 110, 23);
    BPrint = new QPushButton(u"Печать"_qs, P1);
    BPrint->setObjectName(u"BPrint"_qs);
    QFont print = large;
    print.setBold(true);
    BPrint->setFont(print);
    BPrint->setGeometry(724, 3, 100, 27);
    layout->addWidget(P1);

    DBGrid1 = new vesk::DataGrid(Panel3);
    DBGrid1->setObjectName(u"DBGrid1"_qs);
    DBGrid1->setOptions(vesk::DataGrid::defaultOptions | vesk::GridOption::RowSelect
                        | vesk::GridOption::AlwaysShowSelection | vesk::GridOption::TitleSort
                        | vesk::GridOption::MoveColumns | vesk::GridOption::SearchPanel
                        | vesk::GridOption::FilterRow);
    QFont title(u"Tahoma"_qs);
    title.setPointSize(8);
    title.setBold(true);
    DBGrid1->setTitleFont(title);
    DBGrid1->setTitleColor(QColor(128, 0, 0));
    DBGrid1->setColumns({
        {.field = u"region"_qs, .title = u"Регион"_qs, .width = 120},
        {.field = u"city"_qs, .title = u"Нас. пункт"_qs, .width = 120},
        {.field = u"name"_qs, .title = u"Наименование"_qs, .width = 230},
        {.field = u"data"_qs, .title = u"Дата"_qs, .width = 65},
        {.field = u"value"_qs, .title = u"Показание"_qs, .width = 90},
        {.field = u"t"_qs, .title = u"Темп."_qs, .width = 65},
        {.field = u"pressure"_qs, .title = u"Давление"_qs, .width = 85},
        {.field = u"ed"_qs, .title = u"Ед. изм."_qs, .width = 65},
    });
    DBGrid1->setDataSource(&SQL->source(SQL->spCounters_list));
    layout->addWidget(DBGrid1, 1);

    P2 = new QWidget(Panel3);
    P2->setObjectName(u"P2"_qs);
    P2->setFixedHeight(37);
    auto* bottom = new QHBoxLayout(P2);
    bottom->setContentsMargins(8, 4, 8, 4);
    BitBtn1 = new QPushButton(u"Добавить"_qs, P2);
    BitBtn1->setObjectName(u"BitBtn1"_qs);
    BitBtn2 = new QPushButton(u"Редактировать"_qs, P2);
    BitBtn2->setObjectName(u"BitBtn2"_qs);
    BitBtn3 = new QPushButton(u"Удалить"_qs, P2);
    BitBtn3->setObjectName(u"BitBtn3"_qs);
    LEhowLabel = new QLabel(u"Кол-во: "_qs, P2);
    LEhowLabel->setObjectName(u"LEhowLabel"_qs);
    LEhowLabel->setFont(bold);
    LEhow = new QLineEdit(P2);
    LEhow->setObjectName(u"LEhow"_qs);
    LEhow->setReadOnly(true);
    LEhow->setFont(bold);
    LEhow->setFixedWidth(60);
    LEhowLabel->setBuddy(LEhow);
    BExit = new QPushButton(u"Закрыть"_qs, P2);
    BExit->setObjectName(u"BExit"_qs);
    for (QPushButton* b : {BPrint, BitBtn1, BitBtn2, BitBtn3, BExit})
        b->setAutoDefault(false);
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3})
        bottom->addWidget(b);
    bottom->addSpacing(16);
    bottom->addWidget(LEhowLabel);
    bottom->addWidget(LEhow);
    bottom->addStretch(1);
    bottom->addWidget(BExit);
    layout->addWidget(P2);

    connect(org, &vesk::ui::LookupList::click, this, &TfmCounters::orgClick);
    connect(data_s, &vesk::ui::DateEdit::dateCommitted, this, &TfmCounters::data_sChange);
    connect(data_po, &vesk::ui::DateEdit::dateCommitted, this, &TfmCounters::data_poChange);
    connect(BPrint, &QPushButton::clicked, this, &TfmCounters::BPrintClick);
    connect(DBGrid1, &vesk::DataGrid::doubleClicked, this, &TfmCounters::BitBtn2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TfmCounters::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfmCounters::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TfmCounters::BitBtn3Click);
    connect(BExit, &QPushButton::clicked, this, &TfmCounters::BExitClick);
}

void TfmCounters::setListLayout(bool list)
{
    for (QWidget* batch : {P_Data, P_Box, P_Bot})
        batch->setVisible(!list);
    Panel3->setVisible(list);
    listShown_ = list;
}

int TfmCounters::showList(const QVariant& branch, const QDate& from, const QDate& to)
{
    // Back to the batch layout, the lists closed, however the list ends.
    const auto restore = qScopeGuard([this] {
        SQL->spCounters_list.close();
        SQL->SpOrg.close();
        setListLayout(false);
    });
    setListLayout(true);
    reopen(SQL->SpOrg, {{u"@org", OperatorContext.PunktCode}});
    org->setKeyValue(branch);
    {
        // Not the operator's changes: the period handlers do not run.
        const QSignalBlocker s(data_s);
        const QSignalBlocker po(data_po);
        data_s->setDate(from);
        data_po->setDate(to);
    }
    openReadings();
    showRowCount();
    return vesk::ui::showModal(*this);
}

void TfmCounters::openReadings()
{
    // The period runs to the last second of its end day.
    reopen(SQL->spCounters_list, {{u"@data_s", vesk::formatDateTime(u"dd/mm/yyyy", data_s->date())},
                                  {u"@data_po", vesk::formatDateTime(u"dd/mm/yyyy 23:59:59", data_po->date())},
                                  {u"@org", org->keyValue()}});
}

void TfmCounters::showRowCount()
{
    const vesk::StoredProc& list = SQL->spCounters_list;
    LEhow->setText(QString::number(list.isOpen() ? list.recordCount() : 0));
}

bool TfmCounters::CheckOrg()
{
    const QVariant key = org->keyValue();
    if (key.isNull() || key.toLongLong() == 0) {
        vesk::ui::showMessage(u"Необходимо выбрать филиал!"_qs, this);
        return false;
    }
    return true;
}

// ---- Branch and period -----------------------------------------------------------------

void TfmCounters::orgClick()
{
    // The period stays as it is.
    SQL->spCounters_list.paramByName(u"@org") = org->keyValue();
    SQL->spCounters_list.requery();
    showRowCount();
}

void TfmCounters::data_sChange()
{
    if (data_s->date() > data_po->date()) {
        const QSignalBlocker quiet(data_po);
        data_po->setDate(data_s->date());
    }
    openReadings();
    showRowCount();
}

void TfmCounters::data_poChange()
{
    openReadings();
    showRowCount();
}

// ---- Add, edit, delete through the reading card -------------------------------------------

namespace {

// The card's caption while the list has it open; its own afterwards.
class CardCaption {
public:
    CardCaption(QWidget& card, const QString& caption) : card_(card), own_(card.windowTitle())
    {
        card_.setWindowTitle(caption);
    }
    ~CardCaption() { card_.setWindowTitle(own_); }

private:
    QWidget& card_;
    QString own_;
};

} // namespace

void TfmCounters::BitBtn1Click()
{
    const auto count = qScopeGuard([this] { showRowCount(); });
    if (!CheckOrg())
        return;
    TfmCounter& card = *fmCounter;
    const auto closeLookups = qScopeGuard([&card] { card.closeLookups(); });
    // The branch's first settlement with a gas boiler house, its first object.
    card.openLookups(org->keyValue(), QVariant(), QVariant(), QVariant(), QVariant());
    if (card.City->keyValue().isNull()) {
        // The list stays open: another branch may be chosen.
        vesk::ui::showMessage(u"Нет котельных с видом топлива Природный газ."_qs, this);
        return;
    }
    card.clearReading();
    // The operator may choose another settlement, object, fuel and day: the card inserts.
    for (QWidget* w : std::initializer_list<QWidget*>{card.City, card.Storage, card.fuel_type, card.fuel, card.data})
        w->setEnabled(true);
    const CardCaption caption(card, u"Добавление показаний счетчика"_qs);
    vesk::ui::showModal(card);
    // The card reloaded the overview; the list reloads itself, for its own branch and period.
    SQL->spCounters_list.requery();
}

void TfmCounters::BitBtn2Click()
{
    if (!CheckOrg())
        return;
    vesk::StoredProc& list = SQL->spCounters_list;
    if (currentValue(list, u"code_city").isNull()) {
        vesk::ui::showMessage(u"Необходимо сперва добавить показание счетчика"_qs, this);
        return;
    }
    TfmCounter& card = *fmCounter;
    const auto closeLookups = qScopeGuard([&card] { card.closeLookups(); });
    card.openLookups(org->keyValue(), currentValue(list, u"code_city"), currentValue(list, u"code_storage"),
                     currentValue(list, u"code_fuel_type"), currentValue(list, u"code_fuel"));
    card.showReading(list);
    // The reading of that object, fuel and day: the card updates.
    for (QWidget* w : std::initializer_list<QWidget*>{card.City, card.Storage, card.fuel_type, card.fuel, card.data})
        w->setEnabled(false);
    const CardCaption caption(card, u"Редактирование показаний счетчика"_qs);
    vesk::ui::showModal(card);
    // The saved values in the grid: the list's own dataset follows no overview reload.
    list.requery();
}

void TfmCounters::BitBtn3Click()
{
    const auto count = qScopeGuard([this] { showRowCount(); });
    if (!CheckOrg())
        return;
    vesk::StoredProc& list = SQL->spCounters_list;
    if (currentValue(list, u"code_storage").isNull()) {
        vesk::ui::showMessage(u"Необходимо сперва добавить показание счетчика"_qs, this);
        return;
    }
    const QVariant day = currentValue(list, u"data");
    const QString question = u"Вы действительно хотите удалить показание счетчика: "_qs
                             + currentValue(list, u"name").toString() + u" за "_qs
                             + vesk::formatDateTime(u"dd/mm/yyyy", day.toDateTime()) + u"?"_qs;
    if (!fuelref::confirmed(question, this))
        return;
    // The row's own fuel: 0 would take the object's readings of that day of every fuel.
    const int rv = vesk::forms::execWrite(SQL->spUp_counter, {{u"@city", 0},
                                                              {u"@storage", currentValue(list, u"code_storage")},
                                                              {u"@fuel_type", 0},
                                                              {u"@fuel", currentValue(list, u"code_fuel")},
                                                              {u"@data", day},
                                                              {u"@value", 0},
                                                              {u"@t", 0},
                                                              {u"@pressure", 0},
                                                              {u"@ed", 0},
                                                              {u"@txt", 0},
                                                              {u"@data_enter", vesk::currentDateTime()},
                                                              {u"@user", OperatorContext.UserCode},
                                                              {u"@vid", QString(QChar(vidDelete))}});
    list.requery();
    if (vesk::forms::refused(rv)) {
        vesk::ui::showMessage(u"Сервер не принял удаление показания счетчика: показание не удалено."_qs, this);
        return;
    }
    // The consumption the reading derived went with it.
    mainFrame().RefConsumption();
}

// ---- Print and close ---------------------------------------------------------------------

void TfmCounters::BPrintClick()
{
    if (!CheckOrg())
        return;
    // The list's own branch and period; the form closes only once the workbook is shown.
    fuelreports::printCounters({.org = org->keyValue(),
                                .branchName = currentValue(SQL->SpOrg, u"name").toString(),
                                .from = data_s->date(),
                                .to = data_po->date(),
                                .panel = false});
    accept();
}

void TfmCounters::BExitClick() { reject(); }
