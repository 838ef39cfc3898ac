#pragma once
// "Сопоставление данных": the imported names the server did not find (left),
// the branch's objects that may stand for the chosen one (right) and the
// matches made (below). The middle button (or a double click on an object)
// matches; a double click on a match removes that match.

#include "fuel/DatasetListBox.h"
#include "ui/FixedForm.h"

#include <QPushButton>

class TfmChekExcel : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    explicit TfmChekExcel(QWidget* parent = nullptr);

    DatasetListBox* old;
    DatasetListBox* news;
    DatasetListBox* chekeds;
    QPushButton* BitBtn1;
    QPushButton* BOk;
    QPushButton* BCancel;

    void oldClick();
    void BitBtn1Click();
    void chekedsDblClick();

private:
    // Moves the imported names to `name` (else their first row) and the
    // candidates to that name.
    void followName(const QString& name);
};

extern TfmChekExcel* fmChekExcel;
