/*
 * Turns the exception being handled into German text by throwing it again and sorting it by type.
 * An outer try catches a failure while that text is built and falls back to the out-of-memory
 * message.
 */
#include "FailureMessage.h"

#include "RunError.h"

#include <cerrno>
#include <exception>
#include <new>
#include <system_error>

namespace {

QString systemFailure(const std::system_error &e)
{
    const std::error_code code = e.code();
    // Comparing with std::errc goes by the portable meaning of the code, so the system's own
    // EAGAIN matches here.
    if (code == std::errc::resource_unavailable_try_again)
        return QStringLiteral("Das System lässt keinen weiteren Thread zu (Grenze der Prozesse oder des "
                              "Arbeitsspeichers erreicht); die Auswertung wurde abgebrochen.");
    if (code == std::errc::not_enough_memory)
        return RunError::outOfMemory().message();
    return QStringLiteral("Das System hat die Auswertung abgebrochen: %1 (Fehler %2).")
        .arg(QString::fromLocal8Bit(e.what()), QString::number(code.value()));
}

} // namespace

QString failureMessage() noexcept
{
    // Building a text may itself run out of memory; the out-of-memory message needs none.
    try {
        try {
            // Needs an exception in flight: without one, a bare throw calls std::terminate.
            throw;
        } catch (const RunError &e) {
            return e.message();
        } catch (const std::bad_alloc &) {
            return RunError::outOfMemory().message();
        } catch (const std::system_error &e) {
            // This type and std::bad_alloc derive from std::exception, so their handlers must
            // stand before its own.
            return systemFailure(e);
        } catch (const std::exception &e) {
            return QStringLiteral("Unerwarteter Fehler: %1").arg(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            return QStringLiteral("Unbekannter Fehler.");
        }
    } catch (...) {
        return RunError::outOfMemory().message();
    }
}
