#include "forms/WriteRefusals.h"

#include "OperatorContext.h"
#include "SQL1.h"
#include "forms/FormHelpers.h"
#include "wire/Roles.h"

namespace vesk::forms {

bool operatorWrites()
{
    StoredProc branches(u"spWriterBranches"_qs, u"usp_org;1"_qs), users(u"spWriters"_qs, u"usp_users;1"_qs);
    branches.setConnection(&SQL->conn);
    users.setConnection(&SQL->conn);
    reopen(branches, {{u"@org", 0}});
    QList<int> orgs{OperatorContext.PunktCode}; // the workstation's branch first: the operator's own
    for (int r = 0; r < branches.recordCount(); ++r)
        if (const int org = branches.value(r, branches.fieldIndex(u"code")).toInt(); !orgs.contains(org))
            orgs << org;
    for (const int org : orgs)
        for (const int role : {kRoleFuel, kRoleAdmin, kRoleTransport}) {
            reopen(users, {{u"@org", org}, {u"@role", role}});
            for (int r = 0; r < users.recordCount(); ++r)
                if (users.value(r, users.fieldIndex(u"kod")).toInt() == OperatorContext.UserCode)
                    return true;
        }
    return false;
}

QString refusalText(Refusal cause, bool deleting, const QString& gone, const QString& own)
{
    switch (cause) {
    case Refusal::Role:
        return u"Сервер не принял изменения: роль пользователя не позволяет изменять эти данные. "
               "Войдите в программу под пользователем с правом записи или обратитесь к администратору."_qs;
    case Refusal::Gone:
        return gone + (deleting ? u" на другом рабочем месте."_qs
                                : u" на другом рабочем месте: изменения не сохранены."_qs);
    case Refusal::Own:
        break;
    }
    return own;
}

} // namespace vesk::forms
