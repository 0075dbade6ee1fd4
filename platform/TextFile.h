#pragma once

#include <QByteArray> // for QByteArray
#include <QString>    // for QString

#include <functional>
#include <memory>

class ByteSource;
class LineRules;

// How a file is read: the largest read the pass makes (tests give smaller ones to put every boundary in the
// way), and a check asked before every read whether the load is to end (the window closing while a pipe or an
// archive goes on and on).
struct ReadOptions
{
    static constexpr qsizetype kReadSize = qsizetype(1) << 20;
    qsizetype readSize = kReadSize;
    std::function<bool()> cancelled;
    // How the path is opened, where the caller has its own way (the window waits for a pipe without
    // freezing); unset, openSource().
    std::function<std::unique_ptr<ByteSource>(const QString &path)> open;
};

// A text file read once, front to back, through a fixed buffer (a regular file through a small ring of them,
// filled and checked ahead on a second thread), its lines handed to `LineRules`, which keep what they need of
// them: memory grows with what the rules keep, not with the file.
//
// The encoding is chosen by byte-order mark (UTF-16 LE, UTF-16 BE, UTF-8); without one, UTF-8 when every byte
// of the text is valid UTF-8, else Windows-1252. Since that is known only at the end, the rules keep bytes
// and decode them afterwards with decode(); every needle is ASCII, and in valid UTF-8 as in Windows-1252 an
// ASCII byte is always the whole character, so a search in the bytes finds what a search in the text would.
// UTF-16 is read through the same pass as UTF-8. The first NUL ends the text; reading stops there unless the
// bytes after it still decide the encoding of a line handed over.
//
// A ZIP archive, recognised by its signature rather than its name, is read through its one member whose name
// ends in ".gpx" but not in "-wpts.gpx"; the path "-" reads standard input.
class TextFile
{
public:
    enum class Encoding { Utf8, Windows1252, Utf16 };

    TextFile() = default;

    // Reads the file (or standard input for "-") into `rules`; throws the run's file-open, file-read,
    // archive, too-many-lines or cancelled error, or runs out of memory.
    static TextFile load(const QString &path, LineRules &rules, const ReadOptions &options = {});
    // The same with bytes in memory.
    static TextFile fromBytes(const QByteArray &bytes, LineRules &rules, const ReadOptions &options = {});
    static TextFile fromSource(ByteSource &source, const QString &path, LineRules &rules,
                               const ReadOptions &options = {});

    const QString &path() const { return m_path; }
    Encoding encoding() const { return m_encoding; }
    qsizetype lineCount() const { return m_lineCount; }
    // The first four bytes of the text (after an archive, of its member).
    const QByteArray &firstBytes() const { return m_firstBytes; }
    // A regular file whose size changed while it was read: what was read is not what the file holds.
    bool changedWhileRead() const { return m_changedWhileRead; }

    // Bytes of a line as the rules kept them, as text.
    QString decode(QByteArrayView bytes) const;
    // The same for bytes held by holdForDecoding() (TextDecoding.h), decoded in their own memory: what
    // decode() gives for them.
    QString decodeInPlace(QString held) const;

private:
    static TextFile read(ByteSource &source, const QString &path, LineRules &rules,
                         const ReadOptions &options, bool archiveAllowed);

    QString m_path;
    Encoding m_encoding = Encoding::Utf8;
    qsizetype m_lineCount = 0;
    QByteArray m_firstBytes;
    bool m_changedWhileRead = false;
};
