// The floor of bench_memory: the plainest Qt Widgets program that shows the
// head office's overview. It opens the catalogue through the embedded
// server's own session (the same library the program reaches it through),
// signs the operator in, runs the overview procedure for this month, and
// shows its rows in a QTableView over a model that reads the result set as
// the server hands it, the view in a maximised QMainWindow. Once the rows
// are painted it prints its memory figures (MemoryFigures.h) and ends.
//
//   bench_memory_floor <server folder> <catalogue> <operator> <password>

#include "MemoryFigures.h"

#include "format/Clock.h"
#include "server/EmbeddedServer.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QMainWindow>
#include <QTableView>

namespace {

class Rows : public QAbstractTableModel {
public:
    explicit Rows(vesk::ResultSet rows) : rows_(std::move(rows)) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_.rowCount(); }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : rows_.columnCount();
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == Qt::DisplayRole ? rows_.value(index.row(), index.column()) : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return orientation == Qt::Horizontal ? QVariant(rows_.column(section).name) : QVariant(section + 1);
    }

private:
    vesk::ResultSet rows_;
};

// Runs a procedure with the values given by name, the others Null.
vesk::CallResult call(vesk::Session& session, const QString& name,
                      const std::vector<std::pair<QString, QVariant>>& given)
{
    const std::vector<vesk::ParamDecl> params = session.describeProcedure(name);
    std::vector<QVariant> values(params.size());
    for (size_t i = 0; i < params.size(); ++i)
        for (const auto& [key, value] : given)
            if (params[i].name.compare(key, Qt::CaseInsensitive) == 0)
                values[i] = value;
    return session.callProcedure(name, params, values, 30);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: bench_memory_floor <server folder> <catalogue> <operator> <password>\n");
        return 2;
    }
    const bool steps = qEnvironmentVariableIsSet("VESK_MEMORY_STEPS");
    auto step = [steps](const char* what) {
        if (steps) {
            std::printf("%-24s ", what);
            vesk::bench::printMemoryFigures(0);
        }
    };
    step("application");
    std::unique_ptr<vesk::Session> session = vesk::server::openEmbeddedSession(args[1], args[2]);
    const int user = args[3].toInt();
    call(*session, QStringLiteral("usp_check_pass"),
         {{QStringLiteral("@kod"), QVariant(user)}, {QStringLiteral("@pass"), args[4]}});
    step("signed in");
    const QDate today = vesk::currentDate();
    vesk::CallResult overview =
        call(*session, QStringLiteral("usp_consumption"),
             {{QStringLiteral("@org"), QVariant(0)},
              {QStringLiteral("@data_s"), QDate(today.year(), today.month(), 1).toString(u"dd.MM.yyyy")},
              {QStringLiteral("@data_po"), QString(today.toString(u"dd.MM.yyyy") + u" 23:59:00")},
              {QStringLiteral("@user"), QVariant(user)}});
    if (overview.resultSets.empty()) {
        std::fprintf(stderr, "bench_memory_floor: the overview returned no rows\n");
        return 1;
    }
    step("rows read");
    Rows model(std::move(overview.resultSets.front()));
    QMainWindow window;
    QTableView view;
    view.setModel(&model);
    window.setCentralWidget(&view);
    window.setWindowTitle(QStringLiteral("Overview"));
    window.showMaximized();
    QCoreApplication::processEvents();
    window.repaint();
    QCoreApplication::processEvents();
    vesk::bench::printMemoryFigures(model.rowCount());
    return 0;
}
