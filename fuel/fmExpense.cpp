// "Расход", the batch daily consumption form, the fullest member of the
// staging-table pattern (forms/Staging.h).

#include "fuel/fmExpense.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "forms/FormHelpers.h"
#include "forms/MainFrame.h"
#include "forms/RoleSwitches.h"
#include "format/NumberFormat.h"
#include "fuel/EntryCards.h"
#include "ui/Dialogs.h"
#include "ui/EntryControls.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>
#include <map>

TfmExpense* fmExpense = nullptr;

using vesk::forms::mainFrame;
using vesk::forms::reopen;
using vesk::forms::vremExpense;

namespace {

const QColor kSkyBlue(166, 202, 240);
constexpr int kRowHeight = 21;
// Goes into the value column below, so it becomes part of the names of the edits built for the
// rows.
const QString kPrefix = u"mes"_qs;

// A header cell that acts as a button.
class HeaderPanel : public QLabel {
public:
    HeaderPanel(const QString& text, QWidget* parent, int x, int width, std::function<void()> click = {})
        : QLabel(text, parent), click_(std::move(click))
    {
        setGeometry(x, 0, width, kRowHeight);
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setAlignment(Qt::AlignCenter);
        // A label does not paint its own background by default; without this the Window colour
        // that setColour puts into the palette would not show.
        setAutoFillBackground(true);
        QFont f = font();
        f.setBold(true);
        setFont(f);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        QLabel::mousePressEvent(event);
        // Cells built without a handler hold an empty std::function, and calling that would throw.
        if (click_)
            click_();
    }

private:
    std::function<void()> click_;
};

// A value as the row edits hold it: to three decimals.
double round3(double v) { return std::round(v * 1000) / 1000; }

void setColour(QLabel* panel, const QColor& colour)
{
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, colour);
    panel->setPalette(p);
}

} // namespace

TfmExpense::TfmExpense(QWidget* parent) : GuardedHandlers(parent)
{
    setObjectName(u"fmExpense"_qs);
    setWindowTitle(u"Расход"_qs);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    QFont f(u"Tahoma"_qs);
    f.setPointSize(8);
    setFont(f);
    resize(863, 602);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    P_Data = new QWidget(this);
    P_Data->setObjectName(u"P_Data"_qs);
    P_Data->setFixedHeight(58);
    Label1 = new QLabel(u"Данные по суточному сжиганию (расходу) топлива заносятся за прошедшие сутки!"_qs, P_Data);
    Label1->setGeometry(8, 6, 840, 16);
    QFont red = Label1->font();
    red.setBold(true);
    red.setPixelSize(13);
    Label1->setFont(red);
    Label1->setStyleSheet(u"color: red"_qs);
    Label2 = new QLabel(u"Дата"_qs, P_Data);
    Label2->setGeometry(8, 31, 40, 16);
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    data = new vesk::ui::LookupList(P_Data);
    data->setObjectName(u"data"_qs);
    data->setGeometry(52, 28, 160, 23);
    data->setDropDownCount(31);
    data->setFont(bold);
    data->setListSource(&SQL->source(SQL->spDay), u"code"_qs, u"name"_qs);
    layout->addWidget(P_Data);

    P_Panels = new QWidget(this);
    P_Panels->setObjectName(u"P_Panels"_qs);
    P_Panels->setFixedHeight(kRowHeight);
    Panel1 = new HeaderPanel(u"Нас. пункт"_qs, P_Panels, 0, 150);
    Panel4 = new HeaderPanel(u"Наименование"_qs, P_Panels, 150, 300, [this] { Panel4Click(); });
    Panel5 = new HeaderPanel(u"Вид топлива"_qs, P_Panels, 450, 190, [this] { Panel5Click(); });
    Panel6 = new HeaderPanel(u"Остаток"_qs, P_Panels, 640, 100);
    Panel7 = new HeaderPanel(u"Расход"_qs, P_Panels, 740, 100);
    for (auto [panel, name] : {std::pair{Panel1, "Panel1"}, {Panel4, "Panel4"}, {Panel5, "Panel5"},
                               {Panel6, "Panel6"}, {Panel7, "Panel7"}})
        panel->setObjectName(QString::fromLatin1(name));
    markOrder(Panel4, Panel5); // the name order at design
    layout->addWidget(P_Panels);

    using vesk::forms::BatchColumn;
    box = new vesk::forms::BatchRowView({BatchColumn::text(0, 150), BatchColumn::text(150, 300),
                                         BatchColumn::text(450, 190), BatchColumn::text(640, 100),
                                         BatchColumn::value(740, 100, kPrefix)},
                                        kRowHeight, this);
    box->setObjectName(u"box"_qs);
    box->setFrameShape(QFrame::NoFrame);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->prepareEdit = [this](QLineEdit* edit, int) {
        // The write-back filter goes first, so the placeholder's own exit
        // (installed after it, run before it) has put "0" in an empty edit.
        edit->installEventFilter(this);
        vesk::numberEdit(edit, vesk::SignRule::None, 3);
        if (viewer_) {
            edit->setReadOnly(true); // a viewer changes nothing
            return;
        }
        vesk::placeholder(edit, u"0"_qs, vesk::PlaceholderKind::Batch);
        connect(edit, &QLineEdit::textEdited, this, [this, edit] { SummaChange(edit); });
    };
    layout->addWidget(box, 1);
    staged_ = std::make_unique<vesk::forms::StagedRows>(vremExpense(), *box);

    P_Summa = new QWidget(this);
    P_Summa->setObjectName(u"P_Summa"_qs);
    P_Summa->setFixedHeight(23);
    Panel2 = new QLabel(u"Итого: "_qs, P_Summa);
    Panel2->setObjectName(u"Panel2"_qs);
    Panel2->setGeometry(0, 0, 640, 23);
    Panel2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    EBalance = new QLabel(P_Summa);
    EBalance->setObjectName(u"EBalance"_qs);
    EBalance->setGeometry(640, 0, 100, 23);
    EBalance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EBalance->setFont(bold);
    summa = new QLineEdit(P_Summa);
    summa->setObjectName(u"summa"_qs);
    summa->setGeometry(740, 0, 100, 23);
    summa->setReadOnly(true);
    summa->setEnabled(false);
    summa->setFont(bold);
    summa->setStyleSheet(u"QLineEdit { background: white; color: black; }"_qs);
    layout->addWidget(P_Summa);

    P_Bot = new QWidget(this);
    P_Bot->setObjectName(u"P_Bot"_qs);
    P_Bot->setFixedHeight(41);
    auto* bottom = new QHBoxLayout(P_Bot);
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

    vesk::nextOnEnter(this, {data, summa});
    setTabOrder(data, box);
    setTabOrder(box, BOk);
    setTabOrder(BOk, BCancel);
    connect(data, &vesk::ui::LookupList::click, this, &TfmExpense::dataExit);
    connect(BOk, &QPushButton::clicked, this, &TfmExpense::BOkClick);
    connect(BCancel, &QPushButton::clicked, this, &TfmExpense::BCancelClick);
}

// ---- The opener --------------------------------------------------------------------

void TfmExpense::Fuel_2Click()
{
    // The order matters: a branch must be chosen before openDay sends its key, the day list must
    // be open before its first value can be selected, and the staging rows must be filled before
    // the form shows, because FormShow reads them. If the server refuses the day, the form is not
    // shown at all. The day list stays open while the dialog runs, since the operator picks other
    // days from it.
    if (!mainFrame().CheckOrg())
        return;
    reopen(SQL->spDay, {{u"@vid", u"e"_qs}});
    data->setKeyValue(vesk::forms::firstValue(SQL->spDay));
    if (openDay())
        vesk::ui::showModal(*this);
    SQL->spDay.close();
}

bool TfmExpense::openDay()
{
    viewer_ = vesk::forms::isViewer(OperatorContext.RoleCode);
    int rv = 0;
    if (viewer_) {
        // The server stages no rows for a viewer: his are read as the open
        // would stage them (RefPanels), and refused as the open is.
        openRows(0);
        rv = SQL->spVrem_expense.returnValue();
        SQL->spVrem_expense.close();
    } else {
        rv = vesk::forms::execWrite(SQL->spOpen_expense, {{u"@org", mainFrame().branchKey()},
                                                          {u"@data", data->keyValue()},
                                                          {u"@user", OperatorContext.UserCode}});
    }
    if (!vesk::forms::refused(rv))
        return true;
    vesk::ui::showMessage(u"Сервер не открыл расход за этот день: строки не подготовлены."_qs, this);
    return false;
}

void TfmExpense::showEvent(QShowEvent* event)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
    FormShow();
}

void TfmExpense::FormShow()
{
    data->setFocus();
    RefPanels(0);
}

// ---- Building and destroying the rows -------------------------------------------------

void TfmExpense::RefPanels(int order)
{
    viewer_ = vesk::forms::isViewer(OperatorContext.RoleCode);
    FreePanels(); // the edit names must be unique within the form
    vesk::StoredProc& list = SQL->spVrem_expense;
    openRows(order);
    const int indx = list.fieldIndex(u"indx"), city = list.fieldIndex(u"city"), name = list.fieldIndex(u"name"),
              fuel = list.fieldIndex(u"fuel"), balance = list.fieldIndex(u"balance"),
              value = list.fieldIndex(u"value"), type = list.fieldIndex(u"type");
    std::vector<vesk::forms::BatchLine> lines;
    lines.reserve(size_t(list.recordCount()));
    // The viewer's totals, summed as the server sums the staging rows: in the order of their keys.
    std::map<int, std::pair<double, double>> byKey;
    for (int r = 0; r < list.recordCount(); ++r) {
        auto number = [&](int field) { return vesk::floatToStr(round3(list.value(r, field).toDouble())); };
        const int key = list.value(r, indx).toInt();
        lines.push_back({key,
                         {list.value(r, city).toString(), list.value(r, name).toString(),
                          list.value(r, fuel).toString(), number(balance), number(value)},
                         list.value(r, type).toBool()});
        byKey[key] = {list.value(r, balance).toDouble(), list.value(r, value).toDouble()};
    }
    // Built without a stock check: the edits are bound to a line before
    // the operator types.
    box->setLines(std::move(lines));
    std::vector<double> totals{0, 0};
    if (viewer_) {
        for (const auto& [key, figures] : byKey) {
            totals[0] += figures.first;
            totals[1] += figures.second;
        }
    } else {
        staged_->rowsBuilt();
        totals = vesk::forms::VremTotals(vremExpense());
    }
    EBalance->setText(vesk::floatToStr(totals[0]));
    summa->setText(vesk::floatToStr(totals[1]));
    list.close();
}

void TfmExpense::openRows(int order)
{
    if (viewer_) // the rows the open would stage, computed on the server without staging them
        reopen(SQL->spVrem_expense, {{u"@user", OperatorContext.UserCode}, {u"@fuel", order},
                                     {u"@org", mainFrame().branchKey()}, {u"@data", data->keyValue()}});
    else
        reopen(SQL->spVrem_expense, {{u"@user", OperatorContext.UserCode}, {u"@fuel", order}});
}

void TfmExpense::FreePanels()
{
    // An edit that has the focus is left first, as the operator leaves it,
    // and every value the rows show is in the staging rows before the rows
    // go: a re-sort or the same day opened again shows them as they were.
    leaveRows(data);
    if (!viewer_)
        staged_->writeShown();
    box->clear();
}

void TfmExpense::leaveRows(QWidget* next)
{
    if (QWidget* focused = QApplication::focusWidget(); focused && box->isAncestorOf(focused)) {
        focused->clearFocus();
        next->setFocus();
    }
}

// ---- Orders and days ------------------------------------------------------------------

void TfmExpense::markOrder(QLabel* chosen, QLabel* other)
{
    setColour(chosen, kSkyBlue);
    setColour(other, palette().color(QPalette::Button));
}

void TfmExpense::Panel4Click()
{
    markOrder(Panel4, Panel5);
    // The rows go before openDay, so that the write-back of a focused edit reaches the staging
    // rows before they are prepared anew, not after.
    FreePanels();
    if (openDay())
        RefPanels(0);
}

void TfmExpense::Panel5Click()
{
    markOrder(Panel5, Panel4);
    FreePanels();
    if (openDay())
        RefPanels(1);
}

// Runs when a day is picked in the list. The old day's rows are removed first, then the chosen day
// is opened and shown in the name order.
void TfmExpense::dataExit()
{
    FreePanels();
    if (openDay())
        RefPanels(0);
}

// ---- Typing in a row ---------------------------------------------------------------------

bool TfmExpense::eventFilter(QObject* watched, QEvent* event)
{
    if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
        if (event->type() == QEvent::FocusIn)
            summaEnter(edit);
        else if (event->type() == QEvent::FocusOut)
            SummaExit(edit);
    }
    // The event is passed on after the handler, so the edit still does its own focus handling,
    // such as showing the cursor.
    return QDialog::eventFilter(watched, event);
}

void TfmExpense::summaEnter(QLineEdit*)
{
    // The placeholder's batch variant empties a "0" and turns the edit yellow.
}

void TfmExpense::SummaChange(QLineEdit* edit)
{
    if (edit->isReadOnly())
        return;
    const std::optional<vesk::forms::BatchRowView::Cell> cell = box->cellOf(edit);
    if (!cell)
        return;
    const QString stockText = box->text(cell->key, kStock);
    if (edit->text().isEmpty() || stockText.isEmpty())
        return;
    // A gas row is not compared with the stock, and its stock cell keeps the stock.
    if (box->line(cell->key)->flag)
        return;
    const std::optional<double> typed = fuelentry::numberOf(edit->text());
    const std::optional<double> stock = fuelentry::numberOf(stockText);
    if (!typed || !stock || *typed <= *stock)
        return;
    // The row shows the stock before the message: whatever runs while the
    // box is open (the edit left for the box and written back, "Итого")
    // meets the stock, never the refused value.
    edit->setText(stockText);
    edit->selectAll();
    vesk::ui::showMessage(u"Расход не может превышать остаток!"_qs, this);
    // Back from the box, the stock is selected for typing over, in the
    // edit's own row only: while the focus was away, the rows in view may
    // have been bound again.
    if (const auto now = box->cellOf(edit); now && now->key == cell->key)
        edit->selectAll();
}

void TfmExpense::SummaExit(QLineEdit* edit)
{
    const std::optional<vesk::forms::BatchRowView::Cell> cell = box->cellOf(edit);
    if (edit->isReadOnly() || !cell)
        return;
    // The placeholder put "0" into an edit left empty or holding "-"; a lone
    // comma is no number either, and is written back as 0.
    fuelentry::zeroIfNoNumber(edit);
    staged_->write(cell->key, cell->column);
    // "Итого" from the values the rows hold, not summed again on the server
    // after every edit; the commit sums the staging rows themselves.
    summa->setText(vesk::floatToStr(staged_->heldSum(kValue)));
}

// ---- Commit and close -----------------------------------------------------------------------

void TfmExpense::BOkClick()
{
    // The value being typed is left as the operator leaves it, and every
    // value the rows show is in the staging rows, before the day is
    // committed: "Итого" and the day's entries are what the rows show.
    leaveRows(BOk);
    if (!viewer_) {
        staged_->writeShown();
        summa->setText(vesk::floatToStr(vesk::forms::VremTotals(vremExpense())[1]));
    }
    const int rv = vesk::forms::execWrite(SQL->spSave_expense,
                                          {{u"@data", data->keyValue()}, {u"@user", OperatorContext.UserCode}});
    if (vesk::forms::refused(rv)) {
        vesk::ui::showMessage(u"Сервер не принял расход за этот день: данные не сохранены."_qs, this);
        return;
    }
    mainFrame().RefConsumption();
    accept();
}

// Values already written back stay in the staging rows, but the save procedure is not called for
// them.
void TfmExpense::BCancelClick() { reject(); }

void TfmExpense::FormClose() { FreePanels(); }

void TfmExpense::done(int result)
{
    // Accept, reject, Escape and the window's close button all end in done, so the rows are
    // released on each of these paths. It comes before QDialog::done, while the form is still
    // visible and a focused edit can still be left and written back.
    FormClose();
    QDialog::done(result);
}
