#pragma once
// A query dataset: one statement whose parameters are written ":name" in
// the text; values are always bound, never written into the text.

#include "data/Dataset.h"
#include "data/Parameter.h"

namespace vesk {

class Query : public Dataset {
    Q_OBJECT
public:
    explicit Query(const QString& name, QObject* parent = nullptr);

    const QString& sql() const { return sql_; }
    // Sets the statement and rebuilds the parameter list from its ":name"s.
    void setSql(const QString& sql);
    ParameterList& parameters() { return params_; }
    Parameter& paramByName(QStringView name) { return params_.byName(name); }

    void execSql();

protected:
    ResultSet fetchRows() override;

private:
    QString sql_;
    ParameterList params_;
};

} // namespace vesk
