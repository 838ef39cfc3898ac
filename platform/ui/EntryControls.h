#pragma once
// The three keyboard behaviours every entry card shares, each attached to a
// control by one line where the form builds it:
//
//   vesk::numberEdit(volume, vesk::SignRule::None, 3);   // digits, one comma, 3 decimals
//   vesk::placeholder(volume, u"0"_qs);                  // "0" cleared on entry, back when left empty
//   vesk::nextOnEnter(this);                             // Enter moves on like Tab, in every edit
//
// and, where a form reads a number edit itself:
//
//   const double v = vesk::editNumber(volume);           // throws ConversionError for "", "-", ","
//
// docs/ENTRY.md lists which edit of which form takes which variant.

#include <QChar>
#include <QString>
#include <QStringView>
#include <initializer_list>

class QLineEdit;
class QWidget;

namespace vesk {

// Whether a number edit takes a minus: never, or as the first character of an
// empty edit.
enum class SignRule : quint8 { None, Leading };

// The typing rule of a number edit, for one typed character: returns the
// character when it passes and the null character when it is refused. `text`
// is the edit's whole text before the key, whatever the caret or selection.
// Backspace (8) always passes; every other control character (the copy, cut
// and paste shortcuts among them) is refused.
QChar numKeyPress(QStringView text, QChar key, SignRule sign, int decimals);

// The whole-text rule a number edit never leaves, whichever way its text came
// (typing, paste, drop, code): empty, or an optional leading minus (sign rule
// Leading only), digits, and at most one comma followed by at most `decimals`
// digits. A lone "-", "," or "-," passes, since typing may leave one.
bool numberTextAllowed(QStringView text, SignRule sign, int decimals);

// Makes a line edit a number edit: typed characters pass numKeyPress, and any
// text that breaks the whole-text rule never stays in it. A paste or drop
// that would break it is refused; a text set from code that breaks it leaves
// the edit empty (with a warning in the log), so no wrong number is shown.
void numberEdit(QLineEdit* edit, SignRule sign, int decimals);
// The same, for an edit that shows stored values finer than the operator
// types: typing keeps to `decimals` places, while a text set from code (or
// pasted) may hold up to `heldDecimals`, so a stored value is shown, and
// written back, as it is.
void numberEdit(QLineEdit* edit, SignRule sign, int decimals, int heldDecimals);

// The placeholder pair. Entry: a text equal to the placeholder exactly is
// emptied. Exit: a text that is empty or only blanks becomes the placeholder.
// The batch variant (the row edits of the batch forms) compares the trimmed
// text with "0" on entry, turns the edit yellow while it has the focus, and on
// exit writes "0" into an edit left empty or holding only "-".
enum class PlaceholderKind : quint8 { Plain, Batch };
void placeholder(QLineEdit* edit, const QString& text, PlaceholderKind kind = PlaceholderKind::Plain);
// The two handlers on their own, for forms and tests that call them directly.
void placeholderEnter(QLineEdit* edit, const QString& text);
void placeholderExit(QLineEdit* edit, const QString& text);

// Enter (Return or the keypad's Enter) in a control moves the focus to the
// next control of the form's tab order that is enabled, visible and a tab
// stop, searching the whole form and wrapping at the end. The key is taken,
// so it never also presses a dialog's default button.
// The first form covers every line edit, date/time and spin edit and
// drop-down of the form (not the editors and search boxes of its lists and
// grids; controls built later join when it is called again); the second
// only the controls named.
void nextOnEnter(QWidget* form);
void nextOnEnter(QWidget* form, std::initializer_list<QWidget*> controls);
// The move itself: the control that gets the focus (nullptr when none does).
QWidget* focusNextControl(QWidget* form, QWidget* from);

// The strict reading of a number edit's text (decimal comma): an empty text,
// a lone "-" or ",", or anything else that is not a number throws a
// ConversionError whose message an operator understands.
double editNumber(const QLineEdit* edit);
double numberFromText(QStringView text);

} // namespace vesk
