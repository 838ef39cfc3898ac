// "Температура нас. пунктов", the settlements' temperatures and their
// month's print.

#include "fuel/fmT.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "excel/ExcelWriter.h"
#include "format/Clock.h"
#include "forms/FormHelpers.h"
#include "forms/MainFrame.h"
#include "format/DateTimeFormat.h"
#include "fuel/TextRoom.h"
#include "ui/DateEdit.h"
#include "ui/Dialogs.h"

#include "format/Handlers.h"
#include "format/NumberFormat.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTableView>

TfmT* fmT = nullptr;

using vesk::forms::currentValue;
using vesk::forms::mainFrame;
using vesk::forms::reopen;

namespace {

// Sheet columns by number: 1 "A", 27 "AA".
QString column(int n)
{
    QString out;
    // The letters have no zero, so 1 is subtracted before each division. For 28, 27 % 26 = 1 gives
    // "B" and 27 / 26 = 1 goes on to give "A", hence "AB"; 26 gives "Z" and stops. Zero or less
    // gives an empty string.
    for (; n > 0; n = (n - 1) / 26)
        out.prepend(QChar(u'A' + (n - 1) % 26));
    return out;
}

// The print's table: its first row, and the last column the template heads
// (A the number, B the settlement, C to AG the days, AH the average).
constexpr int kFirstRow = 8;
// The row directly above the first data row; columns past the template's last one get their
// headings here.
constexpr int kHeadRow = 7;
constexpr int kTemplateColumns = 34; // AH

QPushButton* button(const char* name, const QString& text, QWidget* parent, int x)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, 6, 140, 30);
    // In a dialog, Enter can press an auto-default button; switched off, Enter in the date field
    // or a grid cell does not start a load or a print.
    b->setAutoDefault(false);
    QFont f(u"MS Sans Serif"_qs);
    f.setPointSize(12);
    f.setBold(true);
    b->setFont(f);
    return b;
}

} // namespace

TfmT::TfmT(QWidget* parent) : FixedForm(parent, u"Температура нас. пунктов"_qs, 600, 460)
{
    setObjectName(u"fmT"_qs);
    QFont f(u"Tahoma"_qs);
    f.setPointSize(8);
    setFont(f);

    Panel1 = place(new QWidget, 0, 0, 600, 41);
    Panel1->setObjectName(u"Panel1"_qs);
    Label1 = new QLabel(u"Филиал"_qs, Panel1);
    Label1->setGeometry(8, 12, 50, 17);
    org = new vesk::ui::LookupList(Panel1);
    org->setObjectName(u"org"_qs);
    org->setGeometry(62, 9, 340, 23);
    org->setDropDownCount(30);
    org->setListSource(&SQL->source(SQL->SpOrg), u"code"_qs, u"full_name"_qs);
    Label3 = new QLabel(u"Дата"_qs, Panel1);
    Label3->setGeometry(416, 12, 40, 17);
    // The period picker's calendar steps (a month back from January goes into
    // December of the year before); it keeps the local time it is given.
    data_s = new vesk::ui::DateEdit(Panel1);
    data_s->setTimeSpec(Qt::LocalTime);
    data_s->setObjectName(u"data_s"_qs);
    data_s->setGeometry(456, 9, 130, 23);
    data_s->setDisplayFormat(u"dd.MM.yyyy"_qs);
    data_s->setCalendarPopup(true);

    DBGridEh1 = place(new vesk::DataGrid, 0, 41, 600, 375);
    DBGridEh1->setObjectName(u"DBGridEh1"_qs);
    DBGridEh1->setOptions(vesk::DataGrid::defaultOptions | vesk::GridOption::Editing);
    QFont title(u"Tahoma"_qs);
    title.setPointSize(8);
    title.setBold(true);
    DBGridEh1->setTitleFont(title);
    DBGridEh1->setTitleColor(QColor(128, 0, 0));
    DBGridEh1->setColumns({
        {.field = u"name"_qs, .title = u"Нас. пункт"_qs, .width = 300, .align = vesk::GridAlign::Left, .readOnly = true},
        {.field = u"date"_qs, .title = u"Дата"_qs, .width = 157, .align = vesk::GridAlign::Center,
         .format = u"dd.MM.yyyy"_qs, .readOnly = true},
        {.field = u"value"_qs, .title = u"Температура"_qs, .width = 100, .align = vesk::GridAlign::Right},
    });
    DBGridEh1->setDataSource(&SQL->source(SQL->spTemperatures));

    Panel2 = place(new QWidget, 0, 416, 600, 44);
    Panel2->setObjectName(u"Panel2"_qs);
    BitBtn1 = button("BitBtn1", u"Добавить день"_qs, Panel2, 8);
    BitBtn2 = button("BitBtn2", u"Загрузить"_qs, Panel2, 152);
    BPrint = button("BPrint", u"Печать"_qs, Panel2, 296);
    BExit = button("BExit", u"Закрыть"_qs, Panel2, 452);
    // Each button holds its caption whole in its font; the first three move
    // right by what those before them grew, "Закрыть" stays at the right
    // edge, 16 px past "Печать" at the least, and the form widens only
    // where that takes it past the edge.
    fuel::fitRow({{BitBtn1, fuel::neededWidth(BitBtn1)}, {BitBtn2, fuel::neededWidth(BitBtn2)},
                  {BPrint, fuel::neededWidth(BPrint)}});
    BExit->resize(std::max(BExit->width(), fuel::neededWidth(BExit)), BExit->height());
    BExit->move(std::max(452 + 140 - BExit->width(), BPrint->x() + BPrint->width() + 16), BExit->y());
    if (const int wider = BExit->x() + BExit->width() + 8 - width(); wider > 0) {
        setFixedSize(width() + wider, height());
        Panel2->resize(width(), Panel2->height());
    }

    connect(org, &vesk::ui::LookupList::click, this, &TfmT::orgClick);
    connect(data_s, &QDateTimeEdit::dateChanged, this, &TfmT::data_sChange);
    connect(BitBtn1, &QPushButton::clicked, this, &TfmT::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfmT::BitBtn2Click);
    connect(BPrint, &QPushButton::clicked, this, [this] { BPrintClick(); });
    connect(BExit, &QPushButton::clicked, this, &TfmT::BExitClick);
    connect(&SQL->spTemperatures, &vesk::Dataset::valueEdited, this, [this](int row, int) { valueEdited(row); });
    DBGridEh1->view()->viewport()->installEventFilter(this);
}

// ---- Leaving the temperature's editor ------------------------------------------------

bool TfmT::typedTextReads() const
{
    const QString t = editor() ? editor()->text().trimmed() : QString();
    return t.isEmpty() || vesk::parseFloat(t).has_value();
}

bool TfmT::eventFilter(QObject* watched, QEvent* event)
{
    bool swallowed = false;
    vesk::guarded([&] {
        const bool editing = editor() && editor()->isVisible();
        if (watched == DBGridEh1->view()->viewport()) {
            if (event->type() == QEvent::ChildPolished) {
                // Filtered after the grid's own handling of the editor is set up, so seen first.
                auto* e = qobject_cast<QLineEdit*>(static_cast<QChildEvent*>(event)->child());
                if (e && e != editor()) {
                    editorWidget_ = e;
                    refusedText_.reset();
                    e->installEventFilter(this);
                    connect(e, &QLineEdit::textEdited, this, [this] { refusedText_.reset(); });
                }
            } else if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
                       && editing && !typedTextReads()) {
                // A click elsewhere in the grid leaves the cell as Enter would: refused once, the editor kept.
                swallowed = true;
                if (refusedText_ != editor()->text()) {
                    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                    QCoreApplication::sendEvent(editor(), &enter);
                    refusedText_ = editor() ? std::optional(editor()->text()) : std::nullopt;
                }
            }
            return;
        }
        if (watched != editor() || !editing)
            return;
        bool leaves = event->type() == QEvent::FocusOut, arrow = false;
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            arrow = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
            leaves = arrow || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab
                     || key == Qt::Key_Backtab;
        }
        if (!leaves || typedTextReads())
            return;
        if (refusedText_ == editor()->text()) {
            swallowed = true; // told already: the editor keeps the text, nothing is reported again
            return;
        }
        if (arrow) {
            // An arrow leaves the cell as Enter does: the grid refuses the text and keeps the editor.
            swallowed = true;
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(editor(), &enter);
        }
        refusedText_ = editor() ? std::optional(editor()->text()) : std::nullopt;
    });
    return swallowed || FixedForm::eventFilter(watched, event);
}

// ---- The opener --------------------------------------------------------------------

void TfmT::Fuel_5Click()
{
    reopen(SQL->SpOrg, {{u"@org", OperatorContext.PunktCode}});
    org->setKeyValue(mainFrame().branchKey());
    const QDateTime now = vesk::currentDateTime();
    reopen(SQL->spTemperatures, {{u"@org", org->keyValue()}, {u"@data", now}});
    {
        const QSignalBlocker quiet(data_s); // not the operator's change
        data_s->setDateTime(now);
    }
    vesk::ui::showModal(*this);
    SQL->spTemperatures.close();
    SQL->SpOrg.close();
}

// ---- The grid ------------------------------------------------------------------------

QString TfmT::dayText() const { return vesk::formatDateTime(u"dd/mm/yyyy", data_s->dateTime()); }

// In this pattern mm is the month and nn the minutes. Choosing another day keeps the time set at
// opening: opened at 14:05 and moved to 7 March 2024, it gives "07/03/2024 14:05".
QString TfmT::dayTimeText() const { return vesk::formatDateTime(u"dd/mm/yyyy hh:nn", data_s->dateTime()); }

// Branch and day are taken from the controls on each call, so the handlers need only call this
// after a change or a write.
void TfmT::reload() { reopen(SQL->spTemperatures, {{u"@org", org->keyValue()}, {u"@data", dayText()}}); }

void TfmT::orgClick() { reload(); }

void TfmT::data_sChange() { reload(); }

void TfmT::valueEdited(int row)
{
    vesk::StoredProc& list = SQL->spTemperatures;
    const QVariant code = list.value(row, list.fieldIndex(u"code"));
    const QVariant value = list.value(row, list.fieldIndex(u"value"));
    // The grid's editor turned the text into a number (or refused it); an empty cell is no temperature.
    const int rv = vesk::forms::execWrite(
        SQL->spSet_temperature,
        {{u"@code", code}, {u"@value", value.isNull() ? QVariant() : QVariant(value.toDouble())},
         {u"@user", OperatorContext.UserCode}});
    if (vesk::forms::refused(rv)) {
        vesk::ui::showMessage(u"Сервер не принял температуру: данные не сохранены."_qs, this);
        reload(); // the grid shows what the server holds
    }
}

// ---- The buttons ------------------------------------------------------------------------

bool TfmT::branchChosen(const QString& message)
{
    // Null and 0 both count as no branch. The caller supplies the message, since adding a day and
    // printing word it differently.
    const QVariant key = org->keyValue();
    if (!key.isNull() && key.toInt() != 0)
        return true;
    vesk::ui::showMessage(message, this);
    return false;
}

void TfmT::BitBtn1Click()
{
    if (!branchChosen(u"Выберите филиал"_qs))
        return;
    // "i" asks the server to add the chosen day for the branch, and "u" in BitBtn2Click to load
    // its temperatures; the other parameters are the same.
    const int rv = vesk::forms::execWrite(SQL->spUp_temperatures, {{u"@org", org->keyValue()},
                                                                   {u"@data", dayTimeText()},
                                                                   {u"@vid", u"i"_qs},
                                                                   {u"@user", OperatorContext.UserCode}});
    if (vesk::forms::refused(rv))
        vesk::ui::showMessage(u"Температура на этот день уже имеется."_qs, this);
    // Also done after a refusal, so the grid shows the day as the server has it.
    reload();
}

void TfmT::BitBtn2Click()
{
    // This looks at the workstation's own code, not at the branch chosen in the lookup: with code
    // 0 the load is refused whatever is selected.
    if (OperatorContext.PunktCode == 0) {
        vesk::ui::showMessage(u"Загрузка температуры доступна только на филиалах."_qs, this);
        return;
    }
    const int rv = vesk::forms::execWrite(SQL->spUp_temperatures, {{u"@org", org->keyValue()},
                                                                   {u"@data", dayTimeText()},
                                                                   {u"@vid", u"u"_qs},
                                                                   {u"@user", OperatorContext.UserCode}});
    // The grid is refreshed before a message covers it. Of the results, -1 has a text of its own
    // and must be tested before the other negative ones; 0 and above count as a finished load.
    reload();
    // Only a load that succeeded says so; a refusal is shown alone.
    if (rv == -1)
        vesk::ui::showMessage(u"Температура на этот день уже имеется."_qs, this);
    else if (rv < 0)
        vesk::ui::showMessage(u"Температура не загружена: сервер не подключён к источнику данных о погоде."_qs, this);
    else
        vesk::ui::showMessage(u"Загрузка завершена."_qs, this);
}

// Prints the whole month of the chosen day, one sheet row per row of the result. Returns what the
// writer's Show gives, or an empty string when no branch is chosen.
QString TfmT::BPrintClick()
{
    if (!branchChosen(u"Необходимо выбрать филиал!"_qs))
        return {};
    vesk::StoredProc& list = SQL->spOtchet_temperatures;
    // The list is closed however the print ends; a writer left before Show discards its workbook.
    struct Closer {
        vesk::StoredProc& list;
        ~Closer() { list.close(); }
    } closer{list};
    const QDate day = data_s->date();
    // The literal 01 in the pattern moves any day to the first of its month: 17 March 2024 is sent
    // as "01/03/2024 00:00:00".
    reopen(list, {{u"@data", vesk::formatDateTime(u"01/mm/yyyy 00:00:00", day)}, {u"@org", org->keyValue()}});

    vesk::TExcelWriter w;
    w.Open(u"\\temp.xlt"_qs);
    w.SetValue(1, u"A3"_qs, u"A3"_qs, currentValue(SQL->SpOrg, u"name"));
    w.SetValue(1, u"C5"_qs, u"C5"_qs, vesk::formatDateTime(u"mmmm", day));
    // Every field from the second on, in B and to the right, as many as the result has.
    const int fields = list.fieldCount();
    // Field 0 is not printed, as column A holds the running number; the last field, fields - 1,
    // lands in column number fields. The minimum of 2 keeps column B inside the grid lines of a
    // row.
    const int lastColumn = std::max(2, fields); // field i (from 1) goes to column i + 1
    // A result of up to 34 fields fits the template's headings and skips this loop. With 36,
    // columns 35 and 36 (AI and AJ) are headed with the names of fields 34 and 35.
    for (int c = kTemplateColumns + 1; c <= lastColumn; ++c) {
        const QString head = column(c) + QString::number(kHeadRow);
        w.SetValue(1, head, head, list.fieldName(c - 1));
        w.SetBold(1, head, head);
        w.SetGrid(1, head, head);
    }
    int k = 1;
    for (list.first(); !list.eof(); list.next(), ++k) {
        // The first row, k = 1, goes to sheet row 8, directly below the headings.
        const QString r = QString::number(kFirstRow - 1 + k);
        w.SetValue(1, u"A"_qs + r, u"A"_qs + r, k);
        // A row is written in pieces no larger than the buffer. If it held 10 values, 25 fields
        // would go as 1 to 10 into B to K, 11 to 20 into L to U and 21 to 24 into V to Y.
        for (int from = 1; from < fields; from += int(vesk::TRowBuffer().size())) {
            // Declared inside the loop, so a short last piece carries no values over from the
            // piece before.
            vesk::TRowBuffer buffer;
            const int to = std::min(fields, from + int(buffer.size()));
            for (int i = from; i < to; ++i)
                buffer[size_t(i - from)] = list.value(list.currentRow(), i);
            w.SetRow(1, column(from + 1) + r, column(to) + r, buffer);
        }
        // Drawn once for the full width after the values, so empty cells are framed as well.
        w.SetGrid(1, u"A"_qs + r, column(lastColumn) + r);
    }
    return w.Show();
}

void TfmT::BExitClick() { close(); }
