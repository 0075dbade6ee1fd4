#pragma once

#include <QString>     // for QString
#include <QStringList> // for QStringList

class QByteArray;
class ReportPieces;

// What a write does that cannot go on at once.
enum class WriteWait {
    // The window, which must not block: a FIFO without a reader is refused at once.
    Never,
    // The CLI, as other Unix tools do: a FIFO's reader is waited for, and so is a slow one. SIGINT (Ctrl+C),
    // SIGTERM and SIGHUP end the wait and the write with a message of their own; the writer holds them off
    // while it writes and looks for them between its pieces, so that no temporary file outlives them.
    UntilReaderOrSignal,
};

// Writes `page` to `path` and returns a German message naming what failed and why, or a null text.
//
// A regular file (also one a link points to, which stays a link) gets the page through a temporary file in
// its folder that is renamed onto it when complete, so that an earlier report is never left half-written.
// What is not a regular file is never replaced: a character device or a FIFO is written into (a FIFO only
// when a reader has it open already: without one the write fails at once rather than wait), and so is
// standard output or standard error named by any path (/dev/stdout, a log that standard output appends
// to); a folder, a block device, a socket or a dangling link is refused. A reader that leaves before the end
// and a file size limit (`ulimit -f`) are failures of the write with their message, not signals that end the
// program.
QString writeReportFile(const QString &path, const QByteArray &page, WriteWait wait = WriteWait::Never);
// The same for a page in pieces, written piece by piece: a long query name goes from the run's text into
// the file without the page's bytes held whole.
QString writeReportFile(const QString &path, const ReportPieces &page, WriteWait wait = WriteWait::Never);

// The message that refuses a report path naming the same file as one of `inputs` (same device and inode,
// so hard links, symbolic links and ".." count; "-" is standard input), or a null text. Writing the page
// there would replace the export it is made from.
QString reportOverwritesInput(const QString &path, const QStringList &inputs);
