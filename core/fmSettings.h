#pragma once
// "Настройки программы": the one settings row every workstation of the
// database shares (report signatories, the overview's branch sort order and
// fuel filter, the detail tables, the hidden overview columns). A save takes
// effect at the next start of the program.

#include "ui/FixedForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

class TfmSettings : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    explicit TfmSettings(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLineEdit* dir;
    QLabel* Label2;
    QLineEdit* inj;
    QLabel* Label3;
    QLineEdit* buh;
    QLabel* Label4;
    QLineEdit* eko;
    QLabel* Label5;
    QLineEdit* isp;
    QLabel* Label6;
    QLineEdit* tel;
    QLabel* Label7;
    QLineEdit* email;

    QGroupBox* GroupBox2;
    QLabel* Label8;
    QComboBox* por1;
    QComboBox* por2;
    QComboBox* por3;
    QPushButton* BitBtn1;
    QLabel* Label9;
    QComboBox* fuel1;
    QComboBox* fuel2;
    QCheckBox* CheckBox1;
    QGroupBox* GroupBox3;
    QCheckBox* chTip;
    QCheckBox* chRegion;
    QCheckBox* chPost_mes;
    QCheckBox* chDen;
    QCheckBox* chOst;
    QCheckBox* chZone;

    QPushButton* BOk;
    QPushButton* BCancel;

    // The sort keys of the boxes por1..por3 by item position: "default",
    // "city", "name", "fuel"; any other index gives the empty text.
    static QString GetNameByIndex(int index);
    // The item position of a stored sort key; -1 (no item) for any other text.
    static int GetIndexByName(const QString& name);
    // The fuel filter items 0 to 18 ("Не выбрано" first); any other index gives
    // the empty text.
    static QString GetNameByIndexFuel(int index);
    // The item position of a fuel name (exact text); -1 for any other text.
    static int GetIndexByNameFuel(const QString& name);
    static const QStringList& sortItems();
    static const QStringList& fuelItems();

    // The item a box shows: its typed text when that is exactly one of its
    // items, else -1 (a box accepts typed text as well as a choice).
    static int selectedIndex(const QComboBox* box);

    // TfmMain.Fuel_21Click: reads the settings row into the dialog, shows it
    // modally and closes the row's dataset afterwards.
    void showFromMain();

    void BOkClick();
    void BCancelClick();
    void BitBtn1Click();

private:
    void fillFromSettingsRow();
};

extern TfmSettings* fmSettings;
