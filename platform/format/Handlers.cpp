/*
 * Keeps the one reporter of caught exceptions in an atomic, so that threads may set and read it at
 * once, and falls back on the log when none is set or the reporter itself throws.
 */
#include "format/Handlers.h"

#include "format/Errors.h"

#include <QtGlobal>
#include <atomic>

namespace vesk {

namespace {

std::atomic<ErrorReporter> reporter{nullptr};

void logCaught(std::exception_ptr error) noexcept
{
    try {
        std::rethrow_exception(error);
    } catch (const Error& e) {
        qCritical("%s", qUtf8Printable(e.message()));
    } catch (const std::exception& e) {
        qCritical("%s", e.what());
    } catch (...) {
        qCritical("An unknown exception left a handler");
    }
}

} // namespace

void setErrorReporter(ErrorReporter r)
{
    reporter.store(r);
}

ErrorReporter errorReporter()
{
    return reporter.load();
}

void reportCaught(std::exception_ptr error) noexcept
{
    const ErrorReporter r = reporter.load();
    if (!r) {
        logCaught(error);
        return;
    }
    try {
        r(error);
    } catch (...) {
        // The reporter may have shown nothing before it threw, so the original exception is logged
        // first, then the reporter's own.
        logCaught(error);
        logCaught(std::current_exception());
    }
}

} // namespace vesk
