#include "ByteSource.h"

#include "FileName.h"
#include "RunError.h"

#include <QByteArray> // for QByteArray
#include <QDir>       // for QDir
#include <QFile>      // for QFile
#include <QFileInfo>  // for QFileInfo
#include <QString>    // for QString

#include <algorithm>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QTemporaryFile> // for QTemporaryFile
#endif

namespace {

#if defined(Q_OS_UNIX)

// The system's reason in German for the errors a user meets; the others in the system's own words.
QString reasonFor(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("Die Datei existiert nicht");
    case EACCES:
    case EPERM:
        return QStringLiteral("Keine Berechtigung, die Datei zu lesen");
    case EISDIR:
        return QStringLiteral("Das ist ein Ordner, keine Datei");
    case ENOMEM:
        return QStringLiteral("Nicht genügend Arbeitsspeicher");
    case ENAMETOOLONG:
        return QStringLiteral("Der Name ist zu lang");
    case ELOOP:
        return QStringLiteral("Zu viele Verknüpfungen hintereinander");
    case ENXIO: // a socket, or a device that is not there
        return QStringLiteral("Das ist keine Datei, sondern ein Socket oder ein fehlendes Gerät");
    case EIO:
        return QStringLiteral("Ein- oder Ausgabefehler des Geräts");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

// Reads with the system's read(): no buffer of its own, so the pass's buffer is the only copy.
class DescriptorSource : public ByteSource
{
public:
    DescriptorSource(int fd, const QString &path, bool owned, bool seekable)
        : m_fd(fd), m_path(path), m_owned(owned), m_seekable(seekable)
    {
        // Standard input may be a regular file too, read from wherever its offset stands.
        struct stat st;
        if (::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode)) {
            m_sizeAtOpen = st.st_size;
            m_offsetAtOpen = std::max<qint64>(::lseek(m_fd, 0, SEEK_CUR), 0);
        }
    }
    ~DescriptorSource() override
    {
        if (m_owned)
            ::close(m_fd);
    }
    DescriptorSource(const DescriptorSource &) = delete;
    DescriptorSource &operator=(const DescriptorSource &) = delete;

    qsizetype read(char *buffer, qsizetype size) override
    {
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, size_t(size));
            if (got >= 0)
                return qsizetype(got);
            if (errno != EINTR)
                throw RunError::fileRead(m_path, reasonFor(errno));
        }
    }

    bool changedWhileRead(qint64 bytesRead, bool atEnd) const override
    {
        if (m_sizeAtOpen < 0)
            return false;
        struct stat st;
        if (::fstat(m_fd, &st) != 0 || st.st_size != m_sizeAtOpen)
            return true;
        return atEnd && m_offsetAtOpen + bytesRead != m_sizeAtOpen;
    }

    bool isRegularFile() const override { return m_seekable; }

    qint64 seek(qint64 offset, int whence) override
    {
        return m_seekable ? qint64(::lseek(m_fd, off_t(offset), whence)) : -1;
    }

private:
    int m_fd;
    QString m_path;
    bool m_owned;
    qint64 m_sizeAtOpen = -1;
    qint64 m_offsetAtOpen = 0;
    bool m_seekable;
};

// What keeps the copy of an archive from being made, in the words of the message that names the folder.
QString spoolReason(const QString &folder, int error)
{
    const QString where = QStringLiteral("Das ZIP-Archiv wird zum Lesen im Ordner für temporäre Dateien „") +
                          shownFileName(folder) + QStringLiteral("“ zwischengespeichert, doch ");
    switch (error) {
    case ENOSPC:
    case EFBIG:
#if defined(EDQUOT)
    case EDQUOT:
#endif
        return where + QStringLiteral("dort ist nicht genug Platz frei");
    case ENOENT:
    case ENOTDIR:
        return where + QStringLiteral("diesen Ordner gibt es nicht");
    case EACCES:
    case EPERM:
    case EROFS:
        return where + QStringLiteral("dort darf keine Datei angelegt werden");
    default:
        return where + QStringLiteral("das schlug fehl: ") + reasonFor(error);
    }
}

// An unnamed file: with O_TMPFILE it never has a name; where the system or the folder's file system refuses
// that (tmpfs before Linux 3.11, other systems), a file with a name that is removed at once.
int openUnnamedFile(const QByteArray &folder)
{
#if defined(O_TMPFILE)
    const int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
#endif
    QByteArray name = folder + "/fundtage-XXXXXX";
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0)
        ::unlink(name.constData());
    return named;
}

#else

class QFileSource : public ByteSource
{
public:
    explicit QFileSource(const QString &path) : m_file(path) {}
    bool open() { return m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    bool openStdin() { return m_file.open(stdin, QIODevice::ReadOnly | QIODevice::Unbuffered); }
    QString errorString() const { return m_file.errorString(); }

    qsizetype read(char *buffer, qsizetype size) override
    {
        const qint64 got = m_file.read(buffer, size);
        if (got < 0)
            throw RunError::fileRead(m_file.fileName(), m_file.errorString());
        return qsizetype(got);
    }

private:
    QFile m_file;
};

class TemporarySource : public ByteSource
{
public:
    QTemporaryFile &file() { return m_file; }
    qsizetype read(char *buffer, qsizetype size) override
    {
        const qint64 got = m_file.read(buffer, size);
        if (got < 0)
            throw RunError::fileRead(m_file.fileName(), m_file.errorString());
        return qsizetype(got);
    }
    qint64 seek(qint64 offset, int whence) override
    {
        const qint64 to = offset + (whence == SEEK_CUR   ? m_file.pos()
                                    : whence == SEEK_END ? m_file.size()
                                                         : 0);
        return to >= 0 && m_file.seek(to) ? to : -1;
    }

private:
    QTemporaryFile m_file;
};

#endif

// The copy is made in reads of this size, as the loader reads.
constexpr qsizetype kSpoolRead = qsizetype(1) << 20;

} // namespace

std::unique_ptr<ByteSource> openSource(const QString &path)
{
    const bool standardInput = path == u"-";
#if defined(Q_OS_UNIX)
    if (standardInput)
        return std::make_unique<DescriptorSource>(STDIN_FILENO, path, false, false);
    const int fd = ::open(encodeFileName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw RunError::fileOpen(path, reasonFor(errno));
    struct stat st;
    const bool known = ::fstat(fd, &st) == 0;
    if (known && S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw RunError::fileOpen(path, reasonFor(EISDIR));
    }
    // Only a regular file is seekable as an archive needs it: a device such as /dev/zero accepts lseek too.
    return std::make_unique<DescriptorSource>(fd, path, true, known && S_ISREG(st.st_mode));
#else
    auto source = std::make_unique<QFileSource>(path);
    if (standardInput ? source->openStdin() : source->open())
        return source;
    // Qt's own reason is English and terse; the common cases get a German one.
    const QFileInfo info(path);
    QString reason = source->errorString();
    if (info.isDir())
        reason = QStringLiteral("Das ist ein Ordner, keine Datei");
    else if (!info.exists())
        reason = QStringLiteral("Die Datei existiert nicht");
    else if (!info.isReadable())
        reason = QStringLiteral("Keine Berechtigung, die Datei zu lesen");
    throw RunError::fileOpen(path, reason);
#endif
}

std::unique_ptr<ByteSource> spoolSource(QByteArrayView prefix,
                                        const std::function<qsizetype(char *buffer, qsizetype size)> &read,
                                        const QString &path)
{
    // Qt gives no path where TMPDIR names a folder that does not exist; the message names it as it is set.
    QString folder = QDir::tempPath();
    if (folder.isEmpty())
        folder = qEnvironmentVariable("TMPDIR");
    QByteArray buffer(kSpoolRead, Qt::Uninitialized);
#if defined(Q_OS_UNIX)
    const int fd = openUnnamedFile(encodeFileName(folder));
    if (fd < 0)
        throw RunError::fileRead(path, spoolReason(folder, errno));
    auto spooled = std::make_unique<DescriptorSource>(fd, path, true, true);
    const auto failure = [&] { return RunError::fileRead(path, spoolReason(folder, errno)); };
    const auto write = [&](const char *data, qsizetype size) {
        while (size > 0) {
            const ssize_t put = ::write(fd, data, size_t(size));
            if (put < 0 && errno != EINTR)
                throw failure();
            data += std::max<ssize_t>(put, 0);
            size -= std::max<ssize_t>(put, 0);
        }
    };
#else
    auto spooled = std::make_unique<TemporarySource>();
    const auto failure = [&] { return RunError::fileRead(path, spooled->file().errorString()); };
    if (!spooled->file().open())
        throw failure();
    const auto write = [&](const char *data, qsizetype size) {
        if (spooled->file().write(data, size) != size)
            throw failure();
    };
#endif
    write(prefix.data(), prefix.size());
    for (qsizetype got; (got = read(buffer.data(), buffer.size())) > 0;)
        write(buffer.constData(), got);
    if (spooled->seek(prefix.size(), SEEK_SET) != prefix.size())
        throw failure();
    return spooled;
}
