#include "TestSupport.h"

#include "platform/TStringList.h"

#include <QDir>           // for QDir
#include <QFile>          // for QFile
#include <QStringDecoder> // for QStringDecoder
#include <QTemporaryFile> // for QTemporaryFile

#include <archive.h>
#include <archive_entry.h>

TempFile::TempFile(const QByteArray &content)
{
    QTemporaryFile file(QDir::temp().filePath(QStringLiteral("fundtage-test-XXXXXX.gpx")));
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

QStringList entriesOf(const TStringList &list)
{
    QStringList out;
    for (qsizetype i = 0; i < list.Count(); ++i)
        out.append(list.Strings(i));
    return out;
}

QStringList referenceLines(const QByteArray &bytes)
{
    // A second byte-order mark is text; a sequence cut off at the end is an error, not the start of more.
    constexpr auto keepBom = QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless;
    QString text;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QByteArray body = bytes.mid(2);
        body.truncate(body.size() & ~qsizetype(1));
        QStringDecoder utf16(bytes[0] == '\xFE' ? QStringConverter::Utf16BE : QStringConverter::Utf16LE,
                             keepBom);
        text = utf16(body);
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder utf8(QStringConverter::Utf8, keepBom);
        text = utf8(bytes.mid(3));
    } else {
        QStringDecoder utf8(QStringConverter::Utf8, keepBom);
        text = utf8(bytes);
        if (utf8.hasError())
            text = QStringDecoder("windows-1252")(bytes);
    }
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
    if (!current.isEmpty())
        lines.append(current);
    return lines;
}

QByteArray zipArchive(const std::vector<ZipEntry> &entries, const char *options)
{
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
    archive_write_close(a);
    archive_write_free(a);
    out.truncate(qsizetype(used));
    return out;
}
