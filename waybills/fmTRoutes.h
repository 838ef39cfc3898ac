#pragma once
// The waybill journal "Путевые листы": the waybills of one branch, one
// vehicle kind and one period in a list of its own (spTRoutes, so the
// transport page's waybill list is never touched), sorted by a title click,
// with add, edit, delete and print through the one waybill card fmTRoute and
// the print routine. It takes the branch from its own selector and adds a
// waybill for the branch's first car (kind 1); it handles neither the
// second fuel, nor the day's mileage and the total distance, nor the
// watermark, which its writes keep as they are stored.

#include "ui/FixedForm.h"

#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace vesk {
class DataGrid;
namespace ui {
class DateEdit;
class LookupList;
} // namespace ui
} // namespace vesk

class TfmTRoutes : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    explicit TfmTRoutes(QWidget* parent = nullptr);

    // `TS_1Click`: opens the journal on the main window's branch and period
    // and the first vehicle kind, shows it modally and closes its lists.
    void showFromMain();

    QWidget* Panel1;
    vesk::ui::LookupList* org;
    vesk::ui::LookupList* tVid_ts;
    vesk::ui::DateEdit* data_s;
    vesk::ui::DateEdit* data_po;
    vesk::DataGrid* Transport;
    QWidget* Panel2;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn4;
    QPushButton* BitBtn3;
    QPushButton* BExit;

    void orgClick();
    void tVid_tsClick();
    void data_sChange();
    void data_poChange();
    void TransportTitleClick(int column);
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BExitClick();

    // The period's end as the list takes it: the end day's last second.
    static QString periodEndText(const QDate& day);

private:
    bool branchChosen();
    // The edit's and the delete's guards: a branch, a current waybill, each
    // of the fields the step reads holding a value (else `cannot` and the
    // field are said).
    bool waybillUsable(const QStringList& fields, const QString& cannot);
    void runAgain();

    // The title-click flag of each field of the open list: 0 sorts the next
    // click ascending, 1 descending.
    QHash<QString, int> sortFlags_;
};

extern TfmTRoutes* fmTRoutes;
