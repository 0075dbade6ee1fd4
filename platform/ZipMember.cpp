#include "ZipMember.h"

#include "ByteSource.h"
#include "RunError.h"

#include <QString>     // for QString
#include <QStringList> // for QStringList

#include <archive.h>
#include <archive_entry.h>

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

RunError damaged(archive *a, const Feed &feed, const QString &path)
{
    if (feed.failure)
        std::rethrow_exception(feed.failure);
    const char *why = archive_error_string(a);
    return RunError::archiveDamaged(path, why ? QString::fromLocal8Bit(why) : QString());
}

class MemberSource : public ByteSource
{
public:
    MemberSource(archive *a, const Feed &feed, const QString &path) : m_archive(a), m_feed(feed), m_path(path)
    {
    }
    qsizetype read(char *buffer, qsizetype size) override
    {
        const la_ssize_t got = archive_read_data(m_archive, buffer, size_t(size));
        if (got < 0)
            throw damaged(m_archive, m_feed, m_path);
        return qsizetype(got);
    }

private:
    archive *m_archive;
    const Feed &m_feed;
    const QString &m_path;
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
    const bool seekable = source.seek(0, SEEK_CUR) >= 0;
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
        MemberSource member(a.get(), feed, path);
        consume(member);
    }
    if (members.size() != 1)
        throw RunError::archiveWithout(path, names, members.size());
}
