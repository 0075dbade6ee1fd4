#include "ZipMember.h"

#include "ByteSource.h"
#include "RunError.h"

#include <QString>     // for QString
#include <QStringList> // for QStringList

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>

namespace {

// libarchive pulls the archive's bytes through this: first those the loader has already read, then the rest.
struct Feed
{
    ByteSource &source;
    QByteArray prefix;
    QByteArray buffer;
    bool prefixGiven;
    // A read error of the source, kept until libarchive has given up, then thrown as it was.
    std::exception_ptr failure;
};

la_ssize_t readCallback(struct archive *, void *data, const void **block)
{
    auto *feed = static_cast<Feed *>(data);
    if (!feed->prefixGiven) {
        feed->prefixGiven = true;
        *block = feed->prefix.constData();
        return feed->prefix.size();
    }
    try {
        *block = feed->buffer.constData();
        return feed->source.read(feed->buffer.data(), feed->buffer.size());
    } catch (...) {
        feed->failure = std::current_exception();
        return -1;
    }
}

la_int64_t seekCallback(struct archive *, void *data, la_int64_t offset, int whence)
{
    auto *feed = static_cast<Feed *>(data);
    // From here on the source's position is what counts; the bytes read before it are read again if needed.
    feed->prefixGiven = true;
    const qint64 at = feed->source.seek(offset, whence);
    return at < 0 ? ARCHIVE_FATAL : la_int64_t(at);
}

// libarchive says what went wrong in English only, and its error numbers do not tell the causes apart; its
// texts do. The causes a user meets get their German reason, the rest the plain sentence that the archive is
// damaged.
QString damageReason(const QByteArray &why)
{
    if (why.startsWith("ZIP bad CRC"))
        return QStringLiteral("Die Prüfsumme einer Datei darin stimmt nicht, ihr Inhalt ist verfälscht");
    if (why.startsWith("Truncated") || why.contains("(-5)") || why.startsWith("Premature end"))
        return QStringLiteral("Es ist unvollständig, wohl abgeschnitten beim Herunterladen oder Kopieren");
    if (why.startsWith("Unrecognized archive format"))
        return QStringLiteral("Sein Inhaltsverzeichnis am Ende fehlt oder ist unvollständig, es wurde wohl "
                              "beim Herunterladen oder Kopieren abgeschnitten");
    if (why.startsWith("Inconsistent"))
        return QStringLiteral("Inhaltsverzeichnis und Dateikopf widersprechen sich");
    if (why.contains("decompression") || why.contains("Invalid lzma") || why.startsWith("xz ") ||
        why.contains("PPMd") || why.startsWith("Decompression failed"))
        return QStringLiteral("Die gepackten Daten darin sind beschädigt");
    return QString();
}

RunError damaged(archive *a, const Feed &feed, const QString &path, const QString &member = QString())
{
    if (feed.failure)
        std::rethrow_exception(feed.failure);
    if (archive_errno(a) == ENOMEM)
        throw std::bad_alloc();
    const QByteArray why(archive_error_string(a) ? archive_error_string(a) : "");
    // "Unsupported ZIP compression method (9: deflation-64-bit)": nothing is damaged, the method is unknown.
    const QByteArray unsupported("Unsupported ZIP compression method (");
    if (why.startsWith(unsupported) && !member.isNull()) {
        const QByteArray method = why.mid(unsupported.size()).chopped(1); // "9: deflation-64-bit"
        const QByteArray name = method.mid(method.indexOf(' ') + 1);
        return RunError::archiveUnsupported(path, member,
                                            name == "??"
                                                ? QStringLiteral("Nr. %1").arg(method.split(':')[0].toInt())
                                                : QString::fromLatin1(name));
    }
    return RunError::archiveDamaged(path, damageReason(why));
}

class MemberSource : public ByteSource
{
public:
    MemberSource(archive *a, const Feed &feed, const QString &path, const QString &name)
        : m_archive(a), m_feed(feed), m_path(path), m_name(name)
    {
    }
    qsizetype read(char *buffer, qsizetype size) override
    {
        const la_ssize_t got = archive_read_data(m_archive, buffer, size_t(size));
        if (got < 0)
            throw damaged(m_archive, m_feed, m_path, m_name);
        return qsizetype(got);
    }

private:
    archive *m_archive;
    const Feed &m_feed;
    const QString &m_path;
    const QString &m_name;
};

bool isFindsMember(const QString &name)
{
    return name.endsWith(u".gpx", Qt::CaseInsensitive) && !name.endsWith(u"-wpts.gpx", Qt::CaseInsensitive);
}

} // namespace

void readZipMember(ByteSource &source, QByteArray prefix, const QString &path,
                   const std::function<void(ByteSource &member)> &consume)
{
    const std::unique_ptr<archive, int (*)(archive *)> a(archive_read_new(), archive_read_free);
    if (!a)
        throw std::bad_alloc();
    // A file is read as unzip lists it: its members, their names and their types from the central directory,
    // which a local header cannot contradict. Through a pipe there is no central directory before the end,
    // and the members are found from the local headers, front to back.
    // An archive that holds nothing is its end record alone, which the reader for files does not take.
    const bool seekable = !prefix.startsWith("PK\x05\x06") && source.seek(0, SEEK_CUR) >= 0;
    if (seekable)
        archive_read_support_format_zip_seekable(a.get());
    else
        archive_read_support_format_zip_streamable(a.get());
    Feed feed{source, std::move(prefix), QByteArray(64 * 1024, Qt::Uninitialized), false, nullptr};
    archive_read_set_callback_data(a.get(), &feed);
    archive_read_set_read_callback(a.get(), readCallback);
    if (seekable)
        archive_read_set_seek_callback(a.get(), seekCallback);
    if (archive_read_open1(a.get()) != ARCHIVE_OK)
        throw damaged(a.get(), feed, path);

    QStringList names, members;
    for (;;) {
        archive_entry *entry = nullptr;
        const int status = archive_read_next_header(a.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status < ARCHIVE_WARN)
            throw damaged(a.get(), feed, path);
        const char *utf8 = archive_entry_pathname_utf8(entry);
        const char *raw = archive_entry_pathname(entry);
        const QString name = utf8 ? QString::fromUtf8(utf8) : QString::fromLocal8Bit(raw ? raw : "");
        names.append(name);
        if (archive_entry_filetype(entry) != AE_IFREG || !isFindsMember(name))
            continue;
        members.append(name);
        if (members.size() > 1)
            continue; // the names are still gathered for the message
        if (archive_entry_is_encrypted(entry))
            throw RunError::archiveEncrypted(path, name);
        MemberSource member(a.get(), feed, path, name);
        consume(member);
    }
    if (members.size() != 1)
        throw RunError::archiveWithout(path, names, members.size());
}
