#include "SystemReason.h"

#include <cerrno>

QString writeFailureReason(int error)
{
    switch (error) {
    case ENOSPC: // also when the file system has no inodes left
        return QStringLiteral("Auf dem Gerät ist kein Speicherplatz mehr frei");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("Das Speicherkontingent ist erschöpft");
#endif
    case EFBIG:
        return QStringLiteral("Die Datei würde zu groß");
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
    case ENOMEM:
        return QStringLiteral("Nicht genügend Arbeitsspeicher");
    default:
        return QStringLiteral("Systemfehler %1").arg(error);
    }
}
