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
        const QString file = QDir::toNativeSeparators(loadedFrom);
        const QString has = count == 0   ? QStringLiteral("„%1“ ist leer").arg(file)
                            : count == 1 ? QStringLiteral("„%1“ hat nur eine Zeile").arg(file)
                                         : QStringLiteral("„%1“ hat nur %2 Zeilen").arg(file).arg(count);
        return RunError(QStringLiteral("Die Datei %1; gebraucht wird Zeile %2.\n"
                                       "Ist das ein GPX-Export mit Logeinträgen, ein Element je Zeile?")
                            .arg(has)
                            .arg(position + 1));
    }
    return RunError(
        QStringLiteral("Listenindex außerhalb des gültigen Bereichs (%1); die Liste hat %2 Einträge.")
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
