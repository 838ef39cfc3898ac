/*
 * Owns the connection, the stored procedures and the queries of the program, and keeps lists and
 * their details in step. The Scroll methods put a list back on a row by its key through
 * returnToRow; the after-scroll methods hand the current row's keys to the detail procedures and
 * requery them. The procedures come from the VESK_STORED_PROCS list, which the constructor expands
 * twice: to construct them and to set them up.
 */
#include "SQL1.h"

#include "data/Variant.h"

TSQL* SQL = nullptr;

namespace {

// For the four plain queries only; each stored procedure brings its own timeout from the list.
constexpr int kQueryTimeout = 30;

// Keys are compared as values: a null field equals no argument.
bool keyEquals(const vesk::Dataset& ds, int row, int column, const vesk::Variant& wanted)
{
    // A field the dataset does not have matches nothing, so the search ends on the last row.
    if (column < 0)
        return false;
    const vesk::Variant v(ds.value(row, column));
    return !v.isNull() && v == wanted;
}

} // namespace

// Finds the first row whose key fields equal the arguments, or the last row,
// and moves there with the bound controls suspended; the list's after-scroll
// handler runs once, for that row.
void returnToRow(vesk::Dataset& ds, RowKeys keys)
{
    // Without rows the target would be -1.
    if (!ds.isOpen() || ds.isEmpty())
        return;
    // Field names are resolved once here, not again for every row.
    std::vector<std::pair<int, vesk::Variant>> columns;
    for (const auto& [field, value] : keys)
        columns.emplace_back(ds.fieldIndex(QString::fromLatin1(field)), value);
    const int n = ds.recordCount();
    // Stays the last row unless a match is found. With no keys at all the first row matches.
    int target = n - 1;
    for (int r = 0; r < n; ++r) {
        bool all = true;
        for (const auto& [column, value] : columns)
            if (!keyEquals(ds, r, column, value)) {
                all = false;
                break;
            }
        if (all) {
            target = r;
            break;
        }
    }
    ds.disableControls();
    ds.setCurrentRow(target);
    ds.enableControls();
}

TSQL::TSQL(QObject* parent)
    : GuardedHandlers(parent)
#define VESK_INIT_PROC(member, procedure, timeout) , member(QStringLiteral(#member), QStringLiteral(procedure))
      VESK_STORED_PROCS(VESK_INIT_PROC)
#undef VESK_INIT_PROC
    , qUpdate(u"qUpdate"_qs)
    , qFilter(u"qFilter"_qs)
    , qFilChek(u"qFilChek"_qs)
    , ADOArithabort(u"ADOArithabort"_qs)
{
    conn.setConnectionTimeout(60);
    conn.setCommandTimeout(60);
    conn.setKeepConnection(false);
// Adds each procedure to all_, where datasetByName looks, so an entry in the list needs no further
// registration.
#define VESK_SETUP_PROC(member, procedure, timeout) \
    member.setConnection(&conn);                  \
    member.setCommandTimeout(timeout);            \
    all_.push_back(&member);
    VESK_STORED_PROCS(VESK_SETUP_PROC)
#undef VESK_SETUP_PROC
    for (vesk::Query* q : {&qUpdate, &qFilter, &qFilChek, &ADOArithabort}) {
        q->setConnection(&conn);
        q->setCommandTimeout(kQueryTimeout);
        all_.push_back(q);
    }
    ADOArithabort.setSql(u"set arithabort on"_qs);
    // Kept switched off: the staging lists are shown whole.
    spVrem_expense.setFilterText(u"code=1"_qs);
    spVrem_counter.setFilterText(u"code=1"_qs);
}

TSQL::~TSQL() = default;

vesk::DatasetModel& TSQL::source(vesk::Dataset& dataset)
{
    // Creates an empty slot on the first request, so every later request for the same dataset gets
    // the same model.
    auto& slot = sources_[&dataset];
    if (!slot)
        slot = std::make_unique<vesk::DatasetModel>(&dataset);
    return *slot;
}

vesk::Dataset* TSQL::datasetByName(QStringView name)
{
    // Returns the first match, ignoring case, or null, which the caller must check.
    for (vesk::Dataset* d : all_)
        if (d->name().compare(name, Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}

void TSQL::ScrollConsumption(int object, int fuel)
{
    // -1 means no object: the cursor stays where it is instead of going to the last row.
    if (object == -1)
        return;
    returnToRow(spConsumption, {{"code", QVariant(object)}, {"code_fuel", QVariant(fuel)}});
}

void TSQL::ScrollOrder(int object, int fuel)
{
    if (object == -1)
        return;
    returnToRow(spSort, {{"code_storage", QVariant(object)}, {"code_fuel", QVariant(fuel)}});
}

void TSQL::ScrollCounter(int object, const QDateTime& readingDate)
{
    if (object == -1)
        return;
    returnToRow(spCounters, {{"code_storage", QVariant(object)}, {"data", QVariant(readingDate)}});
}

void TSQL::ScrollObject(int object)
{
    if (object == -1)
        return;
    returnToRow(spStorage_obj, {{"code", QVariant(object)}});
}

void TSQL::ScrollPlan(int limitRow)
{
    if (limitRow == -1)
        return;
    returnToRow(spPlanned, {{"code", QVariant(limitRow)}});
}

void TSQL::ScrollTConsumption(int vehicle)
{
    if (vehicle == -1)
        return;
    returnToRow(spTConsumption, {{"code", QVariant(vehicle)}});
}

void TSQL::spConsumptionAfterScroll()
{
    // Both keys are read before any requery and passed on raw, so a total row's Null object
    // reaches the details as Null.
    const QVariant object = spConsumption.fieldByName(u"code").value().raw();
    const QVariant fuel = spConsumption.fieldByName(u"code_fuel").value().raw();
    for (vesk::StoredProc* detail : {&spComing, &spExpense}) {
        // A closed detail gets no parameters either; whoever opens it must set them first.
        if (!detail->isOpen())
            continue;
        detail->paramByName(u"@storage") = object;
        detail->paramByName(u"@fuel") = fuel;
        detail->requery();
    }
    if (spCounters.isOpen()) {
        // Meter readings are selected by object alone, without the fuel.
        spCounters.paramByName(u"@storage") = object;
        spCounters.requery();
    }
}

bool TSQL::overviewRowOnGas() const
{
    if (!spConsumption.isOpen() || spConsumption.isEmpty())
        return false;
    const vesk::Variant type = spConsumption.fieldByName(u"type").value();
    return !type.isNull() && type == vesk::Variant(QVariant(3));
}

void TSQL::spTConsumptionAfterScroll()
{
    // The routes follow the current vehicle only while their list is open.
    if (spTRoute.isOpen()) {
        spTRoute.paramByName(u"@code_ts") = spTConsumption.fieldByName(u"code").value().raw();
        spTRoute.requery();
    }
}

bool TSQL::vehicleHasPrintForms() const
{
    if (!spTConsumption.isOpen() || spTConsumption.isEmpty() || spTConsumption.fieldIndex(u"code_vid_ts") < 0)
        return false;
    const vesk::Variant kind = spTConsumption.fieldByName(u"code_vid_ts").value();
    if (kind.isNull())
        return false;
    // Compared as a number, so just the kinds 2 to 5 pass; a missing field, an empty list or a
    // Null kind has already given false.
    const double k = kind.toDouble();
    return k == 2 || k == 3 || k == 4 || k == 5;
}
