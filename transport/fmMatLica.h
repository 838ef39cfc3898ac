#pragma once
// "Материально-ответственные лица": the responsible persons of one branch,
// added, renamed and deleted with the one-line input dialog "Ф.И.О.".

#include "ui/FixedForm.h"

#include <QListView>
#include <QPushButton>

class QLineEdit;
namespace vesk::ui {
class LookupList;
}

class TfmMatLica : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    explicit TfmMatLica(QWidget* parent = nullptr);

    vesk::ui::LookupList* org;
    QListView* Matlica;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QLineEdit* LEhow;

    // TfmMain.TS_13Click: the branches at the main window's branch, that
    // branch's persons, the form shown modally; both lists closed after.
    void showFromMain();

    void orgClick();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();

private:
    // Asks for the name (again after a refusal, with what was typed) and
    // writes it; `code` 0 adds.
    void askAndWrite(const QString& caption, QString name, int code);
    void reload();
};

extern TfmMatLica* fmMatLica;
