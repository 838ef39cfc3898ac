// Memory at start: the program's peak resident memory from its start to a
// filled head-office overview, against the plainest Qt Widgets program
// showing the same rows (bench_memory_floor). Both run on the demo
// catalogue "Vesk" (vesk-db demo), on the same workstation files, as
// processes of their own started in turns; each reports its own peak
// (VmHWM) once its rows are painted, so the figures are those of one run
// each. Our side is the program itself: the start-up of `vesk` (guard, data
// module, login, every form, the main window, the message loop), with the
// login answered by the dialog seam (the password entered, the button pressed).
// Prints the medians with the lowest and highest sample, the ratio against
// its target (at most 1.2x), and the split of each side's memory: anonymous
// pages (heap, stacks, relocated data), pages of files (code), the heap in
// use.
//
//   bench_memory [samples]        both sides, in turns (default 7 per side)
//   bench_memory workstation <folder>  prepares the workstation there and prints
//                                 how to run each side by hand (to profile one)
//   bench_memory program          one run of our side, on the workstation of the environment
//
// With VESK_MEMORY_STEPS set, a side also prints its figures at its steps
// (ours when the login shows; the floor after its application object, the
// sign-in and the read); with VESK_MEMORY_MAP, each side lists its resident
// memory by mapping (library, heap) on standard error.

#include "AppStart.h"
#include "BenchSupport.h"
#include "MemoryFigures.h"
#include "SQL1.h"
#include "fmAuth.h"
#include "fmMain.h"
#include "os/InstanceGuard.h"
#include "server/Catalogue.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/Language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <map>

using namespace vesk;

namespace {

// The demo's administrator at the head office (the preset of scripts/start.sh).
constexpr int kUser = 1;
const QString kPassword = QStringLiteral("demo");

// One run of the program: RunProgram as main() runs it; once the main
// window's overview is loaded and painted, the figures, then "Выход".
int runProgram(int& argc, char** argv)
{
    ui::Application app(argc, argv);
    ui::useRussian(app);
    ui::ScriptedDialogs seam;
    bool loggedIn = false;
    seam.onShow = [&](QDialog& dialog) {
        if (loggedIn || &dialog != fmAuth)
            return;
        loggedIn = true;
        if (qEnvironmentVariableIsSet("VESK_MEMORY_STEPS")) {
            std::printf("%-24s ", "login shown");
            bench::printMemoryFigures(0);
        }
        fmAuth->pass->setText(kPassword);
        fmAuth->ok->click();
        QTimer::singleShot(0, [] {
            fmMain->waitForBackgroundLoad();
            QCoreApplication::processEvents();
            fmMain->repaint();
            QCoreApplication::processEvents();
            bench::printMemoryFigures(SQL->spConsumption.isOpen() ? SQL->spConsumption.recordCount() : -1);
            fmMain->Fuel_26Click(); // "Выход"
        });
    };
    os::InstanceGuard guard;
    const int code = RunProgram(guard);
    for (const ui::MessageRequest& m : seam.messages)
        std::fprintf(stderr, "bench_memory: message during the run: %s\n", qPrintable(m.text));
    return code;
}

struct Figures {
    std::map<QByteArray, double> mb; // peak, rss, anon, file, heap
    long rows = -1;
};

Figures parse(const QByteArray& out)
{
    Figures f;
    for (const QByteArray& line : out.split('\n')) {
        if (!line.startsWith("peak "))
            continue;
        const QList<QByteArray> words = line.simplified().split(' ');
        for (qsizetype i = 0; i + 1 < words.size(); i += 2) {
            if (words[i] == "rows")
                f.rows = words[i + 1].toLong();
            else
                f.mb[words[i]] = words[i + 1].toDouble() / 1024.0;
        }
    }
    return f;
}

Figures runChild(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                 const QString& dir)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        std::fprintf(stderr, "bench_memory: %s %s failed (exit code %d)\n", qPrintable(program),
                     qPrintable(args.join(u' ')), p.exitCode());
        std::exit(2);
    }
    const Figures f = parse(p.readAllStandardOutput());
    if (f.mb.empty() || f.rows <= 0) {
        std::fprintf(stderr, "bench_memory: %s reported no rows\n", qPrintable(program));
        std::exit(2);
    }
    return f;
}

// The workstation both sides run on, in `root`: the user's folders, the demo
// catalogue in the default place of mode 2, the start directory with the
// parameter file of a head-office workstation (the administrator preset).
struct Workstation {
    QString start, server;
    QProcessEnvironment env;
};

Workstation prepare(const QString& root)
{
    Workstation w;
    const QString config = root + QStringLiteral("/config"), data = root + QStringLiteral("/data"),
                  run = root + QStringLiteral("/run");
    w.start = root + QStringLiteral("/start");
    w.server = data + QStringLiteral("/Vesk/server");
    for (const QString& d : {config, run, w.start, w.server})
        QDir().mkpath(d);
    QFile::setPermissions(run, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    server::createCatalogue(w.server, QStringLiteral("Vesk"));
    server::loadDemo(w.server, QStringLiteral("Vesk"), kPassword);
    QFile params(w.start + QStringLiteral("/param.ini"));
    if (params.open(QIODevice::WriteOnly))
        params.write("\r\n2\r\n0\r\n1\r\n" + QByteArray::number(kUser) + "\r\n0\r\n0\r\n0\r\n0\r\n");
    w.env = QProcessEnvironment::systemEnvironment();
    w.env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    w.env.insert(QStringLiteral("XDG_DATA_HOME"), data);
    w.env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
    w.env.insert(QStringLiteral("VESK_INSTANCE_DIR"), run);
    w.env.insert(QStringLiteral("VESK_MACHINE_SETTINGS"), root + QStringLiteral("/machine.conf"));
    if (!w.env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        w.env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return w;
}

// Prepares the workstation in `root` and prints how to run either side by hand.
int prepareOnly(const QString& root)
{
    const Workstation w = prepare(root);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "VESK_INSTANCE_DIR",
                             "VESK_MACHINE_SETTINGS", "QT_QPA_PLATFORM"})
        std::printf("export %s=%s\n", name, qPrintable(w.env.value(QString::fromLatin1(name))));
    std::printf("cd %s\n%s program\n%s/bench_memory_floor %s Vesk %d %s\n", qPrintable(w.start),
                qPrintable(QCoreApplication::applicationFilePath()),
                qPrintable(QCoreApplication::applicationDirPath()), qPrintable(w.server), kUser,
                qPrintable(kPassword));
    return 0;
}

int compare(int samples)
{
    QTemporaryDir root;
    const Workstation w = prepare(root.path());
    const QProcessEnvironment& env = w.env;
    const QString& start = w.start;
    const QString& server = w.server;

    const QString self = QCoreApplication::applicationFilePath();
    const QString floor = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_memory_floor");
    const QStringList floorArgs = {server, QStringLiteral("Vesk"), QString::number(kUser), kPassword};

    bench::printEnvironment("bench_memory: peak resident memory from start to a filled head-office overview",
                            {"work:     the demo catalogue, head office, this month; platform "
                                 + env.value(QStringLiteral("QT_QPA_PLATFORM")).toUtf8(),
                             "floor:    QMainWindow + QTableView over the result set of the same procedure, "
                             "through the embedded server's session"});
    // One run of each first: the font and shader caches of the user are then warm for both.
    runChild(self, {QStringLiteral("program")}, env, start);
    runChild(floor, floorArgs, env, start);

    std::map<QByteArray, std::vector<double>> ours, theirs;
    long ourRows = 0, floorRows = 0;
    auto take = [](std::map<QByteArray, std::vector<double>>& to, const Figures& f) {
        for (const auto& [key, value] : f.mb)
            to[key].push_back(value);
    };
    for (int i = 0; i < samples; ++i) {
        auto one = [&](bool program) {
            const Figures f = program ? runChild(self, {QStringLiteral("program")}, env, start)
                                      : runChild(floor, floorArgs, env, start);
            take(program ? ours : theirs, f);
            (program ? ourRows : floorRows) = f.rows;
        };
        one(i % 2 == 0);
        one(i % 2 != 0);
    }
    if (ourRows != floorRows) {
        std::fprintf(stderr, "bench_memory: the program shows %ld rows, the floor %ld\n", ourRows, floorRows);
        return 2;
    }
    std::printf("rows shown: %ld on both sides\n", ourRows);
    std::printf("MB, median (lowest..highest) of %d runs per side, taken in turns\n", samples);
    std::printf("%-26s %26s %26s %7s  %s\n", "figure", "ours", "floor", "ratio", "target");
    const bench::Pair peak{bench::summarise(ours["peak"]), bench::summarise(theirs["peak"])};
    const bool ok = bench::printLine("peak resident", peak, 1.2);
    const std::pair<const char*, const char*> parts[] = {{"rss", "resident at the overview"},
                                                         {"anon", "  anonymous pages"},
                                                         {"file", "  pages of files"},
                                                         {"heap", "  heap in use"}};
    for (const auto& [key, title] : parts) {
        const bench::Pair p{bench::summarise(ours[key]), bench::summarise(theirs[key])};
        std::printf("%-26s %26s %26s %7.2f\n", title, bench::spread(p.ours).constData(),
                    bench::spread(p.floor).constData(), p.ratio());
    }
    std::printf("target: peak <= 1.2 x the floor: %s\n", ok ? "met" : "MISSED");
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "program") == 0)
        return runProgram(argc, argv);
    QCoreApplication app(argc, argv);
    if (argc > 2 && qstrcmp(argv[1], "workstation") == 0)
        return prepareOnly(QString::fromLocal8Bit(argv[2]));
    const int samples = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    return compare(samples);
}
