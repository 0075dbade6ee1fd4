#include "ReportWriter.h"

#include "platform/FileName.h"
#include "platform/SystemReason.h"

#include <QByteArray> // for QByteArray
#include <QFileInfo>  // for QFileInfo

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QSaveFile> // for QSaveFile
#endif

namespace {

QString overwrites(const QString &path, const QString &input)
{
    return QStringLiteral("Der Bericht „%1“ wäre dieselbe Datei wie „%2“, aus der er entsteht, und würde sie "
                          "ersetzen; sie bleibt unverändert.")
        .arg(shownFileName(path), shownFileName(input));
}

QString cannotWrite(const QString &path, const QString &reason)
{
    return QStringLiteral("Der Bericht „%1“ lässt sich nicht schreiben:\n%2.")
        .arg(shownFileName(path), reason);
}

QString notComplete(const QString &path, const QString &reason)
{
    return QStringLiteral("Der Bericht „%1“ lässt sich nicht vollständig schreiben:\n%2; eine ältere Datei "
                          "dieses Namens bleibt unverändert.")
        .arg(shownFileName(path), reason);
}

#if defined(Q_OS_UNIX)

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Standard output or standard error, when `target` is the file one of them writes to; -1 otherwise. Written
// through the descriptor the program already has, the page lands where the text report goes (after it, in
// a log opened for appending) instead of replacing what that descriptor writes into.
int standardStreamOf(const struct stat &target)
{
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat st;
        if (::fstat(fd, &st) == 0 && sameFile(st, target))
            return fd;
    }
    return -1;
}

QString writeInto(const QString &path, int fd, const QByteArray &page)
{
    if (!writeAll(fd, page))
        return cannotWrite(path, writeFailureReason(errno));
    return QString();
}

// The page beside `target` under a temporary name, renamed onto it once it is complete and on the disk.
QString replace(const QString &path, const QByteArray &target, mode_t mode, const QByteArray &page)
{
    const qsizetype slash = target.lastIndexOf('/');
    QByteArray temporary =
        (slash < 0 ? QByteArray("./") : target.first(slash + 1)) + ".fundtage-bericht-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return cannotWrite(path, writeFailureReason(errno));
    int error = 0;
    if (::fchmod(fd, mode) != 0 || !writeAll(fd, page) || ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (error == 0)
        return QString();
    ::unlink(temporary.constData());
    return notComplete(path, writeFailureReason(error));
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

#endif

} // namespace

QString writeReportFile(const QString &path, const QByteArray &page)
{
#if defined(Q_OS_UNIX)
    const QByteArray name = encodeFileName(path);
    struct stat st;
    if (::stat(name.constData(), &st) != 0) {
        const int error = errno;
        struct stat link;
        if (error == ENOENT && ::lstat(name.constData(), &link) == 0)
            return cannotWrite(path,
                               QStringLiteral("Der Name ist eine Verknüpfung auf etwas, das es nicht gibt"));
        if (error != ENOENT)
            return cannotWrite(path, writeFailureReason(error));
        return replace(path, name, newFileMode(), page);
    }
    const int stream = standardStreamOf(st);
    if (stream >= 0)
        return writeInto(path, stream, page);
    if (S_ISREG(st.st_mode)) {
        // A link stays a link: the page replaces the file it points to.
        char resolved[PATH_MAX];
        if (!::realpath(name.constData(), resolved))
            return cannotWrite(path, writeFailureReason(errno));
        if (::access(resolved, W_OK) != 0)
            return cannotWrite(path, errno == EACCES
                                         ? QStringLiteral("Die vorhandene Datei ist schreibgeschützt")
                                         : writeFailureReason(errno));
        return replace(path, QByteArray(resolved), st.st_mode & 07777, page);
    }
    if (S_ISDIR(st.st_mode))
        return cannotWrite(path, writeFailureReason(EISDIR));
    if (S_ISBLK(st.st_mode))
        return cannotWrite(path, QStringLiteral("Das ist ein Laufwerk, keine Datei"));
    if (!S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode))
        return cannotWrite(path, QStringLiteral("Das ist keine Datei, in die sich schreiben lässt"));
    // Without a reader a FIFO would block the program for good; the open then fails at once instead.
    const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return cannotWrite(path, writeFailureReason(errno));
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QString error = writeInto(path, fd, page);
    if (::close(fd) != 0 && error.isNull())
        error = cannotWrite(path, writeFailureReason(errno));
    return error;
#else
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return cannotWrite(path, QStringLiteral("Der Ordner fehlt oder ist nicht beschreibbar"));
    if (file.write(page) != page.size() || !file.commit())
        return notComplete(path, file.errorString());
    return QString();
#endif
}

QString reportOverwritesInput(const QString &path, const QStringList &inputs)
{
#if defined(Q_OS_UNIX)
    struct stat report;
    if (::stat(encodeFileName(path).constData(), &report) != 0)
        return QString();
    for (const QString &input : inputs) {
        struct stat st;
        const bool known = input == u"-" ? ::fstat(STDIN_FILENO, &st) == 0
                                         : ::stat(encodeFileName(input).constData(), &st) == 0;
        // A terminal or a pipe shared by input and output is no file that the page could replace.
        if (known && S_ISREG(st.st_mode) && sameFile(st, report))
            return overwrites(path, input);
    }
#else
    const QString report = QFileInfo(path).canonicalFilePath();
    for (const QString &input : inputs) {
        if (!report.isEmpty() && input != u"-" && QFileInfo(input).canonicalFilePath() == report)
            return overwrites(path, input);
    }
#endif
    return QString();
}
