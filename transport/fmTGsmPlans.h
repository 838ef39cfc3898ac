#pragma once
// "Нормы расхода ГСМ": the fuel-use norms of one branch and season, added,
// edited and deleted through the norm card, whose months go through the
// operator's staging rows; "Печать" writes the branch's norms of the season
// on the norm print (gsm.xltx). The waybill card reads the stored norms.
// A look at a norm without the right to change it (the viewer's
// double-click) opens the card read-only and writes nothing.

#include "ui/FixedForm.h"

#include <QLineEdit>
#include <QPushButton>

namespace vesk {
class DataGrid;
namespace ui {
class LookupList;
}
} // namespace vesk

class TfmTGsmPlans : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    explicit TfmTGsmPlans(QWidget* parent = nullptr);

    vesk::ui::LookupList* org;
    vesk::ui::LookupList* season;
    vesk::DataGrid* DBGrid1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn4;
    QPushButton* BitBtn3;
    QLineEdit* LEhow;
    QPushButton* BExit;

    // TfmMain.TS_4Click: the seasons (on the first), the branches at the
    // main window's branch, the norms, the register shown modally; every
    // list closed after.
    void showFromMain();

    void orgClick();
    void seasonClick();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void DBGrid1DblClick();
    void BExitClick();

    // The year the chosen season starts in (0 when none is chosen).
    int seasonYear() const;

private:
    void openCardLists(const QVariant& kind, const QVariant& vehicle, const QVariant& branch);
    void closeCardLists();
    void showCardAndWrite(int code);
    // Why the server refused the add (code 0) or change of a norm.
    QString refusalOfNorm(int code);
    void showStored();
};

extern TfmTGsmPlans* fmTGsmPlans;
