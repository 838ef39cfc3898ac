#pragma once
// "fmFilter", the report filter: the period pickers dat1 and dat2 (the fuel
// reports copy their period here and head their sheets from it), "..." for
// the period dialog (TfmDate), the kinds of filter of the current report
// kind (OtchCode) with a mark on the kinds that have chosen values, and the
// check list of the chosen kind's values, "Выбрать все" first. Each tick is
// kept on the server in the operator's vrem_filter rows; "Обновить" clears
// them for the report kind.
//
// A kind (spr_filter) names the list of its values: one of the value lists
// of valueLists() below, each a fixed statement of the server. A kind naming
// anything else is refused with a message; no text from the data is ever run.

#include "ui/DateEdit.h"
#include "ui/FixedForm.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <utility>
#include <vector>

class TfmFilter : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    explicit TfmFilter(QWidget* parent = nullptr);

    QGroupBox* GroupBox1; // "Фильтр"
    QLabel* Label1;       // "Период с"
    vesk::ui::DateEdit* dat1;
    QLabel* Label2; // "по"
    vesk::ui::DateEdit* dat2;
    QPushButton* BitBtn3; // "..."
    QPushButton* BitBtn1; // "Обновить"
    QListWidget* vid_filter;
    QListWidget* filter;
    QPushButton* BOplata; // "Печать"
    QPushButton* BExit;   // "Закрыть"

    void RefFilter();
    void vid_filterClick();
    void filterClickCheck(QListWidgetItem* item);
    void BitBtn1Click();
    void BitBtn3Click();
    // Whether the kind at a position has chosen values (its mark).
    bool kindMarked(int position) const;

    // The value lists a kind may name, each with the statement that lists it.
    static const std::vector<std::pair<QString, QString>>& valueLists();

private:
    // Stores or removes the choice of one value of the chosen kind.
    void storeChoice(const QString& value, bool ticked);
    void redrawMarks();
    bool filling_ = false;
};

extern TfmFilter* fmFilter;
