#pragma once

#include <QByteArray>  // for QByteArray
#include <QString>     // for QString
#include <QStringList> // for QStringList

#include <exception>

// The one error type of an analysis run. Whatever fails inside a run throws it with a message the user can
// read; the run ends there and the program's run boundary (the window's open handler, the CLI's loop) shows
// it.
class RunError : public std::exception
{
public:
    explicit RunError(QString message);

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

    // The file could not be opened or read; names the file and the reason.
    static RunError fileOpen(const QString &path, const QString &reason);
    static RunError fileRead(const QString &path, const QString &reason);
    // A list was asked for a position it does not hold. When the list holds the lines of a file, the message
    // speaks of lines of that file, since that is what the user opened.
    static RunError index(qsizetype position, qsizetype count, const QString &loadedFrom);
    // A text that should hold a whole number does not.
    static RunError conversion(const QString &text);
    // Built when the program starts, so that reporting exhausted memory needs none.
    static RunError outOfMemory();
    // A ZIP archive that cannot be read, whose member is encrypted, or that holds no member to analyse or
    // more than one (`names`: everything it holds; `members`: how many of them could be analysed).
    static RunError archiveDamaged(const QString &path, const QString &reason);
    static RunError archiveEncrypted(const QString &path, const QString &member);
    // The member is packed with a method that cannot be unpacked here (`method` as libarchive names it).
    static RunError archiveUnsupported(const QString &path, const QString &member, const QString &method);
    static RunError archiveWithout(const QString &path, const QStringList &names, qsizetype members);
    // No ZIP archive can be read, since what reads them is missing or cannot be loaded (`reason`).
    static RunError zipUnavailable(const QString &reason);
    // The file has more lines than LineCount, a 32-bit number, can count (`most`).
    static RunError tooManyLines(const QString &path, qsizetype most);
    // The load was ended from outside before the file was read to its end (the window closing).
    static RunError loadCancelled(const QString &path);

private:
    QString m_message;
    QByteArray m_utf8;
};
