#pragma once
// A catalogue of the embedded server in a temporary folder, for tests.

#include "server/Catalogue.h"

#include <QString>
#include <QTemporaryDir>

namespace vesk::testing {

struct TestCatalogue {
    QTemporaryDir dir;
    QString name = QStringLiteral("Vesk");

    explicit TestCatalogue(bool demo = true)
    {
        vesk::server::createCatalogue(dir.path(), name);
        if (demo)
            vesk::server::loadDemo(dir.path(), name, QStringLiteral("demo"));
    }

    QString connectionString(const QString& password = QString()) const
    {
        return QStringLiteral("Provider=SQLOLEDB.1;Password=") + password
               + QStringLiteral(";Persist Security Info=True;User ID=sa;Initial Catalog=") + name
               + QStringLiteral(";Data Source=") + dir.path();
    }
};

} // namespace vesk::testing
