/*
 * Holds the table of procedures and gives their bodies access to the values of a call. The table
 * is filled on first use and searched by a normalised name; the procedure found is then run with a
 * ProcedureContext, which reads arguments by parameter name, converts or rejects them, and puts
 * outputs and rows into the caller's result. The context only refers to the procedure, the values
 * and the result, so all three must outlive it.
 */
#include "server/Procedure.h"

#include "format/DateTimeFormat.h"
#include "format/Errors.h"
#include "format/NumberFormat.h"

namespace vesk::server {

ParamDecl in(const char* name, FieldType type, int size)
{
    return ParamDecl{QString::fromLatin1(name), type, ParamDirection::Input, size};
}

ParamDecl inOut(const char* name, FieldType type, int size)
{
    return ParamDecl{QString::fromLatin1(name), type, ParamDirection::InputOutput, size};
}

namespace {
// "USP_Users;1" and "usp_users" give the same key, "usp_users".
QString keyOf(QStringView name)
{
    const qsizetype semi = name.indexOf(u';');
    return (semi < 0 ? name : name.left(semi)).toString().toLower();
}
} // namespace

int Procedure::placeOf(QStringView name) const
{
    // A miss in the index is not final: the list is still searched, which also serves a procedure
    // whose index does not fit its parameters.
    if (indexed())
        if (const auto place = places.find(name))
            return *place;
    for (size_t i = 0; i < params.size(); ++i)
        if (params[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int Procedure::placeOf(const char* latin1Name) const
{
    // Tried with the Latin-1 name first, so a QString is made only when the index gives no answer.
    if (indexed())
        if (const auto place = places.find(latin1Name))
            return *place;
    return placeOf(QString::fromLatin1(latin1Name));
}

void ProcedureTable::add(Procedure procedure)
{
    // A procedure may arrive with places already filled, for instance as a copy of a registered
    // one; they are rebuilt from its parameters.
    procedure.places.clear();
    for (size_t i = 0; i < procedure.params.size(); ++i)
        procedure.places.add(procedure.params[i].name, int(i));
    const QString key = keyOf(procedure.name);
    Q_ASSERT(!index_.contains(key));
    // The size before the append is the new entry's position, and the key was taken before the
    // move empties the name. Positions stay right when the vector grows, where pointers would not.
    index_.insert(key, procedures_.size());
    procedures_.push_back(std::move(procedure));
}

const Procedure* ProcedureTable::find(QStringView name) const
{
    const auto it = index_.constFind(keyOf(name));
    // The pointer holds until the next add, which may move the entries.
    return it == index_.cend() ? nullptr : &procedures_[*it];
}

namespace {
ProcedureTable& table()
{
    // Registration runs once, at the first request for the table, even when several threads ask
    // together.
    static ProcedureTable t = [] {
        ProcedureTable all;
        registerCoreProcedures(all);
        registerFuelProcedures(all);
        registerTransportProcedures(all);
        registerWaybillProcedures(all);
        return all;
    }();
    return t;
}
} // namespace

const ProcedureTable& procedures() { return table(); }

void addProcedureForTesting(Procedure procedure) { table().add(std::move(procedure)); }

// Without a batch cache the context points at its own. A copied context would still point at the
// cache of the first, so pass it by reference.
ProcedureContext::ProcedureContext(Database& database, const Procedure& procedure,
                                   const std::vector<QVariant>& values, CallResult& result, RunCache* cache)
    : db(database), procedure_(procedure), values_(values), result_(result), cache_(cache ? cache : &ownCache_)
{
}

// Creates an empty entry for a new key. The reference stays valid while other keys are added,
// until the cache is cleared.
std::any& ProcedureContext::kept(const QString& key) { return (*cache_)[key]; }

int ProcedureContext::indexOf(const char* name) const
{
    const int i = procedure_.placeOf(name);
    if (i >= 0)
        return i;
    throw DatabaseError(u"Procedure %1 has no parameter %2"_qs.arg(procedure_.name, QLatin1String(name)));
}

QVariant ProcedureContext::raw(const char* name) const
{
    const int i = indexOf(name);
    // A value that was not sent reads as Null.
    return size_t(i) < values_.size() ? values_[i] : QVariant();
}

bool ProcedureContext::isNull(const char* name) const { return raw(name).isNull(); }

void ProcedureContext::badValue(const char* name, const QString& what) const
{
    throw DatabaseError(u"%1: parameter %2 ('%3') is not a valid %4."_qs.arg(
        procedure_.name, QLatin1String(name), raw(name).toString(), what));
}

std::optional<qint64> ProcedureContext::integer(const char* name) const
{
    const QVariant v = raw(name);
    if (v.isNull())
        return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::Bool:
        return v.toLongLong();
    case QMetaType::Double:
        // 12.0 gives 12, while 12.5 is an error and is not rounded. badValue never returns, so no
        // case runs into the next.
        if (v.toDouble() == double(qint64(v.toDouble())))
            return qint64(v.toDouble());
        badValue(name, u"integer"_qs);
    case QMetaType::QString:
        if (auto n = parseInteger(v.toString().trimmed()))
            return n;
        badValue(name, u"integer"_qs);
    default:
        badValue(name, u"integer"_qs);
    }
}

std::optional<double> ProcedureContext::number(const char* name) const
{
    const QVariant v = raw(name);
    if (v.isNull())
        return std::nullopt;
    // A boolean is refused here, though integer takes it as 0 or 1.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    case QMetaType::QString:
        if (auto n = parseFloat(v.toString().trimmed()))
            return n;
        badValue(name, u"number"_qs);
    default:
        badValue(name, u"number"_qs);
    }
}

std::optional<QDateTime> ProcedureContext::dateTime(const char* name) const
{
    const QVariant v = raw(name);
    if (v.isNull())
        return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    // A date without a time becomes midnight at its start.
    case QMetaType::QDate:
        return QDateTime(v.toDate(), QTime(0, 0));
    case QMetaType::QString:
        if (auto d = parseDateTime(v.toString().trimmed()))
            return d;
        badValue(name, u"date"_qs);
    default:
        badValue(name, u"date"_qs);
    }
}

QString ProcedureContext::text(const char* name) const
{
    const QVariant v = raw(name);
    if (v.isNull())
        return {};
    // Doubles go through the system's own number format; other kinds use the variant's conversion.
    if (v.typeId() == QMetaType::Double)
        return floatToStr(v.toDouble());
    return v.toString();
}

qint64 ProcedureContext::requireInteger(const char* name) const
{
    if (auto v = integer(name))
        return *v;
    throw DatabaseError(u"Procedure or function '%1' expects parameter '%2', which was not supplied."_qs.arg(
        procedure_.name, QLatin1String(name)));
}

QDateTime ProcedureContext::requireDateTime(const char* name) const
{
    if (auto v = dateTime(name))
        return *v;
    throw DatabaseError(u"Procedure or function '%1' expects parameter '%2', which was not supplied."_qs.arg(
        procedure_.name, QLatin1String(name)));
}

void ProcedureContext::setOutput(const char* name, const QVariant& value)
{
    // Parameter 0 is written to slot 1. Slot 0 is filled by the server after the body has ended.
    const int i = indexOf(name) + 1; // after the return value
    if (size_t(i) < result_.parameterValues.size())
        result_.parameterValues[i] = value;
}

void ProcedureContext::select(const QString& text, std::initializer_list<QVariant> binds, const TypeHints& hints)
{
    Statement st = sql(text);
    st.bindAll(binds);
    addResult(st.fetchAll(hints));
}

} // namespace vesk::server
