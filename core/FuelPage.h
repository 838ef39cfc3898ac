#pragma once
// The main window's fuel page: the overview of stock and consumption over a
// splitter, and under it the deliveries of the current overview row beside
// its consumption entries or, for a boiler house on natural gas, its
// gas-meter readings. The page links its detail lists to the overview
// itself: each move of the overview's cursor requeries them and brings the
// consumption or the gas-meter panel to the front.

#include "format/Handlers.h"
#include "grid/DataGrid.h"

#include <QColor>
#include <QDate>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QVariant>
#include <QWidget>

class QPainter;
class QStackedLayout;

namespace vesk::forms {
class MainFrame;
}

// The fields of an overview row that decide its colour.
struct OverviewRow {
    QVariant type;     // fuel type; 3 is natural gas
    QVariant tip;      // object kind letter: "К" boiler house, "С" warehouse, "П" point of sale
    QVariant code;     // object; Null on total rows
    QVariant den;      // days of stock
    QVariant plan_mes; // monthly limit
    QVariant data;     // day of the last entry
    QVariant name;
};

class FuelPage : public vesk::GuardedHandlers<QWidget> {
    Q_OBJECT
public:
    // The frame gives the period end the row colours compare with.
    explicit FuelPage(vesk::forms::MainFrame& frame, QWidget* parent = nullptr);

    QSplitter* Splitter1;
    QWidget* P_Consumption;
    vesk::DataGrid* DBGrid1;
    QWidget* Panel; // the detail area; hidden with the splitter's handle
    QWidget* P_Coming;
    QLabel* LComing;
    vesk::DataGrid* DBG_Coming;
    QPushButton* BComAdd;
    QPushButton* BComEd;
    QWidget* P_Expense; // P_Expense and P_Counters share one place
    QLabel* LExpense;
    vesk::DataGrid* DBG_Expense;
    QPushButton* BExpAdd;
    QPushButton* BExpEd;
    QWidget* P_Counters;
    QLabel* LCounters;
    vesk::DataGrid* DBG_Counters;
    QPushButton* BCountersAdd;
    QPushButton* BCountersEd;
    QMenu* PopupMenu1;
    QAction* N18;
    QAction* N24;

    // The detail link of the overview: the details of the current row, and
    // the gas-meter panel in front for a row on natural gas.
    void spConsumptionAfterScroll();
    // Which of the two shares the place: the gas-meter readings (true) or the consumption.
    bool countersInFront() const;

    // The background of every cell of an overview row; invalid for rows no
    // rule touches. periodEnd is the day of the period-end picker.
    static QColor overviewRowColour(const OverviewRow& row, const QDate& periodEnd);
    // Column widths from a grid's client width. A detail grid's fixed
    // column takes its designed width or its least width (DataGrid::fitWidths:
    // its title and, for the date, a date whole in the grid's fonts) when
    // that is larger; the shared columns give up what it takes, each down
    // to its own least width (its title whole).
    static vesk::FieldWidths overviewWidths(int clientWidth, const vesk::FieldWidths& least = {});
    static vesk::FieldWidths comingWidths(int clientWidth, const vesk::FieldWidths& least = {});
    static vesk::FieldWidths expenseWidths(int clientWidth, const vesk::FieldWidths& least = {});
    static vesk::FieldWidths countersWidths(int clientWidth, const vesk::FieldWidths& least = {});
    static QString formulaText();

    // Lays the page out for its width: the overview's columns, the
    // deliveries' half of the detail area, the detail grids' columns.
    void FormResize();
    void SyzeDbg();
    void SyzeDbg_Coming();
    void SyzeDbg_Expense();
    void SyzeDbg_Counters();

    void DBGrid1DrawColumnCell(vesk::GridCell& cell);
    bool DBGrid1Columns11AdvDrawDataCell(QPainter* painter, const vesk::GridCell& cell);
    void DBGrid1DblClick();
    void N24Click();

private:
    vesk::forms::MainFrame& frame_;
    QStackedLayout* expenseOrCounters_;
};
