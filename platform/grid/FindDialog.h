#pragma once
// The grid's find dialog (Ctrl+F): finds text in the grid's cells from the
// current cell on and moves the cursor there. Modeless; stays over its grid.

#include "grid/DataGrid.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace vesk {

class FindDialog : public QDialog {
    Q_OBJECT
public:
    explicit FindDialog(DataGrid* grid);

    void setText(const QString& text);
    QString text() const;
    FindFlags flags() const;
    // Runs one search; the dialog says so when nothing more is found.
    bool findNext();
    QString status() const;

private:
    DataGrid* grid_;
    QLineEdit* text_;
    QCheckBox* caseSensitive_;
    QCheckBox* wholeCell_;
    QCheckBox* currentColumn_;
    QCheckBox* backward_;
    QLabel* status_;
};

} // namespace vesk
