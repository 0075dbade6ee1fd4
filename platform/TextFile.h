#pragma once

#include <QByteArray> // for QByteArray
#include <QString>    // for QString

#include <string_view>
#include <vector>

// The lines of a text file as the list loads them: the encoding chosen by byte-order mark (UTF-16 LE, UTF-16
// BE, UTF-8); without one, UTF-8 when every byte is valid UTF-8, else Windows-1252. Lines end at CR, LF or
// CR LF; the first NUL ends the text; a line break at the very end adds no empty line.
//
// Files of 8-bit text (UTF-8 or Windows-1252, the usual case by far) stay in their bytes, and a line becomes
// a QString only when it is asked for: a gigabyte export then costs its own size in memory, not three times
// that. This is exact for the searches the analysis makes: their texts are ASCII, and in valid UTF-8 as in
// Windows-1252 an ASCII byte is always the whole character. Everything else is decoded up front.
class TextFile
{
public:
    TextFile() = default;

    // Reads the whole file; throws the run's file-open or file-read error, or runs out of memory.
    static TextFile load(const QString &path);
    // The same rules applied to bytes already in memory (the file's content).
    static TextFile fromBytes(QByteArray bytes);

    enum class Encoding { Utf8, Windows1252, Utf16 };
    Encoding encoding() const { return m_encoding; }

    qsizetype lineCount() const { return qsizetype(m_starts.size()); }
    QString line(qsizetype index) const;

    // The first line at or after `from` that contains `needle` (ASCII only), or -1.
    qsizetype findLineContaining(std::string_view needle, qsizetype from) const;

private:
    qsizetype lineEnd(qsizetype index) const;

    Encoding m_encoding = Encoding::Utf8;
    QByteArray m_bytes;   // Utf8 and Windows1252: the file's bytes after the byte-order mark
    QString m_text;       // Utf16: the decoded text
    qsizetype m_size = 0; // up to the first NUL
    std::vector<qsizetype> m_starts;
    qsizetype m_lastEnd = 0;
};
