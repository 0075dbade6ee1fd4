#pragma once

#include <QByteArray> // for QByteArray
#include <QString>    // for QString

#include <deque>
#include <vector>

class ByteSource;

// The lines of a text file that an analysis run can ask for, read in one pass through a fixed buffer.
//
// The file is read front to back once; of its lines it keeps the third, the first one from position 10 on
// that holds the finder tag, and for every line from position 10 on that holds a log start the two lines
// after it, together with the number of lines and where the log starts stand. Nothing the run shows depends
// on the lines in between, so memory grows with what is kept, not with the file.
//
// The encoding is chosen by byte-order mark (UTF-16 LE, UTF-16 BE, UTF-8); without one, UTF-8 when every
// byte of the file is valid UTF-8, else Windows-1252. Lines end at CR, LF or CR LF; the first NUL ends the
// text; a line break at the very end adds no empty line. Since the encoding is known only at the end, the
// kept lines stay in their bytes and are decoded when asked for; every text the scan looks for is ASCII, and
// in valid UTF-8 as in Windows-1252 an ASCII byte is always the whole character, so searching the bytes finds
// what searching the text would. UTF-16 files (rare) are decoded whole first.
//
// A ZIP archive, recognised by its signature rather than its name, is read through its one member whose name
// ends in ".gpx" but not in "-wpts.gpx"; the path "-" reads standard input.
class TextFile
{
public:
    // The largest read the pass makes; tests give smaller ones to put every boundary in the way.
    static constexpr qsizetype kReadSize = qsizetype(1) << 20;

    TextFile() = default;

    // Reads the file (or standard input for "-"); throws the run's file-open, file-read or archive error, or
    // runs out of memory.
    static TextFile load(const QString &path, qsizetype readSize = kReadSize);
    // The same rules applied to bytes in memory, handed to the pass at most `readSize` at a time.
    static TextFile fromBytes(const QByteArray &bytes, qsizetype readSize = kReadSize);

    enum class Encoding { Utf8, Windows1252, Utf16 };
    Encoding encoding() const { return m_encoding; }

    const QString &path() const { return m_path; }
    qsizetype lineCount() const { return m_lineCount; }
    // The line at `index`, which must be one the file keeps (see above); throws the index error outside the
    // file.
    QString line(qsizetype index) const;

    // The first line from position 10 on that holds "<groundspeak:finder", or -1.
    qsizetype finderLine() const { return m_finderLine; }
    // The lines from position 10 on that hold "<groundspeak:log id", in file order.
    const std::vector<qsizetype> &logStarts() const { return m_logStarts; }

    // For the warnings, beside the lines: the first four bytes of the text (after an archive, of its member);
    // how many log starts end their line with the start tag, as an export has them; and for each log start
    // the line three lines after it (the finder's in an export) when it holds "<groundspeak:finder": its
    // number among the distinct such lines, or -1.
    const QByteArray &firstBytes() const { return m_firstBytes; }
    qsizetype ownLineLogStarts() const { return m_ownLineLogStarts; }
    qint32 logFinder(qsizetype logStart) const { return m_logFinders[size_t(logStart)]; }
    qsizetype logFinderCount() const { return qsizetype(m_logFinderLines.size()); }
    QString logFinderLine(qint32 index) const;

    // The first line that can hold the finder or a log; the lines before it are the file's header.
    static constexpr qsizetype kFirstBodyLine = 10;

    // Sixteen bytes a kept line: a count of lines fits in 32 bits (LineCount is 32-bit), and so does a line
    // that the run can hold.
    struct Kept
    {
        qint32 line;
        qint32 size;
        qint32 block;  // of m_blocks; for UTF-16 the position in m_texts
        qint32 offset; // in the block
    };

private:
    static TextFile read(ByteSource &source, const QString &path, qsizetype readSize, bool archiveAllowed);

    friend class LinePass;
    friend class Utf16Lines;

    QString m_path;
    Encoding m_encoding = Encoding::Utf8;
    qsizetype m_lineCount = 0;
    qsizetype m_finderLine = -1;
    std::vector<qsizetype> m_logStarts;
    void keep(qsizetype line, QByteArrayView bytes);

    QByteArray m_firstBytes;
    qsizetype m_ownLineLogStarts = 0;
    std::vector<qint32> m_logFinders;
    std::vector<QByteArray> m_logFinderLines; // UTF-16: the code units' bytes

    // Kept lines by line, and their bytes in blocks that are filled and never moved: growing one buffer would
    // copy it, and for a moment hold it twice, each time it doubles.
    std::deque<Kept> m_kept;
    mutable size_t m_lastFound = 0; // of m_kept, where line() looks first
    std::vector<QByteArray> m_blocks;
    std::vector<QString> m_texts;
};

namespace TextSearch {
// The byte search and the line-break count take the widest vector path the processor has (AVX2, SSE2);
// tests force the narrower ones to try them on every machine.
enum class Path { Best, Sse2, Portable };
void force(Path path);
} // namespace TextSearch
