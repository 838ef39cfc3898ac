#pragma once
// Small datasets for the grid tests: rows built in memory and adopted, so
// the grid sees exactly what a fetched list would give it.

#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "wire/ResultSet.h"

#include <QDateTime>
#include <QVariant>
#include <initializer_list>
#include <vector>

namespace vesk::testing {

// A dataset whose "server" returns the rows set last.
class RowsDataset : public Dataset {
public:
    explicit RowsDataset(const QString& name = QStringLiteral("spTest")) : Dataset(name) {}
    ResultSet served;

protected:
    ResultSet fetchRows() override { return served; }
};

struct ColumnSpec {
    const char* name;
    FieldType type;
};

inline ResultSet makeRows(std::initializer_list<ColumnSpec> columns,
                          std::initializer_list<std::vector<QVariant>> rows)
{
    ResultSet rs;
    for (const ColumnSpec& c : columns)
        rs.addColumn(QString::fromUtf8(c.name), c.type);
    int r = 0;
    for (const auto& values : rows) {
        rs.appendRow();
        for (int c = 0; c < int(values.size()); ++c)
            rs.setValue(r, c, values[c]);
        ++r;
    }
    return rs;
}

inline const QVariant Null;

} // namespace vesk::testing
