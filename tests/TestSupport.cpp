/*
 * Builds the input that tests and fuzz targets feed to a run, and works out by plain, slow means
 * what a run should read from it. TempFile puts bytes on disk, while zipArchive packs them in
 * memory. referenceLines decodes the whole content first and splits it afterwards; the fuzz model
 * derives its expected results from these lines, so sharing code with the loader would hide the
 * loader's mistakes. The functions keep no changing state between calls.
 */
#include "TestSupport.h"

#include "platform/TStringList.h"
#include "report/ReportPieces.h"

#include <QDir>           // for QDir
#include <QFile>          // for QFile
#include <QStringDecoder> // for QStringDecoder
#include <QTemporaryFile> // for QTemporaryFile

#include <algorithm>

#include <archive.h>
#include <archive_entry.h>

TempFile::TempFile(const QByteArray &content)
{
    QTemporaryFile file(QDir::temp().filePath(QStringLiteral("fundtage-test-XXXXXX.gpx")));
    // The QTemporaryFile ends with this constructor, which closes the file and flushes the
    // content; with removal left on, the file would be gone before a test could open its path.
    file.setAutoRemove(false);
    if (file.open()) {
        file.write(content);
        m_path = file.fileName();
    }
}

TempFile::~TempFile()
{
    QFile::remove(m_path);
}

QString acrossReportPieces(const QString &filler, const QString &atSeam)
{
    // `filler` must not be empty, since its size divides. Were a piece 10 units and the filler 3,
    // four copies would give 12 units, cut to 9 below.
    QString text = filler.repeated(ReportPieces::kPiece / filler.size() + 1);
    // One unit short of a piece, so that the first unit of `atSeam` ends the first piece and its
    // second opens the next: a surrogate pair then straddles the seam.
    text.truncate(ReportPieces::kPiece - 1);
    return text + atSeam + filler.repeated(ReportPieces::kPiece / filler.size() * 2);
}

WrittenReport writtenInPieces(const ReportPieces &report)
{
    WrittenReport written;
    written.all = report.write([&written](QByteArrayView bytes) {
        written.bytes += bytes;
        written.largestPiece = std::max(written.largestPiece, bytes.size());
        return true;
    });
    return written;
}

QStringList entriesOf(const TStringList &list)
{
    QStringList out;
    for (qsizetype i = 0; i < list.Count(); ++i)
        out.append(list.Strings(i));
    return out;
}

namespace {

// UTF-8 by the table of well-formed byte sequences (Unicode, table 3-7): a character at a time with Qt's
// decoder, and for an ill-formed stretch one U+FFFD per maximal part that the table still allowed. The mark
// that chose UTF-8 is gone already, so every EF BB BF left is the character U+FEFF; QString::fromUtf8 would
// take each one for a mark of its own and drop it.
QString utf8WithMaximalParts(const QByteArray &bytes)
{
    QStringDecoder character(QStringConverter::Utf8,
                             QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    struct Row
    {
        unsigned char leadFrom, leadTo, secondFrom, secondTo;
        int length;
    };
    static const Row rows[] = {
        {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
        {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
        {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
    };
    QString out;
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    for (qsizetype i = 0; i < bytes.size();) {
        if (at(i) < 0x80) {
            out += QChar(char16_t(at(i++)));
            continue;
        }
        const Row *row = nullptr;
        for (const Row &r : rows)
            row = at(i) >= r.leadFrom && at(i) <= r.leadTo ? &r : row;
        // Counts the bytes accepted, the lead included. Starting at 1 consumes even a byte that
        // fits no row, so the outer loop always advances. E2 82 41 stops at 2: one U+FFFD for E2
        // 82, then 41 is read afresh as A.
        qsizetype good = 1;
        while (row && good < row->length && i + good < bytes.size()) {
            const unsigned char c = at(i + good);
            const bool fits = good == 1 ? c >= row->secondFrom && c <= row->secondTo : c >= 0x80 && c <= 0xBF;
            if (!fits)
                break;
            ++good;
        }
        if (row && good == row->length)
            out += character(bytes.mid(i, good));
        else
            out += QChar(0xFFFD);
        i += good;
    }
    return out;
}

} // namespace

QStringList referenceLines(const QByteArray &bytes)
{
    // A second byte-order mark is text; a sequence cut off at the end is an error, not the start of more.
    constexpr auto keepBom = QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless;
    QString text;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QByteArray body = bytes.mid(2);
        // An odd last byte is half a code unit and is dropped: 5 bytes become 4.
        body.truncate(body.size() & ~qsizetype(1));
        QStringDecoder utf16(bytes[0] == '\xFE' ? QStringConverter::Utf16BE : QStringConverter::Utf16LE,
                             keepBom);
        text = utf16(body);
        // An unpaired surrogate is replaced.
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            else if (text[i].isSurrogate())
                text[i] = QChar(0xFFFD);
        }
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = utf8WithMaximalParts(bytes.mid(3));
    } else {
        // Without a mark, one ill-formed sequence anywhere turns the whole text to windows-1252;
        // after a UTF-8 mark it only costs a U+FFFD.
        QStringDecoder utf8(QStringConverter::Utf8, keepBom);
        text = utf8(bytes);
        if (utf8.hasError())
            text = QStringDecoder("windows-1252")(bytes);
    }
    // Cut before the split, so a NUL drops the rest of the file, not just of its line.
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    QStringList lines;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.append(current);
            current.clear();
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            current.append(c);
        }
    }
    // A final line end opens no further line: "a\n" gives one line, "a\n\n" two, the second empty.
    if (!current.isEmpty())
        lines.append(current);
    return lines;
}

QByteArray zipArchive(const std::vector<ZipEntry> &entries, const char *options)
{
    // The memory writer cannot enlarge its buffer, so room is reckoned beforehand: 100 bytes under
    // a 9-letter name add 100 + 18 + 256 = 374.
    qsizetype total = 4096;
    for (const ZipEntry &e : entries)
        total += e.content.size() + 2 * e.name.size() + 256;
    QByteArray out(total, Qt::Uninitialized);
    size_t used = 0;
    archive *a = archive_write_new();
    archive_write_set_format_zip(a);
    if (options) {
        archive_write_set_options(a, options);
        archive_write_set_passphrase(a, "geheim");
    }
    archive_write_open_memory(a, out.data(), size_t(out.size()), &used);
    for (const ZipEntry &e : entries) {
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, e.name.toUtf8().constData());
        if (e.linkTarget.isEmpty()) {
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_size(entry, e.content.size());
        } else {
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink_utf8(entry, e.linkTarget.toUtf8().constData());
        }
        archive_entry_set_perm(entry, 0644);
        archive_write_header(a, entry);
        archive_write_data(a, e.content.constData(), size_t(e.content.size()));
        archive_entry_free(entry);
    }
    // Closing writes the central directory and brings `used` to its final value, so the truncation
    // must follow it.
    archive_write_close(a);
    archive_write_free(a);
    out.truncate(qsizetype(used));
    return out;
}
