#pragma once
// The operator context: the one process-wide record of who is signed in, in
// which role, on which workstation branch, how the database is reached, and
// the last choices of the delivery card. Only the main thread writes it; the
// background load reads RoleCode and UserCode, which no longer change once the
// main window exists. Eight of its integers and DbName are kept in the
// parameter file (ParamFile.h).

#include "wire/Roles.h"

#include <QString>
#include <QtGlobal>

// Values of RoleCode. Fuel roles: 0, 1, 3; transport roles: 1, 2, 4. The
// codes and which of them only look (vesk::isViewerRole) are the server's too.
enum TRoleCode : qint32 {
    rlFuel = vesk::kRoleFuel,
    rlAdmin = vesk::kRoleAdmin, // fuel and transport pages, administrator menu
    rlTransport = vesk::kRoleTransport,
    rlFuelView = vesk::kRoleFuelView,
    rlTransportView = vesk::kRoleTransportView,
};

// The write action sent as @vid to the writing procedures.
enum TVidCode : char {
    vidInsert = 'i',
    vidUpdate = 'u',
    vidDelete = 'd',
};

// The @RETURN_VALUE of a write the server refused (a duplicate, a record in
// use, a day already entered); the form shows its own message.
constexpr int rvRefused = -1;

struct TOperatorContext {
    quint8 LoginOk = 0;   // 1 once the password was accepted
    qint32 ConnMode = 0;  // connection mode 0, 1 or 2
    qint32 PunktCode = 0; // the workstation's branch; 0 = head office
    qint32 RoleCode = 0;  // a TRoleCode
    qint32 UserCode = 0;  // the operator, sent as @user
    qint32 OtchCode = 0;  // the report kind chosen last; never kept in the file
    qint32 CityOutCode = 0;
    qint32 StorageOutCode = 0;
    qint32 CityInCode = 0;
    qint32 StorageInCode = 0;
    QString BuildDate;
    QString StartDir; // the current directory when the login form was created
    QString DbLogin;
    QString DbPassword;
    QString DbServer;
    QString DbName;
};

extern TOperatorContext OperatorContext;

// The build date shown in the main window's caption and the About box.
inline const QString kBuildDate = u"31.08.2020г."_qs;
