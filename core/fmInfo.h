#pragma once
// "Информация по загрузке": every branch with the time of its last load into
// this database and of its last unload, and a "Загрузить" button per branch
// that has the server import the branch's data and stamps the load time.
// The rows are built at run time each time the box is shown.

#include "ui/FixedForm.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <map>

class TfmInfo : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    explicit TfmInfo(QWidget* parent = nullptr);

    QLabel* Panel1; // the header: "Наименование"
    QLabel* Panel2; // "Загружено"
    QLabel* Panel3; // "Выгружено"
    QLabel* Panel4; // over the buttons, no text
    QScrollArea* box;
    QLabel* loading; // shown while an import runs

    // The row controls under the branch's code. Any code has a place: codes
    // beyond the usual 1 to 1000 get their row like every other.
    std::map<int, QLabel*> p_name;
    std::map<int, QLabel*> p_data_in;
    std::map<int, QLabel*> p_data_out;
    std::map<int, QPushButton*> b_mes;

    // The top of the n-th row (n from 1) inside the scroll box.
    static constexpr int rowTop(int n) { return 21 * n - 13; }

    // TfmMain.Fuel_13Click: opens spData, shows the box modally, closes spData.
    void showFromMain();

    void FormShow();
    void FormClose();
    void ButtClick(QPushButton* pressed);
    void RefPanels();
    void FreePanels();

    // True while an import runs; the box then takes no input and cannot be
    // closed, but keeps painting.
    bool importRunning() const { return importing_; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Runs the import on a worker thread with its own session while this
    // thread keeps handling events; rethrows the worker's failure here.
    // false when the server refused the import (-1).
    bool runImport(int branch);
    void stampLoad(int branch);

    QWidget* rows_; // the scroll box's contents
    bool importing_ = false;
};

extern TfmInfo* fmInfo;
