#include "ByteSource.h"

#include "FileName.h"
#include "RunError.h"

#include <QFile>     // for QFile
#include <QFileInfo> // for QFileInfo
#include <QString>   // for QString

#include <algorithm>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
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

#endif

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
