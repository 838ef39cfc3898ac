#pragma once
// A catalogue of the embedded server in a temporary folder, for tests. The
// fixture writes and reads its tables through the server's own API, as
// vesk-db does: a client's session runs only the system's procedures and
// statements, and writes only for a signed-in operator.

#include "server/Catalogue.h"
#include "server/EmbeddedServer.h"
#include "server/Sqlite.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>
#include <vector>
#include <initializer_list>

namespace vesk::testing {

struct TestCatalogue {
    QTemporaryDir dir;
    QString name = QStringLiteral("Vesk");

    explicit TestCatalogue(bool demo = true)
    {
        if (!demo) {
            vesk::server::createCatalogue(dir.path(), name);
            return;
        }
        // The demo is loaded once per test program and copied: each of its
        // operators' passwords is hashed on its own, which takes a while.
        static const QTemporaryDir templateDir;
        static const QString templateFile = [] {
            vesk::server::createCatalogue(templateDir.path(), QStringLiteral("Vesk"));
            vesk::server::loadDemo(templateDir.path(), QStringLiteral("Vesk"), QStringLiteral("demo"));
            return vesk::server::catalogueFile(templateDir.path(), QStringLiteral("Vesk"));
        }();
        if (!QFile::copy(templateFile, file()))
            qFatal("cannot copy the demo catalogue");
        QFile(file()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    QString file() const { return vesk::server::catalogueFile(dir.path(), name); }

    QString connectionString(const QString& password = QString()) const
    {
        return QStringLiteral("Provider=SQLOLEDB.1;Password=") + password
               + QStringLiteral(";Persist Security Info=True;User ID=sa;Initial Catalog=") + name
               + QStringLiteral(";Data Source=") + dir.path();
    }

    // Runs one statement of the fixture with its values bound by position.
    void exec(const QString& sql, std::initializer_list<QVariant> values = {}) const
    {
        vesk::server::Database db(file(), false);
        db.run(sql, values);
    }

    // The first column of the first row (Null when there is none).
    QVariant scalar(const QString& sql, std::initializer_list<QVariant> values = {}) const
    {
        vesk::server::Database db(file(), false);
        vesk::server::Statement st = db.prepare(sql);
        st.bindAll(values);
        return st.step() ? st.value(0) : QVariant();
    }

    // Every row of a query, each as its columns' values.
    std::vector<QVariantList> rows(const QString& sql, std::initializer_list<QVariant> values = {}) const
    {
        vesk::server::Database db(file(), false);
        vesk::server::Statement st = db.prepare(sql);
        st.bindAll(values);
        std::vector<QVariantList> out;
        while (st.step()) {
            QVariantList row;
            for (int c = 0; c < st.columnCount(); ++c)
                row << st.value(c);
            out.push_back(row);
        }
        return out;
    }

    // The same with values bound by name (":code" for {u"code", v}).
    using NamedValues = std::initializer_list<std::pair<QString, QVariant>>;
    QVariant scalarNamed(const QString& sql, NamedValues values) const
    {
        vesk::server::Database db(file(), false);
        vesk::server::Statement st = db.prepare(sql);
        for (const auto& [name, value] : values)
            st.bind((u':' + name).toUtf8().constData(), value);
        return st.step() ? st.value(0) : QVariant();
    }
    void execNamed(const QString& sql, NamedValues values) const
    {
        vesk::server::Database db(file(), false);
        vesk::server::Statement st = db.prepare(sql);
        for (const auto& [name, value] : values)
            st.bind((u':' + name).toUtf8().constData(), value);
        st.run();
    }
};

} // namespace vesk::testing
