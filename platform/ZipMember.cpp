#include "ZipMember.h"

#include "ByteSource.h"
#include "FileName.h"
#include "RunError.h"
#include "ZipMemberModule.h"

#include <QDir>        // for QDir
#include <QFile>       // for QFile
#include <QFileInfo>   // for QFileInfo
#include <QLibrary>    // for QLibrary
#include <QMutex>      // for QMutex
#include <QString>     // for QString
#include <QStringList> // for QStringList

#if !defined(Q_OS_LINUX)
#include <QCoreApplication> // for QCoreApplication
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <new>

namespace {

// The module with libarchive's functions, loaded when the first archive is read.
struct ZipModule
{
    QMutex mutex;
    QString file; // empty: the installed one, beside the programs
    const ZipMemberFunctions *functions = nullptr;
};

ZipModule &zipModule()
{
    static ZipModule module;
    return module;
}

QString programFolder()
{
#if defined(Q_OS_LINUX)
    // The fuzz targets have no application object; the system names every program's file here.
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
#else
    return QCoreApplication::applicationDirPath();
#endif
}

// The module is looked for at one place only, fixed relative to the program's own file (FUNDTAGE_ZIP_MODULE,
// from the build): never in the current folder or a folder the environment names, which would run whatever
// code lies there inside the program.
const ZipMemberFunctions &zipFunctions()
{
    ZipModule &module = zipModule();
    const QMutexLocker lock(&module.mutex);
    if (module.functions)
        return *module.functions;
    const QString file = module.file.isEmpty()
                             ? QDir::cleanPath(programFolder() + u'/' + QStringLiteral(FUNDTAGE_ZIP_MODULE))
                             : module.file;
    const QString named = QStringLiteral("das Modul „%1“, das sie entpackt, ").arg(shownFileName(file));
    if (!QFileInfo::exists(file))
        throw RunError::zipUnavailable(named + QStringLiteral("fehlt; das Programm ist nicht vollständig "
                                                              "installiert"));
    // Stays loaded for the rest of the process: QLibrary's destructor does not unload it.
    QLibrary library(file);
    if (!library.load())
        throw RunError::zipUnavailable(named + QStringLiteral("lässt sich nicht laden: ") +
                                       library.errorString());
    const auto entry = reinterpret_cast<ZipMemberEntry>(library.resolve(FUNDTAGE_ZIP_MEMBER_ENTRY));
    module.functions = entry ? entry() : nullptr;
    if (!module.functions)
        throw RunError::zipUnavailable(named +
                                       QStringLiteral("gehört zu einer anderen Version des Programms"));
    return *module.functions;
}

// libarchive pulls the archive's bytes through this: first those the loader has already read, then the rest.
struct Feed
{
    ByteSource &source;
    QByteArray prefix;
    QByteArray buffer;
    bool prefixGiven;
    // A read error of the source, kept until libarchive has given up, then thrown as it was.
    std::exception_ptr failure;
    // Where the archive ends for libarchive, -1 for a source read front to back, and where the source stands.
    qint64 end = -1;
    qint64 at = 0;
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
        const qsizetype room =
            feed->end < 0 ? feed->buffer.size()
                          : qsizetype(std::clamp<qint64>(feed->end - feed->at, 0, feed->buffer.size()));
        const qsizetype got = room == 0 ? 0 : feed->source.read(feed->buffer.data(), room);
        feed->at += got;
        return got;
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
    const qint64 at = whence == SEEK_END && feed->end >= 0 ? feed->source.seek(feed->end + offset, SEEK_SET)
                                                           : feed->source.seek(offset, whence);
    if (at < 0)
        return ARCHIVE_FATAL;
    feed->at = at;
    return la_int64_t(at);
}

QString cutShort()
{
    return QStringLiteral("Sein Inhaltsverzeichnis am Ende fehlt oder ist unvollständig, es wurde wohl beim "
                          "Herunterladen oder Kopieren abgeschnitten");
}

QString directoryDamaged()
{
    return QStringLiteral("Sein Inhaltsverzeichnis am Ende ist beschädigt");
}

QString headersDisagree()
{
    return QStringLiteral("Inhaltsverzeichnis und Dateikopf widersprechen sich");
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
        return cutShort();
    if (why.startsWith("Inconsistent"))
        return headersDisagree();
    if (why.contains("decompression") || why.contains("Invalid lzma") || why.startsWith("xz ") ||
        why.contains("PPMd") || why.startsWith("Decompression failed"))
        return QStringLiteral("Die gepackten Daten darin sind beschädigt");
    return QString();
}

RunError damaged(const ZipMemberFunctions &zip, archive *a, const Feed &feed, const QString &path,
                 const QString &member = QString())
{
    if (feed.failure)
        std::rethrow_exception(feed.failure);
    if (zip.error_number(a) == ENOMEM)
        throw std::bad_alloc();
    const char *text = zip.error_string(a);
    const QByteArray why(text ? text : "");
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
    MemberSource(const ZipMemberFunctions &zip, archive *a, const Feed &feed, const QString &path,
                 const QString &name)
        : m_zip(zip), m_archive(a), m_feed(feed), m_path(path), m_name(name)
    {
    }
    qsizetype read(char *buffer, qsizetype size) override
    {
        const la_ssize_t got = m_zip.read_data(m_archive, buffer, size_t(size));
        if (got < 0)
            throw damaged(m_zip, m_archive, m_feed, m_path, m_name);
        return qsizetype(got);
    }

private:
    const ZipMemberFunctions &m_zip;
    archive *m_archive;
    const Feed &m_feed;
    const QString &m_path;
    const QString &m_name;
};

// The archive's records, as far as telling the central directory's view from the local headers' needs them.
quint16 le16(const char *p)
{
    return quint16(uchar(p[0]) | uchar(p[1]) << 8);
}

quint32 le32(const char *p)
{
    return quint32(le16(p)) | quint32(le16(p + 2)) << 16;
}

quint64 le64(const char *p)
{
    return quint64(le32(p)) | quint64(le32(p + 4)) << 32;
}

constexpr qsizetype kEndRecord = 22;
constexpr qsizetype kZip64Locator = 20;
constexpr qsizetype kZip64EndRecord = 56;
constexpr qsizetype kCentralHeader = 46;
constexpr qsizetype kLocalHeader = 30;

// The archive's bytes from `offset`, as many as `into` holds; false when the file ends first.
bool readAt(ByteSource &source, qint64 offset, QByteArray &into)
{
    if (source.seek(offset, SEEK_SET) != offset)
        return false;
    qsizetype have = 0;
    while (have < into.size()) {
        const qsizetype got = source.read(into.data() + have, into.size() - have);
        if (got == 0)
            return false;
        have += got;
    }
    return true;
}

// Where the central directory lies, from the end record (or its zip64 form) in the archive's last bytes, and
// where the end record ends.
struct Directory
{
    qint64 offset, size;
    quint64 entries;
    qint64 end;
};

Directory findDirectory(ByteSource &source, qint64 fileSize, const QString &path)
{
    // The end record closes the archive; only its comment, at most 65,535 bytes, may follow it.
    QByteArray tail(qsizetype(std::min<qint64>(fileSize, kEndRecord + 0xFFFF)), Qt::Uninitialized);
    const qint64 tailAt = fileSize - tail.size();
    if (!readAt(source, tailAt, tail))
        throw RunError::archiveDamaged(path, cutShort());
    qsizetype at = tail.size() - kEndRecord;
    while (at >= 0 && !(std::memcmp(tail.constData() + at, "PK\x05\x06", 4) == 0 &&
                        at + kEndRecord + le16(tail.constData() + at + 20) <= tail.size()))
        --at;
    if (at < 0)
        throw RunError::archiveDamaged(path, cutShort());
    const char *end = tail.constData() + at;
    const qint64 endAt = tailAt + at;
    Directory d{le32(end + 16), le32(end + 12), le16(end + 10), endAt + kEndRecord};
    qint64 limit = endAt;
    // An archive too large for the end record's fields gives them in its zip64 record, which the locator
    // just before the end record points to.
    QByteArray locator(kZip64Locator, Qt::Uninitialized);
    if (endAt >= kZip64Locator && readAt(source, endAt - kZip64Locator, locator) &&
        locator.startsWith("PK\x06\x07")) {
        const quint64 recordAt = le64(locator.constData() + 8);
        QByteArray record(kZip64EndRecord, Qt::Uninitialized);
        const qint64 room = endAt - kZip64Locator - kZip64EndRecord;
        if (room < 0 || recordAt > quint64(room) || !readAt(source, qint64(recordAt), record) ||
            !record.startsWith("PK\x06\x06"))
            throw RunError::archiveDamaged(path, directoryDamaged());
        const quint64 size = le64(record.constData() + 40), offset = le64(record.constData() + 48);
        if (size > quint64(fileSize) || offset > quint64(fileSize))
            throw RunError::archiveDamaged(path, directoryDamaged());
        d = {qint64(offset), qint64(size), le64(record.constData() + 32), d.end};
        limit = qint64(recordAt);
    }
    if (d.offset > limit || d.size > limit - d.offset)
        throw RunError::archiveDamaged(path, directoryDamaged());
    return d;
}

// Where an entry's local header is: in the central header, or, when that says 0xFFFFFFFF, in its zip64
// field, after the sizes that are given there too.
qint64 localHeaderAt(const char *header, const QByteArray &extra)
{
    const quint32 offset = le32(header + 42);
    if (offset != 0xFFFFFFFF)
        return offset;
    for (qsizetype at = 0; at + 4 <= extra.size();) {
        const quint16 id = le16(extra.constData() + at), size = le16(extra.constData() + at + 2);
        if (id == 0x0001) {
            const qsizetype skip =
                (le32(header + 24) == 0xFFFFFFFF ? 8 : 0) + (le32(header + 20) == 0xFFFFFFFF ? 8 : 0);
            if (skip + 8 > size || at + 4 + skip + 8 > extra.size())
                return -1;
            const quint64 local = le64(extra.constData() + at + 4 + skip);
            return local > quint64(std::numeric_limits<qint64>::max()) ? -1 : qint64(local);
        }
        at += 4 + size;
    }
    return -1;
}

// unzip lists an archive's members from its central directory; libarchive names each member by its local
// header. Where the two disagree, the archive is not what any packer writes but damaged or made to mislead,
// and which of its names is meant cannot be told: it is refused. So is a central directory whose entries do
// not fill it exactly or do not number what its end record says. What remains is an archive whose local names
// are those of its central directory, which libarchive's reader for files then walks. Gives where the end
// record ends.
qint64 checkCentralDirectory(ByteSource &source, const QString &path)
{
    const qint64 fileSize = source.seek(0, SEEK_END);
    if (fileSize < 0)
        throw RunError::archiveDamaged(path, cutShort());
    const Directory d = findDirectory(source, fileSize, path);
    QByteArray header(kCentralHeader, Qt::Uninitialized), local(kLocalHeader, Qt::Uninitialized);
    QByteArray centralName, localName;
    quint64 entries = 0;
    for (qint64 at = d.offset; at < d.offset + d.size; ++entries) {
        if (d.offset + d.size - at < kCentralHeader || !readAt(source, at, header) ||
            !header.startsWith("PK\x01\x02"))
            throw RunError::archiveDamaged(path, directoryDamaged());
        const qsizetype nameSize = le16(header.constData() + 28), extraSize = le16(header.constData() + 30);
        const qint64 size = kCentralHeader + nameSize + extraSize + le16(header.constData() + 32);
        centralName.resize(nameSize + extraSize);
        if (size > d.offset + d.size - at || !readAt(source, at + kCentralHeader, centralName))
            throw RunError::archiveDamaged(path, directoryDamaged());
        const qint64 localAt = localHeaderAt(header.constData(), centralName.mid(nameSize));
        centralName.truncate(nameSize);
        if (localAt < 0 || !readAt(source, localAt, local) || !local.startsWith("PK\x03\x04") ||
            le16(local.constData() + 26) != nameSize)
            throw RunError::archiveDamaged(path, headersDisagree());
        localName.resize(nameSize);
        if (!readAt(source, localAt + kLocalHeader, localName) || localName != centralName)
            throw RunError::archiveDamaged(path, headersDisagree());
        at += size;
    }
    if (entries != d.entries)
        throw RunError::archiveDamaged(path, directoryDamaged());
    return d.end;
}

bool isFindsMember(const QString &name)
{
    return name.endsWith(u".gpx", Qt::CaseInsensitive) && !name.endsWith(u"-wpts.gpx", Qt::CaseInsensitive);
}

} // namespace

bool isReadFromItsEnd(QByteArrayView prefix)
{
    return !prefix.startsWith("PK\x05\x06");
}

void readZipMember(ByteSource &source, const QByteArray &prefix, const QString &path,
                   const std::function<void(ByteSource &member)> &consume)
{
    const ZipMemberFunctions &zip = zipFunctions();
    const std::unique_ptr<archive, int (*)(archive *)> a(zip.read_new(), zip.read_free);
    if (!a)
        throw std::bad_alloc();
    // The archive is read as unzip lists it: its members, their names and their types from the central
    // directory, which a local header cannot contradict. An archive that holds nothing is its end record
    // alone, which the reader for files does not take; the reader front to back finds that it is empty.
    Feed feed{source, prefix, QByteArray(64 * 1024, Qt::Uninitialized), false, nullptr};
    if (!isReadFromItsEnd(prefix)) {
        zip.support_format_zip_streamable(a.get());
    } else {
        // libarchive looks for the end record in the archive's last 16 KiB only, so that a comment longer
        // than that after it (it may have 65,535 bytes) made a sound archive look cut: it is shown the
        // archive up to the end of the record found here.
        feed.end = checkCentralDirectory(source, path);
        feed.at = prefix.size();
        if (source.seek(feed.at, SEEK_SET) != feed.at)
            throw RunError::archiveDamaged(path, cutShort());
        zip.support_format_zip_seekable(a.get());
        zip.set_seek_callback(a.get(), seekCallback);
    }
    zip.set_callback_data(a.get(), &feed);
    zip.set_read_callback(a.get(), readCallback);
    if (zip.open1(a.get()) != ARCHIVE_OK)
        throw damaged(zip, a.get(), feed, path);

    QStringList names, members;
    for (;;) {
        archive_entry *entry = nullptr;
        const int status = zip.next_header(a.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status < ARCHIVE_WARN)
            throw damaged(zip, a.get(), feed, path);
        const char *utf8 = zip.entry_pathname_utf8(entry);
        const char *raw = zip.entry_pathname(entry);
        const QString name = utf8 ? QString::fromUtf8(utf8) : QString::fromLocal8Bit(raw ? raw : "");
        names.append(name);
        if (zip.entry_filetype(entry) != AE_IFREG || !isFindsMember(name))
            continue;
        members.append(name);
        if (members.size() > 1)
            continue; // the names are still gathered for the message
        if (zip.entry_is_encrypted(entry))
            throw RunError::archiveEncrypted(path, name);
        MemberSource member(zip, a.get(), feed, path, name);
        consume(member);
    }
    if (members.size() != 1)
        throw RunError::archiveWithout(path, names, members.size());
}

void useZipMemberModule(const QString &file)
{
    ZipModule &module = zipModule();
    const QMutexLocker lock(&module.mutex);
    module.file = file;
    module.functions = nullptr;
}
