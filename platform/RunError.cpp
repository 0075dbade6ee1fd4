#include "RunError.h"

#include <QDir> // for QDir::toNativeSeparators

RunError::RunError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

RunError RunError::fileOpen(const QString &path, const QString &reason)
{
    return RunError(QStringLiteral("Die Datei „%1“ kann nicht geöffnet werden:\n%2.")
                        .arg(QDir::toNativeSeparators(path), reason));
}

RunError RunError::fileRead(const QString &path, const QString &reason)
{
    return RunError(QStringLiteral("Die Datei „%1“ kann nicht gelesen werden:\n%2.")
                        .arg(QDir::toNativeSeparators(path), reason));
}

RunError RunError::index(qsizetype position, qsizetype count, const QString &loadedFrom)
{
    if (!loadedFrom.isEmpty() && position >= 0) {
        return RunError(QStringLiteral("Die Datei „%1“ hat nur %2 Zeilen; gebraucht wird Zeile %3.\n"
                                       "Ist das ein GPX-Export mit Logeinträgen, ein Element je Zeile?")
                            .arg(QDir::toNativeSeparators(loadedFrom))
                            .arg(count)
                            .arg(position + 1));
    }
    return RunError(QStringLiteral("Listenindex außerhalb des gültigen Bereichs (%1); die Liste hat %2 Einträge.")
                        .arg(position)
                        .arg(count));
}

RunError RunError::conversion(const QString &text)
{
    return RunError(QStringLiteral("„%1“ ist keine gültige ganze Zahl.").arg(text));
}

RunError RunError::outOfMemory()
{
    return RunError(QStringLiteral("Nicht genügend Arbeitsspeicher: die Datei ist zu groß, um sie "
                                   "auszuwerten."));
}
