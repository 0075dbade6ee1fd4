/*
 * Carries file names between the system's bytes and QString without losing a byte, and makes text
 * fit to print. Decoding keeps valid UTF-8 stretches as ordinary text and maps a stray byte to
 * kEscapedByte plus its value; encoding undoes that. Encoding and display both recognise such
 * units through isEscapedByte(), so the mapping and that test must change together.
 */
#include "FileName.h"

#include <QCoreApplication> // for QCoreApplication::arguments
#include <QDir>             // for QDir::toNativeSeparators, QDir::cleanPath

#if defined(Q_OS_UNIX)
#include <climits>
#include <unistd.h>
#endif

namespace {

constexpr char16_t kEscapedByte = 0xDC00;

bool isEscapedByte(QStringView text, qsizetype i)
{
    // A low surrogate counts as an escape only when it stands alone: byte 0xE4 becomes U+DCE4, but
    // U+1F4E4 is stored as U+D83D U+DCE4, whose second half is ordinary text.
    const char16_t c = text[i].unicode();
    return c >= kEscapedByte + 0x80 && c <= kEscapedByte + 0xFF && (i == 0 || !text[i - 1].isHighSurrogate());
}

// The length of the valid UTF-8 sequence at `p`, or 0 (the ranges of RFC 3629: no overlong forms, no
// surrogates, nothing beyond U+10FFFF).
qsizetype sequenceLength(const unsigned char *p, qsizetype left)
{
    const unsigned char b = p[0];
    qsizetype n;
    unsigned char low = 0x80, high = 0xBF;
    if (b < 0x80)
        return 1;
    if (b >= 0xC2 && b <= 0xDF)
        n = 2;
    else if (b >= 0xE0 && b <= 0xEF)
        n = 3;
    else if (b >= 0xF0 && b <= 0xF4)
        n = 4;
    else
        return 0;
    // These bounds also keep escapes unambiguous: the bytes ED B3 A4 would spell U+DCE4 itself, so
    // they are refused as a sequence and each is escaped singly.
    if (b == 0xE0)
        low = 0xA0;
    else if (b == 0xED)
        high = 0x9F;
    else if (b == 0xF0)
        low = 0x90;
    else if (b == 0xF4)
        high = 0x8F;
    // The length is tested first, so a sequence cut off by the end of the name is refused without
    // reading past it.
    if (left < n || p[1] < low || p[1] > high)
        return 0;
    for (qsizetype k = 2; k < n; ++k) {
        if (p[k] < 0x80 || p[k] > 0xBF)
            return 0;
    }
    return n;
}

QString hexEscape(uint byte)
{
    return QStringLiteral("\\x") + QString::number(byte, 16).toUpper().rightJustified(2, u'0');
}

bool needsEscape(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || isEscapedByte(text, i);
}

} // namespace

QString decodeFileName(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    QString out;
    out.reserve(size);
    qsizetype valid = 0; // start of the valid stretch not yet decoded
    for (qsizetype i = 0; i < size;) {
        const qsizetype n = sequenceLength(p + i, size - i);
        if (n > 0) {
            i += n;
            continue;
        }
        // For the bytes 61 E4 62, "a" is flushed here, E4 becomes U+DCE4 and valid moves to 2, so
        // the final return adds "b".
        out += QString::fromUtf8(bytes.sliced(valid, i - valid));
        out += QChar(char16_t(kEscapedByte + p[i]));
        valid = ++i;
    }
    return out + QString::fromUtf8(bytes.sliced(valid));
}

QByteArray encodeFileName(const QString &name)
{
    QByteArray out;
    qsizetype plain = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!isEscapedByte(name, i))
            continue;
        // toUtf8() would replace a lone surrogate, so only the stretches between escapes pass
        // through it.
        out += QStringView(name).sliced(plain, i - plain).toUtf8();
        out += char(name[i].unicode() - kEscapedByte);
        plain = i + 1;
    }
    return out + QStringView(name).sliced(plain).toUtf8();
}

void appendShownText(QString &out, QStringView text)
{
    qsizetype plain = 0; // start of the stretch not yet appended
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!needsEscape(text, i))
            continue;
        out += text.sliced(plain, i - plain);
        plain = i + 1;
        const char16_t c = text[i].unicode();
        if (c == u'\n')
            out += QLatin1StringView("\\n");
        else if (c == u'\r')
            out += QLatin1StringView("\\r");
        else if (c == u'\t')
            out += QLatin1StringView("\\t");
        else if (isEscapedByte(text, i))
            out += hexEscape(c - kEscapedByte);
        else
            out += hexEscape(c);
    }
    out += text.sliced(plain);
}

QString shownText(const QString &text)
{
    // Looks for a character to escape before building anything; appendShownText() then starts over
    // from the beginning.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (needsEscape(text, i)) {
            QString out;
            out.reserve(text.size() + 8);
            appendShownText(out, text);
            return out;
        }
    }
    return text;
}

QString shownFileName(const QString &name)
{
    return shownText(QDir::toNativeSeparators(name));
}

QString absoluteFileName(const QString &name)
{
    if (QDir::isAbsolutePath(name))
        return QDir::cleanPath(name);
#if defined(Q_OS_UNIX)
    // getcwd() gives the raw bytes, which decodeFileName() keeps; Qt's path is the fallback when
    // the call fails, as for a path longer than the buffer.
    char folder[PATH_MAX];
    const QString current = ::getcwd(folder, sizeof folder) ? decodeFileName(folder) : QDir::currentPath();
#else
    const QString current = QDir::currentPath();
#endif
    return QDir::cleanPath(current + u'/' + name);
}

QStringList programArguments(int argc, char *argv[])
{
#if defined(Q_OS_UNIX)
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(decodeFileName(argv[i]));
    return arguments;
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return QCoreApplication::arguments().mid(1);
#endif
}
