#pragma once
// "Мастера": the masters of a branch, the persons in charge whom the object
// cards name. A master is only a name, typed in an input box.

#include "ui/FixedForm.h"
#include "ui/LookupList.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>

namespace vesk {
class CurrentRowLink;
}

class TfmMasters : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    explicit TfmMasters(QWidget* parent = nullptr);

    QLabel* Label1;
    vesk::ui::LookupList* org;
    QListView* Streets;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;

    // TfmMain.Fuel_20Click: the workstation's branches, the lookup at the
    // main window's branch, its masters, the form shown modally; the lists
    // are closed when it closes.
    void showFromMain();

    void orgClick();
    void BitBtn1Click(); // add
    void BitBtn2Click(); // edit
    void BitBtn3Click(); // delete
    // A double click edits the master, or, for an operator who may not
    // change masters, shows his name read-only.
    void StreetsDblClick();

private:
    // The branch guard: false, after "Необходимо выбрать филиал!", for branch 0.
    bool CheckOrg();
    bool hasSelection() const;
    // Asks for the name until it is cancelled or the write succeeds.
    void saveThroughInput(bool adding);

    vesk::CurrentRowLink* link_ = nullptr;
};

extern TfmMasters* fmMasters;
