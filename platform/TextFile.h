#pragma once

#include <QByteArray> // for QByteArray
#include <QString>    // for QString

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

    // The first line that can hold the finder or a log; the lines before it are the file's header.
    static constexpr qsizetype kFirstBodyLine = 10;

    struct Kept
    {
        qsizetype line;
        qsizetype offset; // into m_bytes, or into m_texts for UTF-16
        qsizetype size;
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
    std::vector<Kept> m_kept; // by line
    QByteArray m_bytes;       // the kept lines' bytes, one after the other
    std::vector<QString> m_texts;
};

namespace TextSearch {
// Makes the byte search use its portable path on every machine, for the test of that path.
void forcePortable(bool on);
} // namespace TextSearch
