#pragma once
// The exception types of the whole client. A failed call throws; the event-loop
// boundary shows the text in the standard error box and the program goes on.

#include <QString>
#include <QStringView>
#include <stdexcept>

namespace vesk {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

// Text that does not parse as the number, date or integer it should be.
class ConversionError : public Error {
public:
    using Error::Error;
};

// Anything the database or the connection to it reports.
class DatabaseError : public Error {
public:
    using Error::Error;
};

// An outside value (a line of a file, a typed text, a name) as a message
// quotes it: at most kShownInputLength characters, a longer one cut with "…",
// and control characters (line breaks, tabs...) shown as spaces, so that a
// box stays readable whatever the value holds.
inline constexpr qsizetype kShownInputLength = 40;
QString shownInput(QStringView text);

// The message of a text that does not convert: the operator's line (the
// text quoted «» through shownInput into `russian`'s %1, with what to type
// instead), then the English line for the administrator (`english`'s %1 in
// '').
QString conversionMessage(QStringView text, const QString& russian, const QString& english);

} // namespace vesk
