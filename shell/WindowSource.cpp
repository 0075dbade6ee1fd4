#include "WindowSource.h"

#include "platform/FileName.h"
#include "platform/RunError.h"

#include <QDeadlineTimer> // for QDeadlineTimer
#include <QString>        // for QString

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#if defined(Q_OS_UNIX)

// Short enough for the window to follow the user, long enough to cost nothing while it waits.
constexpr int kPollSliceMs = 10;

// A pipe opened without blocking: every read that finds nothing waits in slices, asking `waiting` between
// them, so that a writer that stalls does not freeze the window either.
class PipeSource : public ByteSource
{
public:
    PipeSource(int fd, const QString &path, std::function<bool()> waiting)
        : m_fd(fd), m_path(path), m_waiting(std::move(waiting))
    {
    }
    ~PipeSource() override { ::close(m_fd); }
    PipeSource(const PipeSource &) = delete;
    PipeSource &operator=(const PipeSource &) = delete;

    qsizetype read(char *buffer, qsizetype size) override
    {
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, size_t(size));
            if (got >= 0)
                return qsizetype(got);
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                throw RunError::fileRead(m_path, QString::fromLocal8Bit(std::strerror(errno)));
            wait(QDeadlineTimer::Forever);
        }
    }

    // Waits for data or the writer's end until `deadline`; false when neither came.
    bool wait(QDeadlineTimer deadline)
    {
        for (;;) {
            if (m_waiting && m_waiting())
                throw RunError::loadCancelled(m_path);
            pollfd p{m_fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, kPollSliceMs);
            if (ready > 0)
                return true;
            if (ready < 0 && errno != EINTR)
                throw RunError::fileRead(m_path, QString::fromLocal8Bit(std::strerror(errno)));
            if (deadline.hasExpired())
                return false;
        }
    }

private:
    int m_fd;
    QString m_path;
    std::function<bool()> m_waiting;
};

#endif

} // namespace

std::unique_ptr<ByteSource> openForWindow(const QString &path, const std::function<bool()> &waiting)
{
#if defined(Q_OS_UNIX)
    const QByteArray name = encodeFileName(path);
    struct stat st;
    if (path != u"-" && ::stat(name.constData(), &st) == 0) {
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
            throw RunError::fileOpen(path, QStringLiteral("Das ist ein Gerät, keine Datei"));
        if (S_ISFIFO(st.st_mode)) {
            const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                return openSource(path); // for the system's reason, which it gives again
            auto pipe = std::make_unique<PipeSource>(fd, path, waiting);
            if (!pipe->wait(QDeadlineTimer(kPipeDataWaitMs)))
                throw RunError::fileOpen(path,
                                         QStringLiteral("Das ist eine Pipe, in die nichts geschrieben wird"));
            return pipe;
        }
    }
#else
    Q_UNUSED(waiting);
#endif
    return openSource(path);
}
