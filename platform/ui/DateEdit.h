#pragma once
// A date picker whose changes count once the date is whole: dateCommitted
// comes for a date set from code, a step (arrow keys, Page Up/Down, the
// wheel, the spin buttons), a day chosen in the calendar, and for typed
// digits only when the typing ends (Enter or leaving the picker) with a
// valid date other than the one the typing began on. A half-typed year never
// comes out; on leaving, the picker falls back to its last valid date.
//
// Stepping moves through the calendar: a month stepped past December goes
// into January of the next year, a day past the month's last into the next
// month (QDateEdit's own stepping stops, or wraps, within the section).

#include <QDate>
#include <QDateEdit>

namespace vesk::ui {

class DateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    void stepBy(int steps) override;

Q_SIGNALS:
    void dateCommitted(const QDate& date);

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onDateChanged(const QDate& date);
    void endTyping();

    bool typing_ = false; // digits typed since the last committed change
    bool inKey_ = false;  // inside a key press
    QDate typedFrom_;     // the date the typing began on
};

} // namespace vesk::ui
