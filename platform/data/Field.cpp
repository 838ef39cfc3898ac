/*
 * Reads one column of whichever row the dataset's cursor stands on at the moment of the call, so
 * the same Field gives other values once the cursor moves. The readers first deal with a missing
 * row or a Null, then convert through Variant, except where the stored number can be taken
 * directly.
 */
#include "data/Field.h"

#include "data/Dataset.h"
#include "format/DateTimeFormat.h"
#include "format/NumberFormat.h"
#include "wire/ResultSet.h"

namespace vesk {

QString Field::name() const { return dataset_->fieldName(column_); }

FieldType Field::type() const { return dataset_->rows().column(column_).type; }

bool Field::isNull() const
{
    const int row = dataset_->currentRow();
    // The cursor counts visible rows while the result set is addressed by storage row: with
    // visible rows mapped to 2, 0, 1, cursor row 0 reads storage row 2.
    return row < 0 || dataset_->rows().isNull(dataset_->storageRow(row), column_);
}

Variant Field::value() const
{
    const int row = dataset_->currentRow();
    if (row < 0)
        return {};
    return Variant(dataset_->value(row, column_));
}

int Field::asInteger() const { return int(asInt64()); }

qint64 Field::asInt64() const
{
    const int row = dataset_->currentRow();
    if (row < 0)
        return 0;
    const ResultSet& rows = dataset_->rows();
    const int r = dataset_->storageRow(row);
    if (rows.isNull(r, column_))
        return 0;
    // An integer column is read straight from storage; other types go through the variant's
    // conversion.
    if (rows.column(column_).type == FieldType::Integer)
        return rows.integer(r, column_);
    return value().toInt64();
}

double Field::asFloat() const
{
    const int row = dataset_->currentRow();
    if (row < 0)
        return 0;
    const ResultSet& rows = dataset_->rows();
    const int r = dataset_->storageRow(row);
    if (rows.isNull(r, column_))
        return 0;
    const FieldType t = rows.column(column_).type;
    if (t == FieldType::Float || t == FieldType::Integer)
        return rows.real(r, column_);
    return value().toDouble();
}

QString Field::asString() const
{
    if (isNull())
        return {};
    return value().toString();
}

QDateTime Field::asDateTime() const
{
    if (isNull())
        return {};
    return value().toDateTime();
}

bool Field::asBoolean() const
{
    if (isNull())
        return false;
    return value().toBool();
}

} // namespace vesk
