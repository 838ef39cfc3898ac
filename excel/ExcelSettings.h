#pragma once
// Where templates are found, where shown reports are saved, and how they are
// opened: workstation settings, set by the application at start-up.

#include <QString>
#include <functional>

namespace vesk {

// Opens a saved report for the operator; throws vesk::Error when it cannot.
using ReportOpener = std::function<void(const QString& path)>;

class ExcelSettings {
public:
    // The folder of the templates; default: the folder of the executable.
    static QString templatesDir();
    static void setTemplatesDir(const QString& dir);

    // The folder the shown reports are saved into; created when missing.
    // Default: "Отчёты Vesk" in the operator's documents folder.
    static QString reportsDir();
    static void setReportsDir(const QString& dir);

    // The program that opens a report, as a command line to which the file
    // is appended ("libreoffice --calc"); empty: the desktop's handler for
    // .xlsx files.
    static QString openerCommand();
    static void setOpenerCommand(const QString& command);

    // Replaces the opener altogether (tests); an empty function restores the
    // one built from openerCommand().
    static void setOpener(ReportOpener opener);
    static void openReport(const QString& path);
};

} // namespace vesk
