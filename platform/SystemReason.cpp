/*
 * Turns error and signal numbers into German text through two switches that hold no state. Neither
 * function reads errno: the caller saves it right after the failed call and passes it in, before
 * another call can change it. The error texts have no final full stop, so they can be set into a
 * longer message.
 */
#include "SystemReason.h"

#include <cerrno>
#include <csignal>
#include <cstring>

QString writeFailureReason(int error)
{
    switch (error) {
    case ENOSPC: // also when the file system has no inodes left
        return QStringLiteral("Auf dem Gerät ist kein Speicherplatz mehr frei");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("Das Speicherkontingent ist erschöpft");
#endif
    // With that limit the system also sends SIGXFSZ, which ends the program by default; the error
    // is seen only where the signal does not.
    case EFBIG: // also beyond the limit `ulimit -f` sets
        return QStringLiteral("Die Datei würde größer, als das System erlaubt");
    case EIO:
        return QStringLiteral("Ein- oder Ausgabefehler des Geräts");
    case EBADF:
        return QStringLiteral("Die Standardausgabe ist nicht zum Schreiben geöffnet");
    case EACCES:
    case EPERM:
        return QStringLiteral("Keine Berechtigung zum Schreiben");
    case EROFS:
        return QStringLiteral("Das Dateisystem ist nur lesbar eingehängt");
    case ENOENT:
        return QStringLiteral("Der Ordner existiert nicht");
    case ENOTDIR:
        return QStringLiteral("Ein Teil des Pfads ist kein Ordner");
    case EISDIR:
        return QStringLiteral("Das ist ein Ordner, keine Datei");
    case ENAMETOOLONG:
        return QStringLiteral("Der Name ist zu lang");
    case ELOOP:
        return QStringLiteral("Zu viele Verknüpfungen hintereinander");
    case ENXIO:
        return QStringLiteral("Niemand liest aus der benannten Pipe");
    // Seen as an error only when SIGPIPE is ignored, caught or blocked; its default action ends
    // the process first.
    case EPIPE:
        return QStringLiteral("Der Leser hat die Pipe geschlossen, bevor alles geschrieben war");
    case ENOMEM:
        return QStringLiteral("Nicht genügend Arbeitsspeicher");
    // EMFILE is the limit of the process, ENFILE that of the whole system.
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Es sind zu viele Dateien geöffnet");
    case ETXTBSY:
        return QStringLiteral("Die Datei ist ein laufendes Programm");
    case EBUSY:
        return QStringLiteral("Das Gerät oder die Datei ist belegt");
    case EINVAL:
        return QStringLiteral("Diese Datei nimmt einen solchen Inhalt nicht an");
    case ENODEV:
        return QStringLiteral("Das Gerät gibt es nicht");
    case EXDEV:
        return QStringLiteral("Die Datei liegt auf einem anderen Dateisystem");
    // On Linux ENOTSUP has the same number, so a case for it as well would not compile.
    case EOPNOTSUPP:
        return QStringLiteral("Das Dateisystem kann das nicht");
    case ESTALE:
        return QStringLiteral("Die Datei auf dem Netzlaufwerk ist nicht mehr erreichbar");
    default: {
        // No German text of its own: the number and the symbol let the cause be looked up.
#if defined(__GLIBC__)
        if (const char *symbol = ::strerrorname_np(error))
            return QStringLiteral("Unerwarteter Fehler des Systems (Nummer %1, %2)")
                .arg(QString::number(error), QString::fromLatin1(symbol));
#endif
        // Reached without glibc, or when glibc knows no symbol for the number and returns null.
        return QStringLiteral("Unerwarteter Fehler des Systems (Nummer %1)").arg(error);
    }
    }
}

QString signalReason(int signal)
{
    switch (signal) {
    case SIGINT:
        return QStringLiteral("Strg+C (SIGINT)");
    case SIGTERM:
        return QStringLiteral("Das Signal SIGTERM");
#if defined(SIGHUP)
    case SIGHUP:
        return QStringLiteral("Das Schließen des Terminals (SIGHUP)");
#endif
    default:
        // arg() allocates, so this function is for ordinary code, not for the inside of a signal
        // handler.
        return QStringLiteral("Das Signal %1").arg(signal);
    }
}
