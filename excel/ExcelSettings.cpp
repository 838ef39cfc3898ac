/*
 * Keeps the report settings in one process-wide record and opens a finished report according to
 * them. An empty stored folder stands for its default, so setting an empty string brings the
 * default back. Opening uses the installed function if there is one, else the command line, else
 * the desktop's handler; a failure of the chosen way does not fall through to the next.
 */
#include "excel/ExcelSettings.h"

#include "format/Errors.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace vesk {

namespace {

struct State {
    QString templatesDir;
    QString reportsDir;
    QString openerCommand;
    ReportOpener opener;
};

State& state()
{
    // Built on the first call, so a setter can run during static initialisation and still find a
    // constructed record.
    static State s;
    return s;
}

} // namespace

QString ExcelSettings::templatesDir()
{
    return state().templatesDir.isEmpty() ? QCoreApplication::applicationDirPath() : state().templatesDir;
}

void ExcelSettings::setTemplatesDir(const QString& dir)
{
    state().templatesDir = dir;
}

QString ExcelSettings::reportsDir()
{
    if (!state().reportsDir.isEmpty())
        return state().reportsDir;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("Отчёты Vesk"));
}

void ExcelSettings::setReportsDir(const QString& dir)
{
    state().reportsDir = dir;
}

QString ExcelSettings::openerCommand()
{
    return state().openerCommand;
}

void ExcelSettings::setOpenerCommand(const QString& command)
{
    state().openerCommand = command;
}

void ExcelSettings::setOpener(ReportOpener opener)
{
    state().opener = std::move(opener);
}

void ExcelSettings::openReport(const QString& path)
{
    if (state().opener) {
        state().opener(path);
        return;
    }
    const auto fail = [&] {
        return Error(QStringLiteral("Отчёт сохранён в «%1», но открыть его не удалось")
                         .arg(QDir::toNativeSeparators(path)));
    };
    const QString command = state().openerCommand.trimmed();
    if (!command.isEmpty()) {
        // Splitting comes before the path is added, so a path with spaces stays one argument:
        // libreoffice --calc becomes the program libreoffice with the arguments --calc and the
        // path.
        QStringList args = QProcess::splitCommand(command);
        const QString program = args.takeFirst();
        args << path;
        if (!QProcess::startDetached(program, args))
            throw fail();
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        throw fail();
}

} // namespace vesk
