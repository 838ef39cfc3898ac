#include "ui/DateEdit.h"

#include <QKeyEvent>
#include <algorithm>

namespace vesk::ui {

DateEdit::DateEdit(QWidget* parent) : QDateEdit(parent)
{
    connect(this, &QDateEdit::dateChanged, this, &DateEdit::onDateChanged);
    connect(this, &QDateEdit::editingFinished, this, &DateEdit::endTyping);
}

void DateEdit::keyPressEvent(QKeyEvent* event)
{
    // What edits the text: printable keys, Backspace, Delete. The steps and
    // moves between sections are not typing.
    const bool edits = (!event->text().isEmpty() && event->text().at(0).isPrint()
                        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
                       || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    if (edits && !typing_) {
        typing_ = true;
        typedFrom_ = date();
    }
    inKey_ = true;
    QDateEdit::keyPressEvent(event);
    inKey_ = false;
}

void DateEdit::onDateChanged(const QDate& date)
{
    // A change under a typed key waits for the end of the typing; any other
    // (code, a step, the calendar, the fix-up on leaving) counts now.
    if (typing_ && inKey_)
        return;
    typing_ = false;
    Q_EMIT dateCommitted(date);
}

void DateEdit::endTyping()
{
    if (!typing_)
        return;
    typing_ = false;
    if (date() != typedFrom_)
        Q_EMIT dateCommitted(date());
}

void DateEdit::stepBy(int steps)
{
    // A step commits at once, also after typing (from the last valid date).
    typing_ = false;
    const QDate from = date();
    QDate to;
    switch (currentSection()) {
    case DaySection:
        to = from.addDays(steps);
        break;
    case MonthSection:
        to = from.addMonths(steps);
        break;
    case YearSection:
        to = from.addYears(steps);
        break;
    default:
        QDateEdit::stepBy(steps);
        return;
    }
    const Section section = currentSection();
    setDate(std::clamp(to, minimumDate(), maximumDate()));
    setSelectedSection(section);
}

QAbstractSpinBox::StepEnabled DateEdit::stepEnabled() const
{
    switch (currentSection()) {
    case DaySection:
    case MonthSection:
    case YearSection: {
        // Any section steps while the date is inside the range.
        if (isReadOnly())
            return StepNone;
        StepEnabled enabled = StepNone;
        if (date() > minimumDate())
            enabled |= StepDownEnabled;
        if (date() < maximumDate())
            enabled |= StepUpEnabled;
        return enabled;
    }
    default:
        return QDateEdit::stepEnabled();
    }
}

} // namespace vesk::ui
