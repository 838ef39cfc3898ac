#pragma once
// The database connection of the data module.
//
// Set from the connection string
//   "Provider=SQLOLEDB.1;Password=..;Persist Security Info=True;User ID=..;Initial Catalog=..;Data Source=.."
// A Data Source that is a folder path (starting with "/" or "~") reaches the
// embedded server kept in that folder; any other names a SQL Server host or
// host\instance, reached through ODBC. The connection is not kept open for its
// own sake: it closes when its last open dataset closes and the next dataset
// to open reconnects. The operator signed in on it stays signed in across a
// reconnect: the connection keeps the server's sign-in ticket (never the
// password) and hands it to each session it opens. The connection string is
// never put into an error text.

#include "wire/Session.h"

#include <QObject>
#include <QString>
#include <memory>

namespace vesk {

class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(QObject* parent = nullptr);
    ~Connection() override;

    void setConnectionString(const QString& text);
    QString connectionString() const { return connectionString_; }
    const ConnectionSettings& settings() const { return settings_; }

    int connectionTimeout() const { return settings_.connectTimeoutSeconds; }
    void setConnectionTimeout(int seconds) { settings_.connectTimeoutSeconds = seconds; }
    int commandTimeout() const { return commandTimeout_; }
    void setCommandTimeout(int seconds) { commandTimeout_ = seconds; }
    bool keepConnection() const { return keepConnection_; }
    void setKeepConnection(bool keep) { keepConnection_ = keep; }

    void open();
    void close();
    bool connected() const { return session_ != nullptr; }

    // The session, reconnecting when the connection was closed.
    Session& session();
    // The server's ticket of the operator signed in on this connection
    // (empty when nobody is), for sessions opened elsewhere (a worker's).
    QByteArray signInTicket() const;

    // Kept by the datasets: the connection closes when the count returns to 0.
    void datasetOpened();
    void datasetClosed();
    int openDatasets() const { return openDatasets_; }

    // Parses a connection string; unknown keys are ignored.
    static ConnectionSettings parse(const QString& text);
    // Opens a session for the settings: the embedded server or ODBC.
    static std::unique_ptr<Session> openSession(const ConnectionSettings& settings);

private:
    QString connectionString_;
    ConnectionSettings settings_;
    int commandTimeout_ = 60;
    bool keepConnection_ = false;
    int openDatasets_ = 0;
    std::unique_ptr<Session> session_;
    QByteArray ticket_; // the sign-in of the sessions closed so far
};

} // namespace vesk
