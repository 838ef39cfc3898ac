/*
 * Runs procedures and statements on SQL Server through a named Qt ODBC connection that lives as
 * long as the session. The constructor checks the settings, builds the connection text and opens
 * the connection; later calls look it up by name. A procedure call is bound by position from its
 * declarations, and its rows are copied out before its output values are read. A batch runs those
 * same calls inside one transaction. Driver errors end in fail(), which throws DatabaseError.
 */
#include "data/OdbcSession.h"

#include "format/Errors.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace vesk {
namespace {

// Gives each session a connection name of its own, since Qt would replace an existing connection
// of the same name. Being atomic, it stays correct when sessions are built in several threads.
QAtomicInt connectionCounter;

QString baseName(const QString& procedure)
{
    // Cuts a procedure number off the name: "proc;1" becomes "proc".
    const qsizetype semi = procedure.indexOf(u';');
    return semi < 0 ? procedure : procedure.left(semi);
}

FieldType typeFromSql(const QString& typeName)
{
    const QString t = typeName.toLower();
    if (t == u"int" || t == u"smallint" || t == u"tinyint" || t == u"bigint")
        return FieldType::Integer;
    if (t == u"bit")
        return FieldType::Boolean;
    if (t == u"float" || t == u"real" || t == u"decimal" || t == u"numeric" || t == u"money")
        return FieldType::Float;
    // Matching by part of the name takes in variants such as "datetime2" and "smalldatetime".
    if (t.contains(u"date") || t.contains(u"time"))
        return FieldType::DateTime;
    return FieldType::Text;
}

FieldType typeFromMeta(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
        return FieldType::Integer;
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return FieldType::DateTime;
    default:
        return FieldType::Text;
    }
}

[[noreturn]] void fail(const QSqlError& error)
{
    // The server's own message is preferred; text() is the fallback when the driver reports an
    // error without one.
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    throw DatabaseError(text);
}

std::vector<ResultSet> readResultSets(QSqlQuery& q)
{
    std::vector<ResultSet> sets;
    do {
        // In a do-while loop, continue goes on to the nextResult() test, so a result without rows,
        // such as an update count, is skipped and reading carries on. A select that returns no
        // rows still adds a set with its columns.
        if (!q.isSelect())
            continue;
        ResultSet rs;
        const QSqlRecord rec = q.record();
        for (int c = 0; c < rec.count(); ++c)
            rs.addColumn(rec.fieldName(c), typeFromMeta(rec.field(c).metaType()));
        while (q.next()) {
            rs.appendRow();
            for (int c = 0; c < rec.count(); ++c)
                rs.setValue(rs.rowCount() - 1, c, q.value(c));
        }
        sets.push_back(std::move(rs));
    } while (q.nextResult());
    return sets;
}

} // namespace

namespace {
// An ODBC connection text is "key=value;...": a ";" in a value would end it
// and start an attribute of its own, and braces quote. Names of servers and
// catalogues never need them.
void checkAttributeValue(const QString& value, const QString& what, const QString& where)
{
    if (value.contains(u';') || value.contains(u'{') || value.contains(u'}'))
        throw DatabaseError(u"The %1 \"%2\" contains \";\", \"{\" or \"}\", which the connection to the "
                            "server cannot take. Correct it in %3."_qs.arg(what, value.left(80), where));
}
} // namespace

QString OdbcSession::odbcConnectionText(const ConnectionSettings& s)
{
    checkAttributeValue(s.server, u"server name"_qs, u"the workstation's settings"_qs);
    checkAttributeValue(s.catalogue, u"catalogue name"_qs, u"param.ini"_qs);
    QString text = u"DRIVER={FreeTDS};SERVER=%1;DATABASE=%2;TDS_Version=7.4;ClientCharset=UTF-8;"_qs
                       .arg(s.server, s.catalogue);
    // A server given as "host\instance" or "host,1500" already says how to find its port, so only
    // a plain "host" gets the default one.
    if (!s.server.contains(u'\\') && !s.server.contains(u','))
        text += u"PORT=1433;"_qs;
    return text;
}

QString OdbcSession::braceQuoted(const QString& value)
{
    // The value "a}b;c" becomes "{a}}b;c}": the doubled brace reads as one character and the
    // semicolon stays inside the value.
    QString quoted = value;
    quoted.replace(u"}"_qs, u"}}"_qs);
    return u'{' + quoted + u'}';
}

QString OdbcSession::credentialAttributes(const ConnectionSettings& s)
{
    return u"UID="_qs + braceQuoted(s.login) + u";PWD="_qs + braceQuoted(s.password) + u';';
}

OdbcSession::OdbcSession(const ConnectionSettings& settings)
    : connectionName_(u"vesk-odbc-%1"_qs.arg(connectionCounter.fetchAndAddRelaxed(1)))
{
    if (settings.server.trimmed().isEmpty())
        throw DatabaseError(u"No database server is set for this workstation."_qs);
    const QString text = odbcConnectionText(settings);
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_qs, connectionName_);
    if (!db.isValid()) {
        // The handle must let go of the connection before removeDatabase(), otherwise Qt warns
        // that it is still in use. A throwing constructor runs no destructor, so the name has to
        // be removed here.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
        throw DatabaseError(u"The ODBC driver is not installed."_qs);
    }
    // The login and password go in as brace-quoted attributes of our own:
    // Qt's driver would append them unquoted, so a ";" in a password could
    // end it and add an attribute.
    db.setDatabaseName(text + credentialAttributes(settings));
    // arg() replaces both occurrences of %1, so the login and the connection get the same limit in
    // seconds.
    db.setConnectOptions(u"SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1"_qs.arg(
        settings.connectTimeoutSeconds));
    if (!db.open()) {
        // The error is copied out first because the handle it comes from is dropped on the next
        // line.
        const QSqlError error = db.lastError();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
        fail(error);
    }
}

OdbcSession::~OdbcSession()
{
    {
        // The inner scope ends the handle's life before removeDatabase(); the false argument keeps
        // the lookup from opening a closed connection.
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

std::vector<ParamDecl> OdbcSession::describeProcedure(const QString& name)
{
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    q.prepare(u"SELECT p.name, TYPE_NAME(p.user_type_id), p.is_output, p.max_length "
              "FROM sys.parameters p WHERE p.object_id = OBJECT_ID(?) ORDER BY p.parameter_id"_qs);
    q.addBindValue(baseName(name));
    if (!q.exec())
        fail(q.lastError());
    std::vector<ParamDecl> decls;
    // The server's catalogue has no row for a procedure's return code, so it is put first by hand,
    // where callProcedure() looks for it. An unknown procedure yields this entry alone, as
    // OBJECT_ID gives NULL.
    decls.push_back({u"@RETURN_VALUE"_qs, FieldType::Integer, ParamDirection::ReturnValue, 0});
    while (q.next())
        decls.push_back({q.value(0).toString(), typeFromSql(q.value(1).toString()),
                         q.value(2).toBool() ? ParamDirection::InputOutput : ParamDirection::Input,
                         q.value(3).toInt()});
    return decls;
}

CallResult OdbcSession::callProcedure(const QString& name, const std::vector<ParamDecl>& params,
                                      const std::vector<QVariant>& values, int timeoutSeconds)
{
    // With a return value and two parameters the text becomes "{? = call name(?, ?)}"; with no
    // declarations at all it is "{call name()}".
    QString call = u"{"_qs;
    int first = 0;
    if (!params.empty() && params[0].direction == ParamDirection::ReturnValue) {
        call += u"? = "_qs;
        first = 1;
    }
    call += u"call "_qs + baseName(name) + u"("_qs;
    for (size_t i = first; i < params.size(); ++i)
        call += i == size_t(first) ? u"?"_qs : u", ?"_qs;
    call += u")}"_qs;

    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    q.setForwardOnly(true);
    q.prepare(call);
    for (size_t i = 0; i < params.size(); ++i) {
        const QSql::ParamType dir = params[i].direction == ParamDirection::Input ? QSql::In
                                    : params[i].direction == ParamDirection::InputOutput
                                        ? QSql::InOut
                                        : QSql::Out;
        // Placeholders and declarations share one numbering, the return value being number 0, so
        // values must be in the same order as params. A missing value at the end is bound as Null.
        q.bindValue(int(i), i < values.size() ? values[i] : QVariant(), dir);
    }
    Q_UNUSED(timeoutSeconds); // the ODBC driver keeps the login time-out only
    if (!q.exec())
        fail(q.lastError());
    CallResult result;
    // SQL Server sends output parameters and the return code after the rows, so they are complete
    // only once every result set has been read.
    result.resultSets = readResultSets(q); // before the output values
    for (size_t i = 0; i < params.size(); ++i)
        result.parameterValues.push_back(q.boundValue(int(i)));
    return result;
}

std::vector<CallResult> OdbcSession::callProcedures(const std::vector<ProcedureCall>& calls, int timeoutSeconds)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (!db.transaction())
        fail(db.lastError());
    // Undoes the transaction on every way out before done is set: an exception from a call, the
    // early return below or a failed commit.
    struct Rollback {
        QSqlDatabase& db;
        bool done = false;
        ~Rollback()
        {
            if (!done)
                db.rollback();
        }
    } rollback{db};
    std::vector<CallResult> results;
    for (const ProcedureCall& call : calls) {
        // The call looks up the same connection by name and so runs inside the transaction begun
        // above.
        results.push_back(callProcedure(call.name, call.params, call.values, timeoutSeconds));
        const bool withReturn = !call.params.empty() && call.params[0].direction == ParamDirection::ReturnValue;
        // A return code of -1 stops the batch without an exception. If the second of three calls
        // returns it, the caller gets two results, the third call never runs and the first is
        // rolled back.
        if (withReturn && !results.back().parameterValues.empty()
            && results.back().parameterValues[0].toInt() == -1)
            return results;
    }
    if (!db.commit())
        fail(db.lastError());
    rollback.done = true;
    return results;
}

CallResult OdbcSession::runStatement(const QString& sql, const NamedValues& params, int timeoutSeconds)
{
    Q_UNUSED(timeoutSeconds);
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    q.setForwardOnly(true);
    q.prepare(sql);
    // Names in params come without the colon that marks a placeholder in the SQL text.
    for (const auto& [name, value] : params)
        q.bindValue(u':' + name, value);
    if (!q.exec())
        fail(q.lastError());
    CallResult result;
    result.resultSets = readResultSets(q);
    return result;
}

} // namespace vesk
