#pragma once
// The vehicle card "Добавление нового транспорта" / "Редактирование
// транспорта": one vehicle with its kind, model, numbers, fuel, documents,
// settlement, responsible person and note. The register "Транспорт" fills
// it, shows it and writes what it holds. The card keeps its lookups in step
// (kind → models, activities, types; model → its defaults; fuel type → fuels;
// region → settlements), switches the document fields with their boxes, and
// refuses, with a message, what it cannot save (a cost that is no whole
// number, a norm that is no number, a lookup without a choice).

#include "ui/FixedForm.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vesk::ui {
class LookupList;
}

class TfmTransport : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    explicit TfmTransport(QWidget* parent = nullptr);

    vesk::ui::LookupList* tVid_ts;
    vesk::ui::LookupList* tModel;
    QDateEdit* tGod;
    QCheckBox* tRab;
    QLineEdit* tNum;
    vesk::ui::LookupList* tFuel_type;
    vesk::ui::LookupList* tFuel;
    QCheckBox* tSpis;
    QLineEdit* tStoim;
    vesk::ui::LookupList* tTypeTS;
    vesk::ui::LookupList* tVid_deyat;
    QLineEdit* tVin;
    QLineEdit* tDvig;
    QLineEdit* tShassi;
    QLineEdit* tKuzov;
    QLineEdit* tMosh;
    QLineEdit* tMassa;
    QCheckBox* tPTS;
    QLineEdit* tSerPTS;
    QLabel* Label3;
    QDateEdit* tDataPTS;
    QCheckBox* tSOR;
    QLineEdit* tSerSOR;
    QLabel* Label1;
    QDateEdit* tDataSOR;
    QCheckBox* tPolis;
    QLineEdit* tSerPolis;
    QLabel* Label4;
    QDateEdit* tDataPolis;
    QLineEdit* norma;
    QLineEdit* tGosNum;
    vesk::ui::LookupList* Region;
    vesk::ui::LookupList* City;
    vesk::ui::LookupList* Matlica;
    QPlainTextEdit* txt;
    QPushButton* BOk;
    QPushButton* BCancel;

    // One document's controls: its box, series edit, date label and picker.
    struct Document {
        QCheckBox* box;
        QLineEdit* series;
        QLabel* label;
        QDateEdit* date;
    };
    Document pts() const { return {tPTS, tSerPTS, Label3, tDataPTS}; }
    Document sor() const { return {tSOR, tSerSOR, Label1, tDataSOR}; }
    Document polis() const { return {tPolis, tSerPolis, Label4, tDataPolis}; }

    void FormShow();
    void tVid_tsClick();
    void tModelClick();
    void tFuel_typeClick();
    void RegionClick();
    void tRabClick();
    void tSpisClick();
    void tPTSClick();
    void tSORClick();
    void tPolisClick();
    void BOkClick();

    // Steps 2 to 5 of the kind cascade with the current row of the model list:
    // activity, type, power, mass, norm, fuel type and fuel.
    void takeModelDefaults();

    // What the write takes: the norm's number (0 for an empty edit) and the
    // cost's whole number (0 for an empty edit); both throw a ConversionError
    // for a text that is not one.
    double normValue() const;
    int costValue() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void documentClick(const Document& d);
};

extern TfmTransport* fmTransport;
