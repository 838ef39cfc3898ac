#include "waybills/WaybillPrint.h"

#include "SQL1.h"
#include "data/Dataset.h"
#include "data/Variant.h"
#include "excel/ExcelSettings.h"
#include "excel/ExcelWriter.h"
#include "format/DateTimeFormat.h"
#include "format/Errors.h"
#include "forms/MainFrame.h"
#include "ui/Dialogs.h"
#include "ui/RadioGroup.h"

#include <QDir>
#include <cfenv>
#include <cmath>
#include <limits>

namespace vesk::waybills {

namespace {

// What the operator calls the fields a print can stumble on.
QString caption(const QString& field)
{
    static const QHash<QString, QString> captions{
        {u"data"_qs, u"Дата"_qs},
        {u"viezdGraf"_qs, u"Выезд по графику"_qs},
        {u"vozrGraf"_qs, u"Возвращение по графику"_qs},
        {u"viezdFakt"_qs, u"Выезд фактически"_qs},
        {u"vozrFakt"_qs, u"Возвращение фактически"_qs},
        {u"vidano"_qs, u"Выдано горючего"_qs},
        {u"Lin"_qs, u"Время в наряде: на линии"_qs},
        {u"Zak1"_qs, u"Время в наряде: на заказе"_qs},
        {u"Marsh1"_qs, u"Общий пробег: на маршруте (1)"_qs},
        {u"Marsh2"_qs, u"Общий пробег: на маршруте (2)"_qs},
        {u"Zak2"_qs, u"Общий пробег: на заказе"_qs},
        {u"Noch"_qs, u"Ночные"_qs},
        {u"NolProb"_qs, u"Нулевой пробег"_qs},
        {u"Rab"_qs, u"Количество работ"_qs},
        {u"Reys"_qs, u"Количество рейсов"_qs},
    };
    return captions.value(field, field);
}

// The message is built in the order reason, caption, cell: an empty data for AD5 gives "не
// заполнено поле «Дата» (ячейка AD5)". So `what` must end in a phrase the quoted caption can
// follow.
[[noreturn]] void cannotPrint(const QString& field, const CellWrite& w, const QString& what)
{
    throw Error(u"Путевой лист не напечатан: %1 «%2» (ячейка %3)."_qs.arg(what, caption(field), w.cell));
}

Variant read(const Dataset& list, const QString& field)
{
    if (list.fieldIndex(field) < 0)
        throw Error(u"Путевой лист не напечатан: в списке путевых листов нет поля «%1»."_qs.arg(field));
    return list.fieldByName(field).value();
}

// The month as a date names it: "«01» декабря 2026 г.".
QString monthInDate(int month)
{
    static const char* const names[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                        "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
    return QString::fromUtf8(names[month - 1]);
}

QVariant dateText(const Dataset& list, const CellWrite& w)
{
    const QString& field = w.fields.at(0);
    const Variant v = read(list, field);
    if (v.isNull())
        cannotPrint(field, w, u"не заполнено поле"_qs);
    QDateTime at;
    if (v.raw().typeId() == QMetaType::QDateTime || v.raw().typeId() == QMetaType::QDate)
        at = v.raw().toDateTime();
    else if (v.raw().typeId() == QMetaType::QString)
        at = parseDateTime(v.raw().toString().trimmed()).value_or(QDateTime());
    if (!at.isValid())
        cannotPrint(field, w, u"не является датой поле"_qs);
    if (w.rule == Rule::MonthInDate)
        return monthInDate(at.date().month());
    return formatDateTime(w.pattern, at);
}

QVariant fuelCell(const Dataset& list, const CellWrite& w)
{
    // vidano is converted first: it fails even when the fuel has no name.
    const Variant issued = read(list, w.fields.at(1));
    if (issued.isNull())
        cannotPrint(w.fields.at(1), w, u"не заполнено поле"_qs);
    bool number = false;
    const double amount = issued.raw().toDouble(&number);
    if (!number || !std::isfinite(amount))
        cannotPrint(w.fields.at(1), w, u"не является числом поле"_qs);
    // Half to the even neighbour: 12.5 gives 12, 13.5 gives 14.
    const int saved = std::fegetround();
    // nearbyint follows the thread's current rounding mode, so the mode is set for this one call
    // and then put back for the code that runs afterwards.
    std::fesetround(FE_TONEAREST);
    const double whole = std::nearbyint(amount);
    std::fesetround(saved);
    // Tested after the rounding, because the rounded number is the one that is printed.
    if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
        cannotPrint(w.fields.at(1), w, u"вне допустимого диапазона число в поле"_qs);
    const Variant fuel = read(list, w.fields.at(0));
    if (fuel.isNull())
        return {};
    return QString(fuel.raw().toString() + w.pattern + QString::number(qint64(whole)));
}

QVariant routeLine(const Dataset& list, const CellWrite& w)
{
    const Variant a = read(list, w.fields.at(0));
    const Variant b = read(list, w.fields.at(1));
    // Only a Null drops the line; an empty text is still joined, so an empty A and "Порт" give " -
    // Порт".
    if (a.isNull() || b.isNull())
        return {};
    return QString(a.raw().toString() + u" - "_qs + b.raw().toString());
}

// Each field as a whole number: a Null, a fraction or a text that is no
// whole number stops the print naming the field.
QVariant hourSum(const Dataset& list, const CellWrite& w)
{
    qint64 sum = 0;
    for (const QString& field : w.fields) {
        const Variant v = read(list, field);
        if (v.isNull())
            cannotPrint(field, w, u"не заполнено поле"_qs);
        const QVariant& raw = v.raw();
        std::optional<qint64> whole;
        if (raw.typeId() == QMetaType::QString) {
            bool ok = false;
            const qint64 i = raw.toString().trimmed().toLongLong(&ok);
            if (ok)
                whole = i;
        } else {
            bool ok = false;
            const double d = raw.toDouble(&ok);
            // 8.0 passes and 8.5 does not. Below 1e15 a double holds every whole number exactly,
            // so the conversion to qint64 loses nothing. Text takes the branch above, where "8"
            // passes but "8.0" is refused.
            if (ok && std::isfinite(d) && d == std::floor(d) && std::abs(d) < 1e15)
                whole = qint64(d);
        }
        if (!whole)
            cannotPrint(field, w, u"не целое число в поле"_qs);
        sum += *whole;
    }
    return double(sum);
}

bool holds(const Dataset& list, const CellWrite& w)
{
    // NonZero and Zero are exact opposites, so a pair of writes to one cell on the same condition
    // field always gives one write. A Null passes NonZero: a plain field that is its own condition
    // is then written as Null, while a date field under such a condition must be filled.
    switch (w.when) {
    case When::Always: return true;
    case When::NonZero: return read(list, w.condition).differsFromZero();
    case When::Zero: return !read(list, w.condition).differsFromZero();
    case When::NotNull: return !read(list, w.condition).isNull();
    }
    return false;
}

QVariant valueOf(const Dataset& list, const CellWrite& w)
{
    switch (w.rule) {
    case Rule::Plain: return read(list, w.fields.at(0)).raw();
    case Rule::Date:
    case Rule::MonthInDate: return dateText(list, w);
    case Rule::FuelCell: return fuelCell(list, w);
    case Rule::RouteLine: return routeLine(list, w);
    case Rule::HourSum: return hourSum(list, w);
    }
    return {};
}

bool inKinds(const Variant& kind, std::initializer_list<int> kinds)
{
    if (kind.isNull())
        return false;
    bool ok = false;
    // Compared as a double, so a fractional kind such as 2.5 matches nothing instead of being cut
    // to 2.
    const double k = kind.raw().toDouble(&ok);
    return ok && std::any_of(kinds.begin(), kinds.end(), [k](int i) { return k == i; });
}

} // namespace

WaybillForm waybillForm(const Variant& kind, PrintVariant variant, int formChoice, const Variant& watermark)
{
    if (inKinds(kind, {1}))
        return WaybillForm::ListAuto;
    if (inKinds(kind, {2, 3, 4, 5})) {
        if (variant == PrintVariant::Journal)
            return WaybillForm::ListGruz;
        // The choice is tested before the watermark, so a marked waybill printed as Form4P gets
        // the plain ListGruz4p template. A choice other than Form4P falls through to the ListGruz
        // forms.
        if (formChoice == Form4P)
            return WaybillForm::ListGruz4p;
        // 0 and Null both mean no mark.
        return !watermark.isNull() && watermark.differsFromZero() ? WaybillForm::ListGruzWatermark
                                                                   : WaybillForm::ListGruz;
    }
    if (inKinds(kind, {7}))
        return WaybillForm::ListTrakt;
    if (inKinds(kind, {6, 9}))
        return WaybillForm::ListBus;
    return WaybillForm::None;
}

QString templateName(WaybillForm form)
{
    switch (form) {
    case WaybillForm::ListAuto: return u"ListAuto.xlt"_qs;
    case WaybillForm::ListGruz: return u"ListGruz.xlt"_qs;
    case WaybillForm::ListGruzWatermark: return u"ListGruzWatermark.xlt"_qs;
    case WaybillForm::ListGruz4p: return u"ListGruz4p.xlt"_qs;
    case WaybillForm::ListTrakt: return u"ListTrakt.xlt"_qs;
    case WaybillForm::ListBus: return u"ListBus.xlt"_qs;
    case WaybillForm::None: break;
    }
    return {};
}

void PrintWaybill(Dataset& list, PrintVariant variant, int formChoice, QWidget* parent)
{
    // The order matters: `code` is read only once the list is known to be open and to have a row.
    // A row with a Null code counts as no waybill.
    if (!list.isOpen() || list.isEmpty() || read(list, u"code"_qs).isNull()) {
        // The journal's "Печать" on an empty list does nothing at all.
        if (variant == PrintVariant::MainWindow)
            ui::showMessage(u"Сперва необходимо добавить путевой лист."_qs, parent);
        return;
    }
    // Both fields are read whatever the kind, so a list without a watermark column stops the print
    // even for a kind that never uses the mark.
    const WaybillForm form = waybillForm(read(list, u"code_vid_ts"_qs), variant, formChoice,
                                         read(list, u"watermark"_qs));
    if (form == WaybillForm::None)
        return;
    const CellMap& map = cellMap(form, variant);
    // A writer destroyed before it shows (a failed write) discards its
    // workbook and releases MyExcel and MySheets: nothing is left behind.
    TExcelWriter writer(SQL->MyExcel, SQL->MySheets);
    writer.OpenTemplate(QDir(ExcelSettings::templatesDir()).filePath(templateName(form)));
    // The map counts sheets from 0 and SelectSheet from 1; the template therefore needs at least
    // as many sheets as the map has, in the same order.
    for (size_t sheet = 0; sheet < map.size(); ++sheet) {
        writer.SelectSheet(int(sheet) + 1);
        for (const CellWrite& w : map[sheet])
            if (holds(list, w))
                writer.SetValue(w.cell, w.cell, valueOf(list, w));
    }
    writer.ShowAndRelease();
}

void printFromMainWindow()
{
    forms::MainFrame& frame = forms::mainFrame();
    // Without a radio group on the frame the choice falls back to Form4S.
    const int choice = frame.printFormChoice() ? frame.printFormChoice()->ItemIndex() : Form4S;
    PrintWaybill(SQL->spTRoute, PrintVariant::MainWindow, choice, frame.frameWidget());
}

} // namespace vesk::waybills
