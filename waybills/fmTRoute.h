#pragma once
// The waybill card "Путевой лист": the vehicle and its driver, the times,
// both fuels, the speedometer and the norm, the fourteen tasks, the
// trailer, the hours of buses and special machines, the note and the
// dangerous-cargo mark. The card holds the waybill only in its controls:
// the main window's commands (WaybillCommands.cpp) fill it, lay it out for
// the vehicle's kind (Set_Layout) and show it; "Применить" checks what the
// server would refuse or store wrongly and hands the card to the caller's
// write (`apply`), and the card closes only when the write went through.

#include "ui/FixedForm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVariant>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

namespace vesk {
class StoredProc;
}
namespace vesk::ui {
class DateEdit;
class LookupList;
} // namespace vesk::ui

class TfmTRoute : public vesk::ui::FixedForm {
    Q_OBJECT
public:
    explicit TfmTRoute(QWidget* parent = nullptr);

    static constexpr int kTasks = 14;

    // Head
    vesk::ui::DateEdit* data;
    QLineEdit* viezdGraf;
    QLineEdit* vozrGraf;
    vesk::ui::LookupList* tVid_ts;
    vesk::ui::LookupList* ts_lkmbx;
    QLineEdit* tGosNum;
    QLineEdit* tNum;
    vesk::ui::LookupList* tDrivers;
    QLineEdit* prava;
    vesk::ui::LookupList* tTypeTS;
    vesk::ui::LookupList* tVid_deyat;
    // Fuels
    vesk::ui::LookupList* tFuel_type;
    vesk::ui::LookupList* tFuel;
    QLineEdit* vidano;
    QLineEdit* ost_do;
    QLineEdit* ost_posle;
    vesk::ui::LookupList* tFuel_type2;
    vesk::ui::LookupList* tFuel2;
    QLineEdit* vidano2;
    QLineEdit* ost_do2;
    QLineEdit* ost_posle2;
    // Norm, speedometer, watermark, note
    QLineEdit* norma;
    QLineEdit* tSpid_do;
    QLineEdit* tSpid_posle;
    QLineEdit* spid;
    QCheckBox* WaterMark;
    QPlainTextEdit* txt;
    // Work of driver and vehicle
    QGroupBox* GroupBox4;
    QLineEdit* viezdFakt;
    QLineEdit* vozrFakt;
    QLineEdit* special_work;
    QLineEdit* dvig;
    // Hours of work
    QGroupBox* GroupBox1;
    QGroupBox* GroupBox2;
    QGroupBox* GroupBox3;
    QLineEdit *Lin, *Zak1, *Prost, *PlanRez, *NeplanRez, *ProstPoZak, *Rem, *Drug;
    QLineEdit *Marsh1, *Marsh2, *Zak2, *NolProb, *Noch, *Reys, *Rab;
    // Trailer, tasks 1 to 4, extra tasks, total distance
    QWidget* Panel1;
    QCheckBox* CheckBox1;
    QLabel* Label15;
    vesk::ui::LookupList* tPricep;
    QLineEdit* tPricGosNum;
    QLineEdit* tPricNum;
    QCheckBox* CheckBox20;
    QLineEdit* km;
    // Tasks 5 to 14
    QWidget* Panel2;
    // Task i (1 to 14) at index i; index 0 is unused.
    std::array<vesk::ui::LookupList*, kTasks + 1> tMarshrut{};
    std::array<QLineEdit*, kTasks + 1> kmN{};
    std::array<QLineEdit*, kTasks + 1> ez{};
    std::array<vesk::ui::LookupList*, kTasks + 1> gr{};
    std::array<QLineEdit*, kTasks + 1> tn{};

    QPushButton* BOk;
    QPushButton* BCancel;

    // The caller's write, run by "Применить" after the card's checks; the
    // card closes with Accepted only when it returns true.
    std::function<bool()> apply;
    // The caller's branch, whose trailers the trailer switch lists; Null:
    // the main window's branch.
    QVariant branch;
    // The controls whose values the caller's write does not send: off while
    // they are named here (each gets its state back when it is no longer),
    // and not checked by "Применить".
    void setUnsent(const QList<QWidget*>& controls);
    const QList<QWidget*>& unsent() const { return unsent_; }

    // The hours edits in the order of the write.
    std::array<QLineEdit*, 15> hours() const;
    // The task lists of the data module: routes and cargoes of task i.
    static vesk::StoredProc& routeList(int task);
    static vesk::StoredProc& cargoList(int task);

    // The card's outer size as laid out (the client area with the frame).
    QSize layoutSize() const;
    // The outer widths of the narrow layout (the left column) and of the
    // wide one (both columns, as far as the frames it shows reach) at the
    // font in use: the designed 487 and 960 where the texts fit them, more
    // where the font needs it.
    int narrowWidth() const;
    int wideWidth() const;

    void Set_Layout(bool extraTasks);
    void Exit_Form();
    static QString Isnull(const QString& text);
    void Sum_km();
    void Sum_spid();

    void dataChange();
    void tFuel_typeClick();
    void tFuel_type2Click();
    void tDriversClick();
    void CheckBox1Click();
    void tPricepClick();
    void CheckBox20Click();
    void tMarshrutClick(int task);
    void BOkClick();
    void BCancelClick();

    // The checks of "Применить": the message naming the field, or nothing.
    std::optional<QString> refusal() const;

    // A date-time edit's value; Null when its text is no whole date and time.
    static QDateTime dateTimeOf(const QLineEdit* edit);
    static void setDateTime(QLineEdit* edit, const QDateTime& value);

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void resizeForm(int outerWidth, int outerHeight);
    // Widens what the font needs (fmTRouteFit.h), the lists and values as they are now.
    void fitTexts();
    void readNorm();
    QList<QLineEdit*> numberEdits_;
    QList<QWidget*> unsent_;
    QList<bool> unsentWasEnabled_;
};

extern TfmTRoute* fmTRoute;
