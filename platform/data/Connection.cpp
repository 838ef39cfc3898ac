/*
 * Holds at most one session, opened on demand and closed when the count of open datasets falls to
 * zero. Closing takes the sign-in ticket from the session, and the next opening gives it to the
 * new one, so a reconnect needs no new sign-in. New settings end this chain by dropping both
 * session and ticket.
 */
#include "data/Connection.h"

#include "data/OdbcSession.h"
#include "format/Errors.h"
#include "server/EmbeddedServer.h"

#include <QDir>

namespace vesk {

Connection::Connection(QObject* parent) : QObject(parent) {}

Connection::~Connection() = default;

void Connection::setConnectionString(const QString& text)
{
    // The connection is set up anew: the session of the old settings ends,
    // and nobody is signed in on the new ones.
    session_.reset();
    ticket_.clear();
    // The timeout is not part of the string, so it is carried over the settings that parse builds
    // afresh.
    const int timeout = settings_.connectTimeoutSeconds;
    connectionString_ = text;
    settings_ = parse(text);
    settings_.connectTimeoutSeconds = timeout;
}

ConnectionSettings Connection::parse(const QString& text)
{
    // The password comes first and may itself hold ";": a value runs up to
    // the next ";" that starts a known key.
    static const QStringList keys = {u"Provider"_qs, u"Password"_qs, u"Persist Security Info"_qs,
                                     u"User ID"_qs, u"Initial Catalog"_qs, u"Data Source"_qs};
    // Gives the known key that starts at a position, or an empty string. Keys whose values are not
    // stored are listed too, because they must still end the value before them.
    auto keyAt = [&](qsizetype pos) -> QString {
        for (const QString& k : keys)
            if (text.mid(pos).startsWith(k + u'=', Qt::CaseInsensitive))
                return k;
        return {};
    };
    ConnectionSettings s;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const QString key = keyAt(pos);
        qsizetype valueStart;
        if (key.isEmpty()) {
            const qsizetype eq = text.indexOf(u'=', pos);
            if (eq < 0)
                break;
            valueStart = eq + 1;
        } else {
            valueStart = pos + key.size() + 1;
        }
        qsizetype end = valueStart;
        // In "Password=a;b;User ID=x" the first ";" is followed by no known key, so the search
        // goes on and the password is "a;b". The last value has no such end and runs to the end of
        // the text.
        while (true) {
            end = text.indexOf(u';', end);
            if (end < 0 || !keyAt(end + 1).isEmpty())
                break;
            ++end;
        }
        const QString value = text.mid(valueStart, end < 0 ? -1 : end - valueStart);
        if (key == u"Password")
            s.password = value;
        else if (key == u"User ID")
            s.login = value;
        else if (key == u"Initial Catalog")
            s.catalogue = value;
        else if (key == u"Data Source")
            s.server = value;
        if (end < 0)
            break;
        pos = end + 1;
    }
    return s;
}

std::unique_ptr<Session> Connection::openSession(const ConnectionSettings& settings)
{
    QString server = settings.server.trimmed();
    if (server.startsWith(u'~'))
        server = QDir::homePath() + server.mid(1);
    if (server.startsWith(u'/'))
        return server::openEmbeddedSession(server, settings.catalogue);
    return std::make_unique<OdbcSession>(settings);
}

void Connection::open()
{
    if (session_)
        return;
    session_ = openSession(settings_);
    if (!ticket_.isEmpty())
        session_->resumeSignIn(ticket_);
}

void Connection::close()
{
    // The ticket must be read before the session goes. When nothing is open, the one saved earlier
    // stays.
    if (session_)
        ticket_ = session_->signInTicket();
    session_.reset();
}

QByteArray Connection::signInTicket() const { return session_ ? session_->signInTicket() : ticket_; }

Session& Connection::session()
{
    open();
    return *session_;
}

void Connection::datasetOpened() { ++openDatasets_; }

void Connection::datasetClosed()
{
    // A surplus call leaves the count at 0 and closes nothing.
    if (openDatasets_ > 0 && --openDatasets_ == 0 && !keepConnection_)
        close();
}

} // namespace vesk
