#pragma once
// The printed waybill: PrintWaybill writes the current waybill of a waybill
// list into its form and hands the workbook to the operator.
//
//   kind 1          ListAuto           one sheet
//   kinds 2 to 5    ListGruz           "Форма 4-С", front and back
//                   ListGruzWatermark  the same form with the dangerous-cargo mark
//                   ListGruz4p         "Форма 4-П" with the customer's coupon
//   kind 7          ListTrakt          front and back
//   kinds 6 and 9   ListBus            one sheet
//
// Each form is a cell map (WaybillPrintMaps.cpp): cell, value rule, fields
// and condition, in the order of the writes. One engine applies every map.
// A print that cannot be made (no template, a date field without a date,
// an hour that is no whole number ...) stops before anything is shown,
// leaves no workbook and no file behind, and names the waybill's field.

#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

namespace vesk {
class Dataset;
class Variant;
} // namespace vesk

namespace vesk::waybills {

// Who prints: the main window's "Путевой лист" or the journal's "Печать".
enum class PrintVariant { MainWindow, Journal };

// The print-form choice of the main window (`RadioGroup1`).
enum FormChoice { Form4S = 0, Form4P = 1 };

// How a cell's value is made from the waybill's fields.
enum class Rule {
    Plain,     // the field as the list gives it; a Null empties the cell
    Date,      // the field as a date and time, as text by the pattern
    MonthInDate, // the month of the field's date as a date names it ("декабря")
    FuelCell,  // fuel, the separator, vidano rounded half to even
    RouteLine, // point A, " - ", point B; a Null in either gives a Null
    HourSum,   // the fields as whole numbers, added
};

// When a cell is written; otherwise it keeps what the template has.
enum class When {
    Always,
    NonZero, // the condition field differs from 0 (a Null differs)
    Zero,    // the alternative: the condition field equals 0
    NotNull, // the condition field holds a value
};

struct CellWrite {
    QString cell;
    Rule rule;
    QStringList fields;   // one field; two for the fuel cell and the route line; the summands
    QString pattern;      // date rule: the pattern; fuel cell: the separator
    When when = When::Always;
    QString condition;    // the field the condition tests
};

// One sheet's writes in order, sheet 1 first.
using CellMap = std::vector<std::vector<CellWrite>>;

enum class WaybillForm { None, ListAuto, ListGruz, ListGruzWatermark, ListGruz4p, ListTrakt, ListBus };

// The form of a waybill of `kind`; None for a kind that has no form (Null,
// 0, 8 ...). Kinds 2 to 5 from the main window take the choice and the
// watermark flag (0 and Null both mean no mark); from the journal always
// ListGruz.
WaybillForm waybillForm(const Variant& kind, PrintVariant variant, int formChoice, const Variant& watermark);
// The template's file name ("ListGruz.xlt").
QString templateName(WaybillForm form);
// The cell map of a form in a variant.
const CellMap& cellMap(WaybillForm form, PrintVariant variant);

// Prints the current row of `list`. The main window's variant says
// "Сперва необходимо добавить путевой лист." when the list has no waybill,
// the journal's does nothing; a kind without a form prints nothing. Throws
// vesk::Error when the print fails: no workbook is left.
void PrintWaybill(Dataset& list, PrintVariant variant, int formChoice, QWidget* parent);

// `BRoutePrintClick`: the main window's waybill list and print-form choice.
void printFromMainWindow();

} // namespace vesk::waybills
