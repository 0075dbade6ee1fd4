#include "TextFile.h"

#include "ByteSource.h"
#include "LineSources.h"
#include "ReadAhead.h"
#include "RunError.h"
#include "TextDecoding.h"
#include "Utf8Check.h"
#include "ZipMember.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

bool startsWith(const char *data, qsizetype size, std::string_view prefix)
{
    return size >= qsizetype(prefix.size()) && std::memcmp(data, prefix.data(), prefix.size()) == 0;
}

// ZIP archives begin with a local file header, or with the end record when they hold nothing.
bool isZipArchive(const char *data, qsizetype size)
{
    return startsWith(data, size, "PK\x03\x04") || startsWith(data, size, "PK\x05\x06");
}

class MemorySource : public ByteSource
{
public:
    MemorySource(const QByteArray &bytes) : m_bytes(bytes) {}
    qsizetype read(char *buffer, qsizetype size) override
    {
        const qsizetype n = std::min(size, m_bytes.size() - m_at);
        std::memcpy(buffer, m_bytes.constData() + m_at, size_t(n));
        m_at += n;
        return n;
    }
    qint64 seek(qint64 offset, int whence) override
    {
        const qint64 to = offset + (whence == SEEK_CUR ? m_at : whence == SEEK_END ? m_bytes.size() : 0);
        if (to < 0)
            return -1;
        m_at = std::min<qsizetype>(to, m_bytes.size());
        return to;
    }

private:
    const QByteArray &m_bytes;
    qsizetype m_at = 0;
};

} // namespace

TextFile TextFile::read(ByteSource &source, const QString &path, LineRules &rules, const ReadOptions &options,
                        bool archiveAllowed)
{
    const qsizetype readSize = std::max<qsizetype>(options.readSize, 1);
    QByteArray buffer(std::max<qsizetype>(readSize, 4), Qt::Uninitialized);
    char *buf = buffer.data();
    qint64 bytesRead = 0;
    const auto next = [&](char *into, qsizetype size) {
        if (options.cancelled && options.cancelled())
            throw RunError::loadCancelled(path);
        const qsizetype got = source.read(into, size);
        bytesRead += got;
        return got;
    };
    // The first bytes decide what the content is: a byte-order mark, an archive's signature.
    qsizetype have = 0;
    while (have < 4) {
        const qsizetype got = next(buf + have, std::min(readSize, buffer.size() - have));
        if (got == 0)
            break;
        have += got;
    }

    TextFile out;
    if (archiveAllowed && isZipArchive(buf, have)) {
        const QByteArray prefix(buf, have);
        // An archive is read from its central directory at the end, also when it comes through standard input
        // or a pipe: the same archive gives the same answer however it is opened. Text needs no copy; it is
        // read front to back.
        std::unique_ptr<ByteSource> spooled;
        if (isReadFromItsEnd(prefix) && source.seek(0, SEEK_CUR) < 0)
            spooled = spoolSource(prefix, next, path);
        readZipMember(spooled ? *spooled : source, prefix, path,
                      [&](ByteSource &member) { out = read(member, path, rules, options, false); });
        out.m_changedWhileRead = source.changedWhileRead(0, false);
        return out;
    }

    out.m_path = path;
    out.m_firstBytes = QByteArray(buf, std::min<qsizetype>(have, 4));
    const bool utf16 = startsWith(buf, have, "\xFF\xFE") || startsWith(buf, have, "\xFE\xFF");
    // With the mark the file is UTF-8 whatever it holds; without, only if all of it is valid.
    const bool bom = startsWith(buf, have, "\xEF\xBB\xBF");
    Utf8Check check;
    EightBitLines eightBit(rules, utf16 || bom ? nullptr : &check, path);
    Utf16Lines fromUtf16(eightBit, buf[0] == '\xFE');
    LineSource &lines = utf16 ? static_cast<LineSource &>(fromUtf16) : eightBit;
    const qsizetype mark = utf16 ? 2 : bom ? 3 : 0;
    lines.feed(buf + mark, have - mark);
    bool atEnd = have < 4;
    // The rest of a regular file is read and checked ahead on a second thread, the rest of a pipe or an
    // archive's member as the pass asks for it.
    const bool checked = !utf16 && !bom;
    std::unique_ptr<ReadAhead> ahead;
    if (!atEnd && lines.wantsMore() && archiveAllowed && ReadAhead::suits(source))
        ahead = ReadAhead::start(source, readSize, checked ? &check : nullptr, !utf16);
    while (ahead && !atEnd && lines.wantsMore()) {
        if (options.cancelled && options.cancelled())
            throw RunError::loadCancelled(path);
        const ReadAhead::Buffer &b = ahead->next();
        bytesRead += b.size;
        atEnd = b.size == 0;
        if (utf16) {
            lines.feed(b.data, b.size);
        } else {
            if (checked)
                check = b.check;
            eightBit.feedChecked(b.data, b.size, b.nul);
        }
    }
    ahead.reset();
    while (!atEnd && lines.wantsMore()) {
        const qsizetype got = next(buf, readSize);
        atEnd = got == 0;
        lines.feed(buf, got);
    }
    // An archive's member is read to its end all the same: only there does the archive tell whether it is
    // damaged. A file's bytes after the text can change nothing.
    while (!atEnd && !archiveAllowed)
        atEnd = next(buf, readSize) == 0;
    lines.finish();
    out.m_lineCount = lines.lineCount();
    out.m_encoding = utf16 ? Encoding::Utf16 : bom || check.valid() ? Encoding::Utf8 : Encoding::Windows1252;
    out.m_changedWhileRead = source.changedWhileRead(bytesRead, atEnd);
    return out;
}

TextFile TextFile::load(const QString &path, LineRules &rules, const ReadOptions &options)
{
    const std::unique_ptr<ByteSource> source = options.open ? options.open(path) : openSource(path);
    return read(*source, path, rules, options, true);
}

TextFile TextFile::fromBytes(const QByteArray &bytes, LineRules &rules, const ReadOptions &options)
{
    MemorySource source(bytes);
    // No read gives more than the bytes there are, so a larger buffer changes no read; for the tests' and the
    // fuzzers' many small texts, a megabyte each cost more than reading them (under AddressSanitizer a fresh
    // mapping every time: 170 s for a table that takes 60 ms without it).
    ReadOptions fitted = options;
    fitted.readSize = std::min(options.readSize, bytes.size() + 1);
    return read(source, QString(), rules, fitted, true);
}

TextFile TextFile::fromSource(ByteSource &source, const QString &path, LineRules &rules,
                              const ReadOptions &options)
{
    return read(source, path, rules, options, true);
}

QString TextFile::decode(QByteArrayView bytes) const
{
    return m_encoding == Encoding::Windows1252 ? fromWindows1252(bytes) : fromUtf8(bytes);
}

QString TextFile::decodeInPlace(QString held) const
{
    return m_encoding == Encoding::Windows1252 ? fromWindows1252InPlace(std::move(held))
                                               : fromUtf8InPlace(std::move(held));
}
