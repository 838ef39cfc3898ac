#pragma once
// "Вид топлива": the fuels of a kind of fuel, with their conversion factors;
// fuels are added, edited and deleted through the fuel card. Fuels are the
// same for every branch.

#include "forms/ListForm.h"
#include "grid/DataGrid.h"
#include "ui/LookupList.h"

class TfmFuels : public vesk::forms::ListForm {
    Q_OBJECT
public:
    explicit TfmFuels(QWidget* parent = nullptr);

    QLabel* Label1;
    vesk::ui::LookupList* fuel_type;
    vesk::DataGrid* PriemKomPlatGrid;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QPushButton* BExit;

    // TfmMain.Fuel_19Click: the kinds of fuel, the first kind's fuels, the
    // list shown modally; its lists are closed when it closes.
    void showFromMain();

    void fuel_typeClick();
    void BitBtn1Click(); // add
    void BitBtn2Click(); // edit
    void BitBtn3Click(); // delete

private:
    // Shows the filled card until it is cancelled or the write succeeds; a
    // refused write shows its message and the card again with what was typed.
    void saveThroughCard(bool adding, const QVariant& code, const QVariant& type);
};

extern TfmFuels* fmFuels;
