#pragma once
// The workstation's own connection settings, per user, in
// $XDG_CONFIG_HOME/Vesk/workstation.conf (UTF-8):
//
//   [central]      connection mode 0: the central server
//   server=        host or host\instance; none until the administrator sets one
//   login=sa
//   password=
//   [local]        connection mode 2: the workstation's local server
//   server=...     by default the embedded server in $XDG_DATA_HOME/Vesk/server
//   login=sa
//   password=
//   [reports]      where reports are saved and which program opens them
//   folder=        empty: "Отчёты Vesk" in the documents folder
//   program=       empty: the desktop's program for .xlsx files
//
// The program writes the file only to create it with these defaults, and
// always readable by its owner only, since it holds the passwords.

#include <QString>

namespace vesk::os {

struct ServerAccount {
    QString server;
    QString login;
    QString password;
};

struct ReportSettings {
    QString folder;
    QString program;
};

class WorkstationSettings {
public:
    static QString defaultPath();
    static QString defaultLocalServer();

    ServerAccount central{QString(), u"sa"_qs, QString()};
    ServerAccount local{defaultLocalServer(), u"sa"_qs, QString()};
    ReportSettings reports;

    // Absent file or absent keys read as the defaults. A file that holds a
    // password and is open to others is narrowed to its owner (0600).
    static WorkstationSettings load(const QString& path = defaultPath());
    // The same, writing the defaults first when there is no file yet.
    static WorkstationSettings loadOrCreate(const QString& path = defaultPath());
    void save(const QString& path = defaultPath()) const;
};

} // namespace vesk::os
