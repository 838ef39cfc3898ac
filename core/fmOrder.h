#pragma once
// "Порядок и отображение": a branch's objects and fuels in the order the fuel
// overview lists them, each with a check box saying whether the overview
// shows it. A branch workstation moves rows up and down; any workstation
// ticks rows on and off and has the server renumber the list. Viewer roles
// see the list but change nothing.

#include "grid/DataGrid.h"
#include "ui/FixedForm.h"
#include "ui/LookupList.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <functional>
#include <memory>
#include <optional>

namespace vesk {
class StoredProc;
}

class TfmOrder : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    explicit TfmOrder(QWidget* parent = nullptr);
    ~TfmOrder() override;

    QWidget* Panel1;
    QLabel* Label1;
    vesk::ui::LookupList* org;
    vesk::DataGrid* DBGridEh1;
    QWidget* Panel2;
    QToolButton* SBUp;
    QToolButton* SBDown;
    QPushButton* BRefresh;
    QPushButton* BExit;

    // TfmMain.Fuel_28Click: the branch lookup at the main window's branch,
    // that branch's list, the dialog shown modally; when it closes the list
    // is closed and afterClose (the main window's OrgClick) reloads the overview.
    void showFromMain(const QVariant& branchKey, const std::function<void()>& afterClose);

    void orgClick();
    void SBUpClick();
    void SBDownClick();
    void BRefreshClick();
    void BExitClick();
    void FormClose();

    void done(int result) override;

private:
    struct RowKey {
        int storage = 0;
        int fuel = 0;
        friend bool operator==(const RowKey&, const RowKey&) = default;
    };
    void reload();
    QVariant orgKey() const;
    RowKey keyOf(int row) const;
    void rowEdited(int row);
    void cursorMoved();
    // Writes the edited row (its sort and visible) back to the server; with
    // a move, the move first and the row after it, as one call.
    void postPending(vesk::StoredProc* moveFirst = nullptr);
    // Gives the current row a new number and writes it (with the move that makes room for it).
    void editCurrentSort(int sort, vesk::StoredProc* moveFirst = nullptr);
    // The server's move of the rows numbered `sort` ("v" up, "d" down) or its
    // renumbering of the list ("u", with 0), set up to run.
    vesk::StoredProc& prepareMove(int sort, const QString& vid);
    // Runs a move of the current row, then reloads and returns to the row
    // (after a failure as well, before the failure is reported).
    void moveCurrent(int storage, int fuel, const std::function<void()>& move);
    // The up (-1) and down (+1) moves of the current row.
    void moveCurrentRow(int step);
    vesk::StoredProc& rowWriter();

    std::optional<RowKey> pending_;
};

extern TfmOrder* fmOrder;
