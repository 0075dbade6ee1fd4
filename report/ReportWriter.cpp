#include "ReportWriter.h"

#include "ReportPieces.h"

#include "platform/FileName.h"
#include "platform/SystemReason.h"

#include <QByteArray> // for QByteArray
#include <QFileInfo>  // for QFileInfo

#if defined(Q_OS_UNIX)
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <iterator>
#include <poll.h>
#include <pthread.h>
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

QString stopped(const QString &path, int signal, const QString &what)
{
    return QStringLiteral("Der Bericht „%1“ wurde nicht geschrieben:\n%2 hat %3.")
        .arg(shownFileName(path), signalReason(signal), what);
}

// The stop signal that came while a waiting writer ran, or 0. Set by its handler, in whichever thread the
// system delivered it to (a thread pool's idle thread may take it).
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void noteStopSignal(int signal)
{
    stopSignal = signal;
}

// What a write changes about signals while it runs. SIGPIPE and SIGXFSZ go to the thread whose write caused
// them: held off in it, they leave that write its error (EPIPE, EFBIG), and are taken back afterwards unless
// the caller held them already. A writer that waits catches the stop signals instead of ending by them, and
// looks at what came between its pieces and after each short step of a wait; only those not ignored (a job
// started with `nohup` or in the background of a script keeps its SIGHUP or SIGINT ignored).
class HeldSignals
{
public:
    explicit HeldSignals(WriteWait wait)
    {
        if (wait == WriteWait::UntilReaderOrSignal) {
            stopSignal = 0;
            struct sigaction catcher = {};
            catcher.sa_handler = noteStopSignal;
            ::sigemptyset(&catcher.sa_mask);
            for (std::size_t i = 0; i < std::size(kStops); ++i) {
                struct sigaction &before = m_actions[i];
                m_caught[i] = ::sigaction(kStops[i], nullptr, &before) == 0 && before.sa_handler != SIG_IGN &&
                              ::sigaction(kStops[i], &catcher, nullptr) == 0;
                m_waits = m_waits || m_caught[i];
            }
        }
        sigset_t held;
        ::sigemptyset(&held);
        ::sigaddset(&held, SIGPIPE);
        ::sigaddset(&held, SIGXFSZ);
        ::pthread_sigmask(SIG_BLOCK, &held, &m_before);
    }

    ~HeldSignals()
    {
        sigset_t taken;
        ::sigemptyset(&taken);
        for (const int s : {SIGPIPE, SIGXFSZ}) {
            if (!::sigismember(&m_before, s))
                ::sigaddset(&taken, s);
        }
        const timespec now{0, 0};
        while (::sigtimedwait(&taken, nullptr, &now) > 0) {
        }
        ::pthread_sigmask(SIG_SETMASK, &m_before, nullptr);
        // A stop signal after the last look finds the page complete, and the program about to end anyway.
        for (std::size_t i = 0; i < std::size(kStops); ++i) {
            if (m_caught[i])
                ::sigaction(kStops[i], &m_actions[i], nullptr);
        }
    }

    HeldSignals(const HeldSignals &) = delete;
    HeldSignals &operator=(const HeldSignals &) = delete;

    bool waits() const { return m_waits; }

    // The stop signal that has come, after waiting `ms` milliseconds for one (a signal cuts the wait short);
    // 0 when none came.
    int stop(int ms) const
    {
        if (!m_waits)
            return 0;
        if (ms > 0 && stopSignal == 0) {
            const timespec wait{ms / 1000, long(ms % 1000) * 1000000L};
            ::nanosleep(&wait, nullptr);
        }
        return stopSignal;
    }

private:
    static constexpr int kStops[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction m_actions[std::size(kStops)] = {};
    bool m_caught[std::size(kStops)] = {};
    sigset_t m_before;
    bool m_waits = false;
};

// How a write ended: complete, with the system's error, or by a stop signal.
struct Outcome
{
    int error = 0;
    int signal = 0;
    bool complete() const { return error == 0 && signal == 0; }
};

// How a write goes into `fd`: where it may block (a pipe, a FIFO, a terminal) a writer that waits asks poll
// first, in short steps, and then writes at most PIPE_BUF, which a pipe that poll calls writable takes
// without blocking.
struct WriteWay
{
    bool mayBlock;
    qsizetype piece;
};

// `bytes` into `fd` piece by piece, looking for a stop signal before each.
Outcome writeBytes(int fd, QByteArrayView bytes, const HeldSignals &held, WriteWay way)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        if (const int s = held.stop(0))
            return {0, s};
        // Not yet writable, or a signal cut the wait short: look again.
        pollfd writable{fd, POLLOUT, 0};
        if (way.mayBlock && ::poll(&writable, 1, 100) <= 0)
            continue;
        const ssize_t n =
            ::write(fd, bytes.constData() + done, size_t(std::min(way.piece, bytes.size() - done)));
        if (n < 0 && errno == EAGAIN)
            ::poll(&writable, 1, 100);
        else if (n < 0 && errno != EINTR)
            return {errno, 0};
        else if (n == 0)
            return {EIO, 0};
        else if (n > 0)
            done += n;
    }
    return {};
}

// The page's pieces into `fd` as one run of bytes: every write but the last is a whole piece of the way,
// across the page's pieces. Written piece by piece of the page, a pipe that a short piece had partly filled
// took the next write only once its reader had read: it stayed part full while the writer waited.
Outcome writeAll(int fd, const ReportPieces &page, const HeldSignals &held)
{
    struct stat st;
    const bool mayBlock = held.waits() && !(::fstat(fd, &st) == 0 && S_ISREG(st.st_mode));
    const WriteWay way{mayBlock, mayBlock ? PIPE_BUF : qsizetype(1) << 20};
    Outcome outcome;
    QByteArray carried; // what the pieces before left short of a whole piece of the way
    const auto put = [&](QByteArrayView bytes) {
        outcome = writeBytes(fd, bytes, held, way);
        return outcome.complete();
    };
    const bool all = page.write([&](QByteArrayView bytes) {
        if (!carried.isEmpty()) {
            const qsizetype fill = std::min(way.piece - carried.size(), bytes.size());
            carried += bytes.first(fill);
            bytes = bytes.sliced(fill);
            if (carried.size() < way.piece)
                return true;
            if (!put(carried))
                return false;
            carried.resize(0);
        }
        const qsizetype whole = bytes.size() - bytes.size() % way.piece;
        if (whole > 0 && !put(bytes.first(whole)))
            return false;
        carried += bytes.sliced(whole);
        return true;
    });
    if (all && !carried.isEmpty())
        put(carried);
    return outcome;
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

QString writeInto(const QString &path, int fd, const ReportPieces &page, const HeldSignals &held)
{
    const Outcome outcome = writeAll(fd, page, held);
    if (outcome.signal != 0)
        return stopped(path, outcome.signal, QStringLiteral("das Schreiben abgebrochen"));
    if (outcome.error != 0)
        return cannotWrite(path, writeFailureReason(outcome.error));
    return QString();
}

// Why no file can be made in the folder of `target`, from the error of the attempt. /proc answers ENOENT,
// as a missing folder does.
QString createFailureReason(const QByteArray &target, qsizetype slash, int error)
{
    struct stat folder;
    if (error == ENOENT &&
        ::stat(slash < 0 ? "." : target.first(std::max<qsizetype>(slash, 1)).constData(), &folder) == 0 &&
        S_ISDIR(folder.st_mode))
        return QStringLiteral("Der Ordner kann keine Dateien aufnehmen");
    return writeFailureReason(error);
}

// The page beside `target` under a temporary name, renamed onto it once it is complete and on the disk.
QString replace(const QString &path, const QByteArray &target, mode_t mode, const ReportPieces &page,
                const HeldSignals &held)
{
    const qsizetype slash = target.lastIndexOf('/');
    QByteArray temporary =
        (slash < 0 ? QByteArray("./") : target.first(slash + 1)) + ".fundtage-bericht-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return cannotWrite(path, createFailureReason(target, slash, errno));
    Outcome outcome;
    if (::fchmod(fd, mode) != 0)
        outcome.error = errno;
    else
        outcome = writeAll(fd, page, held);
    if (outcome.complete() && ::fsync(fd) != 0)
        outcome.error = errno;
    if (::close(fd) != 0 && outcome.complete())
        outcome.error = errno;
    if (outcome.complete() && ::rename(temporary.constData(), target.constData()) != 0)
        outcome.error = errno;
    if (outcome.complete())
        return QString();
    ::unlink(temporary.constData());
    if (outcome.signal != 0)
        return stopped(path, outcome.signal,
                       QStringLiteral("das Schreiben abgebrochen; eine ältere Datei dieses Namens bleibt "
                                      "unverändert"));
    return notComplete(path, writeFailureReason(outcome.error));
}

// A FIFO or a character device opened for writing. Without a reader a FIFO's open would block for good; it
// fails at once instead, or, for a writer that waits, is tried again in short steps until a reader comes or
// a stop signal does.
QString openDevice(const QString &path, const QByteArray &name, const HeldSignals &held, int *fd)
{
    for (;;) {
        *fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (*fd >= 0)
            break;
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error != ENXIO || !held.waits())
            return cannotWrite(path, writeFailureReason(error));
        if (const int s = held.stop(50))
            return stopped(path, s, QStringLiteral("das Warten auf einen Leser der benannten Pipe beendet"));
    }
    ::fcntl(*fd, F_SETFL, ::fcntl(*fd, F_GETFL) & ~O_NONBLOCK);
    return QString();
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

#endif

} // namespace

QString writeReportFile(const QString &path, const QByteArray &page, WriteWait wait)
{
    return writeReportFile(path, ReportPieces(page), wait);
}

QString writeReportFile(const QString &path, const ReportPieces &page, WriteWait wait)
{
#if defined(Q_OS_UNIX)
    const HeldSignals held(wait);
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
        return replace(path, name, newFileMode(), page, held);
    }
    const int stream = standardStreamOf(st);
    if (stream >= 0)
        return writeInto(path, stream, page, held);
    if (S_ISREG(st.st_mode)) {
        // A link stays a link: the page replaces the file it points to.
        char resolved[PATH_MAX];
        if (!::realpath(name.constData(), resolved))
            return cannotWrite(path, writeFailureReason(errno));
        if (::access(resolved, W_OK) != 0)
            return cannotWrite(path, errno == EACCES
                                         ? QStringLiteral("Die vorhandene Datei ist schreibgeschützt")
                                         : writeFailureReason(errno));
        return replace(path, QByteArray(resolved), st.st_mode & 07777, page, held);
    }
    if (S_ISDIR(st.st_mode))
        return cannotWrite(path, writeFailureReason(EISDIR));
    if (S_ISBLK(st.st_mode))
        return cannotWrite(path, QStringLiteral("Das ist ein Laufwerk, keine Datei"));
    if (!S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode))
        return cannotWrite(path, QStringLiteral("Das ist keine Datei, in die sich schreiben lässt"));
    int fd = -1;
    QString error = openDevice(path, name, held, &fd);
    if (!error.isNull())
        return error;
    error = writeInto(path, fd, page, held);
    if (::close(fd) != 0 && error.isNull())
        error = cannotWrite(path, writeFailureReason(errno));
    return error;
#else
    Q_UNUSED(wait);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return cannotWrite(path, QStringLiteral("Der Ordner fehlt oder ist nicht beschreibbar"));
    const bool written = page.write(
        [&file](QByteArrayView bytes) { return file.write(bytes.data(), bytes.size()) == bytes.size(); });
    if (!written || !file.commit())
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
