#include "SQL1.h"

TSQL* SQL = nullptr;

namespace {
constexpr int kQueryTimeout = 30;
}

TSQL::TSQL(QObject* parent)
    : QObject(parent)
#define VESK_INIT_PROC(member, procedure, timeout) , member(QStringLiteral(#member), QStringLiteral(procedure))
      VESK_STORED_PROCS(VESK_INIT_PROC)
#undef VESK_INIT_PROC
    , qUpdate(u"qUpdate"_qs)
    , qFilter(u"qFilter"_qs)
    , qFilChek(u"qFilChek"_qs)
    , ADOArithabort(u"ADOArithabort"_qs)
{
    conn.setConnectionTimeout(60);
    conn.setCommandTimeout(60);
    conn.setKeepConnection(false);
#define VESK_SETUP_PROC(member, procedure, timeout) \
    member.setConnection(&conn);                  \
    member.setCommandTimeout(timeout);            \
    all_.push_back(&member);
    VESK_STORED_PROCS(VESK_SETUP_PROC)
#undef VESK_SETUP_PROC
    for (vesk::Query* q : {&qUpdate, &qFilter, &qFilChek, &ADOArithabort}) {
        q->setConnection(&conn);
        q->setCommandTimeout(kQueryTimeout);
        all_.push_back(q);
    }
    ADOArithabort.setSql(u"set arithabort on"_qs);
    // Kept switched off: the staging lists are shown whole.
    spVrem_expense.setFilterText(u"code=1"_qs);
    spVrem_counter.setFilterText(u"code=1"_qs);
}

TSQL::~TSQL() = default;

vesk::DatasetModel& TSQL::source(vesk::Dataset& dataset)
{
    auto& slot = sources_[&dataset];
    if (!slot)
        slot = std::make_unique<vesk::DatasetModel>(&dataset);
    return *slot;
}

vesk::Dataset* TSQL::datasetByName(QStringView name)
{
    for (vesk::Dataset* d : all_)
        if (d->name().compare(name, Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}
