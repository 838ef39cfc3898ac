#pragma once
// A fetched result set, held column by column: each column keeps its values
// in one typed array and its nulls in another, so a large list costs little
// more memory than the values themselves.

#include "wire/FieldType.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <vector>

namespace vesk {

class ResultSet {
public:
    struct Column {
        QString name;
        FieldType type = FieldType::Text;
    };

    int columnCount() const { return int(columns_.size()); }
    int rowCount() const { return rows_; }
    const Column& column(int col) const { return columns_[col].info; }
    // Case-insensitive, as field names are; -1 when there is none.
    int columnIndex(QStringView name) const;

    bool isNull(int row, int col) const { return columns_[col].nulls[row] != 0; }
    qint64 integer(int row, int col) const; // Integer, Boolean, DateTime (wall clock)
    double real(int row, int col) const;    // Float; Integer widened
    const QString& text(int row, int col) const;
    QVariant value(int row, int col) const; // null QVariant for a null

    // Compares two rows on one column: nulls are below every value.
    int compare(int rowA, int rowB, int col) const;

    // Building, column types fixed first; then rows are appended.
    int addColumn(const QString& name, FieldType type);
    void reserve(int rows);
    void appendRow(); // a row of nulls, filled by the setters
    void setNull(int row, int col);
    void setInteger(int row, int col, qint64 v);
    void setReal(int row, int col, double v);
    void setText(int row, int col, QString v);
    void setDateTime(int row, int col, const QDateTime& v);
    void setDateTime(int row, int col, const QDate& date, const QTime& time); // wall clock, no time-zone lookup
    // Converts from a variant of any of the client's types; a null variant sets null.
    void setValue(int row, int col, const QVariant& v);
    // Changes a column's type where its values allow (Integer to Float, anything to Text).
    void retype(int col, FieldType type);

private:
    struct Store {
        Column info;
        std::vector<qint64> ints;
        std::vector<double> reals;
        std::vector<QString> texts;
        std::vector<std::uint8_t> nulls;
    };
    std::vector<Store> columns_;
    int rows_ = 0;
};

} // namespace vesk
