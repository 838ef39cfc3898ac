#pragma once
// "Марка, модели ТС": the makes and models of every kind with their
// defaults, added and changed through the model card, deleted with a
// question; a model that vehicles have is not deleted.

#include "ui/FixedForm.h"

#include <QLineEdit>
#include <QPushButton>

namespace vesk {
class DataGrid;
}

class TfmTModels : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    explicit TfmTModels(QWidget* parent = nullptr);

    vesk::DataGrid* Transport;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QLineEdit* LEhow;
    QPushButton* BExit;

    // TfmMain.TS_10Click: the models of every kind, the register shown
    // modally, the list closed after.
    void showFromMain();

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BExitClick();

private:
    // Shows the card until it is cancelled or its write is accepted; `code` 0 adds.
    void showCardAndWrite(int code);
    void closeCardLists();
};

extern TfmTModels* fmTModels;
