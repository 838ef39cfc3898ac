// vesk-db: prepares catalogues of the embedded server.
//
//   vesk-db create <server-folder> <catalogue>
//   vesk-db add-branch <server-folder> <catalogue> <branch> <name> <full name>
//   vesk-db add-operator <server-folder> <catalogue> <branch> <role> <full name>
//   vesk-db demo <server-folder> <catalogue>
//
// create makes the catalogue with the head office (branch 0); add-branch and
// add-operator need a catalogue made so; demo makes one when it is missing.
//
// Passwords are read from the first line of standard input, never from the
// command line (where other users of the machine could read them).

#include "format/Errors.h"
#include "server/Catalogue.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

namespace {

int usage()
{
    std::fputs("usage:\n"
               "  vesk-db create <server-folder> <catalogue>\n"
               "  vesk-db add-branch <server-folder> <catalogue> <branch> <name> <full name>\n"
               "  vesk-db add-operator <server-folder> <catalogue> <branch> <role> <full name>\n"
               "  vesk-db demo <server-folder> <catalogue>\n"
               "The password of add-operator and demo is read from standard input.\n",
               stderr);
    return 2;
}

QString readPassword()
{
    QTextStream in(stdin);
    const QString line = in.readLine();
    if (line.isEmpty())
        throw vesk::Error(u"No password on standard input."_qs);
    return line;
}

int toInt(const QString& text, const char* what)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok)
        throw vesk::Error(u"%1 must be a whole number: %2"_qs.arg(QLatin1String(what), text));
    return v;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3)
        return usage();
    const QString& command = args[0];
    const QString& folder = args[1];
    const QString& catalogue = args[2];
    try {
        if (command == u"create" && args.size() == 3) {
            vesk::server::createCatalogue(folder, catalogue);
        } else if (command == u"add-branch" && args.size() == 6) {
            vesk::server::addBranch(folder, catalogue, toInt(args[3], "branch"), args[4], args[5]);
        } else if (command == u"add-operator" && args.size() == 6) {
            const int code = vesk::server::addOperator(folder, catalogue, toInt(args[3], "branch"),
                                                       toInt(args[4], "role"), args[5], readPassword());
            std::printf("%d\n", code);
        } else if (command == u"demo" && args.size() == 3) {
            vesk::server::createCatalogue(folder, catalogue);
            if (!vesk::server::loadDemo(folder, catalogue, readPassword()))
                std::fprintf(stderr, "vesk-db: catalogue %s already holds branches or operators; the demo data "
                                     "set was not loaded.\n",
                             catalogue.toLocal8Bit().constData());
        } else {
            return usage();
        }
    } catch (const vesk::Error& e) {
        std::fprintf(stderr, "vesk-db: %s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
