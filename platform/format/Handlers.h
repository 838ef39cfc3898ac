#pragma once
// The error boundary of handlers. A failed call throws, and the operator sees
// the failure in the standard error box. Where the exception is caught
// matters: Qt's widget and GUI code is built without exceptions, and Qt holds
// an exception leaving a slot to be undefined. One that unwinds from a handler
// back through the toolkit (a signal's emission, a button's click, the
// delivery of a mouse event) skips the toolkit's clean-ups: the event being
// delivered leaks, and the state the toolkit was changing stays half-changed
// (a button group that never hears the click, a sender that stays set).
//
// So every handler the toolkit calls catches what it throws where it runs,
// and hands it to the application's reporter (the error box); the program
// goes on. connectHandler() wires a handler so. A class derived from
// GuardedHandlers<Base> (the forms, the data module) has a connect() that does
// it for every handler it wires, and an event() that catches what its own
// event handlers (showEvent, keyPressEvent...) throw.

#include <QEvent>
#include <QObject>

#include <exception>
#include <type_traits>
#include <utility>

namespace vesk {

// Shows an exception caught at the boundary. The application sets it; until
// then a caught exception is written to the log.
using ErrorReporter = void (*)(std::exception_ptr error);
void setErrorReporter(ErrorReporter reporter);
ErrorReporter errorReporter();

// Hands an exception to the reporter. Never throws: a reporter that fails
// has its failure logged.
void reportCaught(std::exception_ptr error) noexcept;

// Runs a handler under the boundary.
template <typename F>
void guarded(F&& handler) noexcept
{
    try {
        std::forward<F>(handler)();
    } catch (...) {
        reportCaught(std::current_exception());
    }
}

namespace detail {

// How many of the signal's arguments the handler takes (as Qt counts them).
template <typename Slot, typename SignalArgs>
constexpr int handlerArgumentCount()
{
    if constexpr (int(QtPrivate::FunctionPointer<Slot>::ArgumentCount) >= 0)
        return int(QtPrivate::FunctionPointer<Slot>::ArgumentCount);
    else
        return int(QtPrivate::ComputeFunctorArgumentCount<Slot, SignalArgs>::Value);
}

// The handler wrapped: a functor taking exactly the arguments the handler
// takes, running it under the boundary.
template <typename Receiver, typename Slot, typename... Args>
auto guardedSlot(Receiver* receiver, Slot slot, QtPrivate::List<Args...>)
{
    return [receiver, slot = std::move(slot)](Args... args) mutable {
        guarded([&] {
            if constexpr (std::is_member_function_pointer_v<Slot>)
                (receiver->*slot)(std::forward<Args>(args)...);
            else
                slot(std::forward<Args>(args)...);
        });
    };
}

} // namespace detail

// QObject::connect for a handler: a member function of the receiver or a
// functor run in the receiver's thread, with the signal's leading arguments.
// The handler is wrapped, so the connection is a functor's: it is undone by
// the Connection returned (or by disconnecting the receiver), not by naming
// the member function again, and Qt::UniqueConnection does not apply.
template <typename Signal, typename Receiver, typename Slot>
QMetaObject::Connection connectHandler(const typename QtPrivate::FunctionPointer<Signal>::Object* sender,
                                       Signal signal, const Receiver* receiver, Slot slot,
                                       Qt::ConnectionType type = Qt::AutoConnection)
{
    static_assert(std::is_base_of_v<QObject, Receiver>, "the receiver of a handler is a QObject");
    using SignalArgs = typename QtPrivate::FunctionPointer<Signal>::Arguments;
    constexpr int taken = detail::handlerArgumentCount<Slot, SignalArgs>();
    static_assert(taken >= 0, "the handler does not take the signal's arguments");
    using Taken = typename QtPrivate::List_Left<SignalArgs, taken>::Value;
    return QObject::connect(sender, signal, receiver,
                            detail::guardedSlot(const_cast<Receiver*>(receiver), std::move(slot), Taken{}), type);
}

// The same for a functor run in the sender's thread.
template <typename Signal, typename Slot>
QMetaObject::Connection connectHandler(const typename QtPrivate::FunctionPointer<Signal>::Object* sender,
                                       Signal signal, Slot slot)
{
    static_assert(!std::is_member_function_pointer_v<Slot>, "a member function needs its receiver");
    return connectHandler(sender, signal, sender, std::move(slot), Qt::DirectConnection);
}

// A QObject class whose handlers run under the boundary: its connect()
// (hiding QObject's) is connectHandler(), and its event() catches what the
// class's event handlers throw.
template <typename Base>
class GuardedHandlers : public Base {
public:
    using Base::Base;

    template <typename Signal, typename Receiver, typename Slot>
    static QMetaObject::Connection connect(const typename QtPrivate::FunctionPointer<Signal>::Object* sender,
                                           Signal signal, const Receiver* receiver, Slot slot,
                                           Qt::ConnectionType type = Qt::AutoConnection)
    {
        return connectHandler(sender, signal, receiver, std::move(slot), type);
    }

    template <typename Signal, typename Slot>
    static QMetaObject::Connection connect(const typename QtPrivate::FunctionPointer<Signal>::Object* sender,
                                           Signal signal, Slot slot)
    {
        return connectHandler(sender, signal, std::move(slot));
    }

protected:
    bool event(QEvent* event) override
    {
        // A handler that failed took the event: nobody else gets it.
        bool handled = true;
        guarded([&] { handled = Base::event(event); });
        return handled;
    }
};

} // namespace vesk
