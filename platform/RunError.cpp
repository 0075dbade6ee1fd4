/*
 * Builds the German messages for the failures of a run: a factory fills its text with the values
 * and returns a RunError for the caller to throw, while outOfMemory() hands out a copy of one
 * built beforehand. File names go through shownFileName() on their way into a message. A reason
 * passed in comes without a full stop, since the text adds its own.
 */
#include "RunError.h"

#include "FileName.h"

// m_utf8 is made from m_message, not from the parameter, which has been moved from by then;
// m_message must therefore stay declared first in the class. Keeping the bytes lets what() return
// a pointer without converting anything.
RunError::RunError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

RunError RunError::fileOpen(const QString &path, const QString &reason)
{
    return RunError(
        QStringLiteral("Die Datei „%1“ kann nicht geöffnet werden:\n%2.").arg(shownFileName(path), reason));
}

RunError RunError::fileRead(const QString &path, const QString &reason)
{
    return RunError(
        QStringLiteral("Die Datei „%1“ kann nicht gelesen werden:\n%2.").arg(shownFileName(path), reason));
}

RunError RunError::index(qsizetype position, qsizetype count, const QString &loadedFrom)
{
    if (!loadedFrom.isEmpty() && position >= 0) {
        // The values go in by one call each: a second call would read a "%1" of the file name as its own.
        const QString has = count == 0   ? QStringLiteral("ist leer")
                            : count == 1 ? QStringLiteral("hat nur eine Zeile")
                                         : QStringLiteral("hat nur %1 Zeilen").arg(count);
        return RunError(QStringLiteral("Zeile %1 wird gebraucht, aber die Datei „%2“ %3.\nIst sie ein "
                                       "GPX-Export mit Logeinträgen, in dem jedes Element in einer eigenen "
                                       "Zeile steht?")
                            .arg(QString::number(position + 1), shownFileName(loadedFrom), has));
    }
    return RunError(QStringLiteral("Der Listenindex %1 liegt außerhalb der Liste mit %2 Einträgen.")
                        .arg(QString::number(position), QString::number(count)));
}

RunError RunError::conversion(const QString &text)
{
    return RunError(QStringLiteral("„%1“ ist keine gültige ganze Zahl.").arg(shownText(text)));
}

namespace {

// Copying a RunError shares its two texts and allocates nothing.
const RunError kOutOfMemory(QStringLiteral("Nicht genügend Arbeitsspeicher: die Datei ist zu groß, um sie "
                                           "auszuwerten."));

} // namespace

// Reads a static object, so it must not be called during another file's static initialisation,
// which may run before this one's.
RunError RunError::outOfMemory()
{
    return kOutOfMemory;
}

RunError RunError::archiveDamaged(const QString &path, const QString &reason)
{
    QString message = QStringLiteral("Das ZIP-Archiv „%1“ ist beschädigt und kann nicht gelesen werden")
                          .arg(shownFileName(path));
    // The reason is filled into a text of its own, so a "%1" in the file name cannot be taken for
    // its place.
    if (!reason.isEmpty())
        message += QStringLiteral(":\n%1").arg(reason);
    return RunError(message + u'.');
}

RunError RunError::archiveEncrypted(const QString &path, const QString &member)
{
    return RunError(QStringLiteral("Die Datei „%1“ im ZIP-Archiv „%2“ ist verschlüsselt und kann nicht "
                                   "gelesen werden.")
                        .arg(shownFileName(member), shownFileName(path)));
}

RunError RunError::archiveUnsupported(const QString &path, const QString &member, const QString &method)
{
    return RunError(
        QStringLiteral(
            "Die Datei „%1“ im ZIP-Archiv „%2“ ist mit dem Verfahren „%3“ gepackt, das "
            "sich hier nicht entpacken lässt; gelesen werden Dateien, die mit „Deflate“ gepackt sind.")
            .arg(shownFileName(member), shownFileName(path), method));
}

// Serves two failures: `members` 0 means nothing to analyse, and any other value is reported as
// too many, so exactly one is no case for it.
RunError RunError::archiveWithout(const QString &path, const QStringList &names, qsizetype members)
{
    // A pocket query's archive holds a few files; a long list is cut, so that the message stays readable.
    constexpr qsizetype kShown = 10;
    QStringList shown;
    // Of 12 names 10 are listed and the message goes on with „und 2 weitere“; the min keeps
    // first() within a shorter list.
    for (const QString &name : names.first(std::min(names.size(), kShown)))
        shown.append(shownFileName(name));
    // The separator closes one quotation and opens the next: a and b become „a“, „b“ within the
    // outer pair.
    QString held = names.isEmpty() ? QStringLiteral("nichts")
                                   : QStringLiteral("„%1“").arg(shown.join(QStringLiteral("“, „")));
    if (names.size() > kShown)
        held += QStringLiteral(" und %1 weitere").arg(names.size() - kShown);
    const QString file = shownFileName(path);
    if (members == 0)
        return RunError(QStringLiteral("Im ZIP-Archiv „%1“ ist keine GPX-Datei mit Logeinträgen (ihr Name "
                                       "endet auf .gpx, aber nicht auf -wpts.gpx); es enthält %2.")
                            .arg(file, held));
    return RunError(QStringLiteral("Das ZIP-Archiv „%1“ enthält %2 GPX-Dateien mit Logeinträgen, "
                                   "ausgewertet wird aber nur eine; es enthält %3.")
                        .arg(file, QString::number(members), held));
}

RunError RunError::zipUnavailable(const QString &reason)
{
    return RunError(QStringLiteral("ZIP-Archive lassen sich nicht lesen: %1.").arg(reason));
}

RunError RunError::tooManyLines(const QString &path, qsizetype most)
{
    // `most` is the limit that was passed, not the file's own count.
    return RunError(QStringLiteral("Die Datei „%1“ hat mehr als %2 Zeilen, mehr als sich zählen lassen, "
                                   "und kann daher nicht ausgewertet werden.")
                        .arg(shownFileName(path), QString::number(most)));
}

RunError RunError::loadCancelled(const QString &path)
{
    return RunError(QStringLiteral("Das Lesen der Datei „%1“ wurde abgebrochen.").arg(shownFileName(path)));
}
