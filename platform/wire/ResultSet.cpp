#include "wire/ResultSet.h"

#include "format/DateTimeFormat.h"
#include "format/NumberFormat.h"

namespace vesk {

namespace {
bool usesInts(FieldType t)
{
    return t == FieldType::Integer || t == FieldType::Boolean || t == FieldType::DateTime;
}
} // namespace

int ResultSet::columnIndex(QStringView name) const
{
    for (int i = 0; i < columnCount(); ++i)
        if (columns_[i].info.name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

qint64 ResultSet::integer(int row, int col) const
{
    const Store& s = columns_[col];
    if (usesInts(s.info.type))
        return s.ints[row];
    if (s.info.type == FieldType::Float)
        return qint64(s.reals[row]);
    return 0;
}

double ResultSet::real(int row, int col) const
{
    const Store& s = columns_[col];
    if (s.info.type == FieldType::Float)
        return s.reals[row];
    if (usesInts(s.info.type))
        return double(s.ints[row]);
    return 0;
}

const QString& ResultSet::text(int row, int col) const
{
    static const QString empty;
    const Store& s = columns_[col];
    return s.info.type == FieldType::Text ? s.texts[row] : empty;
}

QVariant ResultSet::value(int row, int col) const
{
    const Store& s = columns_[col];
    if (s.nulls[row])
        return {};
    switch (s.info.type) {
    case FieldType::Integer: {
        const qint64 v = s.ints[row];
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            return QVariant(int(v));
        return QVariant(v);
    }
    case FieldType::Boolean:
        return QVariant(s.ints[row] != 0);
    case FieldType::DateTime:
        return QVariant(fromWallClock(s.ints[row]));
    case FieldType::Float:
        return QVariant(s.reals[row]);
    case FieldType::Text:
        return QVariant(s.texts[row]);
    }
    return {};
}

int ResultSet::compare(int a, int b, int col) const
{
    const Store& s = columns_[col];
    const bool na = s.nulls[a], nb = s.nulls[b];
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    switch (s.info.type) {
    case FieldType::Float: {
        const double x = s.reals[a], y = s.reals[b];
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    case FieldType::Text:
        return s.texts[a].compare(s.texts[b], Qt::CaseInsensitive);
    default: {
        const qint64 x = s.ints[a], y = s.ints[b];
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    }
}

int ResultSet::addColumn(const QString& name, FieldType type)
{
    Store s;
    s.info = {name, type};
    s.nulls.assign(rows_, 1);
    if (type == FieldType::Float)
        s.reals.assign(rows_, 0);
    else if (type == FieldType::Text)
        s.texts.resize(rows_);
    else
        s.ints.assign(rows_, 0);
    columns_.push_back(std::move(s));
    return columnCount() - 1;
}

void ResultSet::reserve(int rows)
{
    for (Store& s : columns_) {
        s.nulls.reserve(rows);
        if (s.info.type == FieldType::Float)
            s.reals.reserve(rows);
        else if (s.info.type == FieldType::Text)
            s.texts.reserve(rows);
        else
            s.ints.reserve(rows);
    }
}

void ResultSet::appendRow()
{
    for (Store& s : columns_) {
        s.nulls.push_back(1);
        if (s.info.type == FieldType::Float)
            s.reals.push_back(0);
        else if (s.info.type == FieldType::Text)
            s.texts.emplace_back();
        else
            s.ints.push_back(0);
    }
    ++rows_;
}

void ResultSet::setNull(int row, int col)
{
    Store& s = columns_[col];
    s.nulls[row] = 1;
    if (s.info.type == FieldType::Float)
        s.reals[row] = 0;
    else if (s.info.type == FieldType::Text)
        s.texts[row].clear();
    else
        s.ints[row] = 0;
}

void ResultSet::setInteger(int row, int col, qint64 v)
{
    Store& s = columns_[col];
    s.nulls[row] = 0;
    if (s.info.type == FieldType::Float)
        s.reals[row] = double(v);
    else if (s.info.type == FieldType::Text)
        s.texts[row] = QString::number(v);
    else
        s.ints[row] = s.info.type == FieldType::Boolean ? (v != 0) : v;
}

void ResultSet::setReal(int row, int col, double v)
{
    Store& s = columns_[col];
    if (usesInts(s.info.type) && s.info.type != FieldType::DateTime && v != double(qint64(v)))
        retype(col, FieldType::Float);
    s.nulls[row] = 0;
    if (s.info.type == FieldType::Float)
        s.reals[row] = v;
    else if (s.info.type == FieldType::Text)
        s.texts[row] = floatToStr(v);
    else
        s.ints[row] = qint64(v);
}

void ResultSet::setText(int row, int col, QString v)
{
    Store& s = columns_[col];
    if (s.info.type != FieldType::Text)
        retype(col, FieldType::Text);
    s.nulls[row] = 0;
    s.texts[row] = std::move(v);
}

void ResultSet::setDateTime(int row, int col, const QDateTime& v)
{
    setDateTime(row, col, v.date(), v.time());
}

void ResultSet::setDateTime(int row, int col, const QDate& date, const QTime& time)
{
    Store& s = columns_[col];
    s.nulls[row] = 0;
    if (s.info.type == FieldType::Text)
        s.texts[row] = dateTimeToStr(date, time);
    else
        s.ints[row] = toWallClock(date, time);
}

void ResultSet::setValue(int row, int col, const QVariant& v)
{
    if (v.isNull()) {
        setNull(row, col);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        setInteger(row, col, v.toLongLong());
        break;
    case QMetaType::Bool:
        setInteger(row, col, v.toBool() ? 1 : 0);
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        setReal(row, col, v.toDouble());
        break;
    case QMetaType::QDateTime:
        setDateTime(row, col, v.toDateTime());
        break;
    case QMetaType::QDate:
        setDateTime(row, col, v.toDate(), QTime(0, 0));
        break;
    default:
        setText(row, col, v.toString());
    }
}

void ResultSet::retype(int col, FieldType type)
{
    Store& s = columns_[col];
    const FieldType from = s.info.type;
    if (from == type)
        return;
    if (type == FieldType::Text) {
        s.texts.resize(rows_);
        for (int r = 0; r < rows_; ++r)
            if (!s.nulls[r])
                s.texts[r] = value(r, col).typeId() == QMetaType::Double ? floatToStr(s.reals[r])
                             : from == FieldType::DateTime ? dateTimeToStr(wallClockDate(s.ints[r]), wallClockTime(s.ints[r]))
                                                           : QString::number(s.ints[r]);
        s.ints = {};
        s.reals = {};
    } else if (type == FieldType::Float && usesInts(from)) {
        s.reals.resize(rows_);
        for (int r = 0; r < rows_; ++r)
            s.reals[r] = double(s.ints[r]);
        s.ints = {};
    } else if (usesInts(type) && usesInts(from)) {
        // same store
    } else {
        return; // not convertible: keep the type
    }
    s.info.type = type;
}

} // namespace vesk
