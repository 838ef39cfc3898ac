#pragma once
// The exception types of the whole client. A failed call throws; the event-loop
// boundary shows the text in the standard error box and the program goes on.

#include <QString>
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

} // namespace vesk
