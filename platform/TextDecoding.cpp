#include "TextDecoding.h"

#include <cstring>

namespace {

constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr char16_t kReplacement = 0xFFFD;

// Windows-1252 from `s` into `d`, one code unit a byte. In place (see holdForDecoding()) each unit is written
// after its byte is read, and never beyond it.
void decodeWindows1252(const unsigned char *s, qsizetype n, char16_t *d)
{
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char c = s[i];
        d[i] = (c >= 0x80 && c < 0xA0) ? kCp1252High[c - 0x80] : char16_t(c);
    }
}

// UTF-8 from `s` into `d`, never more code units than bytes; returns the end of what was written. Each
// sequence is read whole before its units are written, so that in place nothing is written over a byte
// still to be read.
char16_t *decodeUtf8(const unsigned char *s, qsizetype n, char16_t *o)
{
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            *o++ = c;
            ++i;
            continue;
        }
        // The sequence's length and the range its second byte must lie in; the later ones are 80..BF.
        int length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        }
        if (length == 0) {
            *o++ = kReplacement;
            ++i;
            continue;
        }
        char32_t code = c & (0xFF >> (length + 1));
        qsizetype j = i + 1;
        for (int k = 1; k < length; ++k, ++j) {
            if (j >= n || s[j] < low || s[j] > high)
                break;
            code = code << 6 | (s[j] & 0x3F);
            low = 0x80;
            high = 0xBF;
        }
        if (j - i < length) {
            // The maximal part that could have begun a valid sequence is one replacement.
            *o++ = kReplacement;
            i = j;
            continue;
        }
        if (code >= 0x10000) {
            *o++ = char16_t(0xD7C0 + (code >> 10));
            *o++ = char16_t(0xDC00 | (code & 0x3FF));
        } else {
            *o++ = char16_t(code);
        }
        i = j;
    }
    return o;
}

char16_t *units(QString &text)
{
    return reinterpret_cast<char16_t *>(text.data());
}

// Where holdForDecoding() puts the bytes: byte n of the text's 2n.
unsigned char *heldBytes(QString &held)
{
    return reinterpret_cast<unsigned char *>(units(held)) + held.size();
}

} // namespace

QString fromWindows1252(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    decodeWindows1252(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), units(out));
    return out;
}

QString fromUtf8(QByteArrayView bytes)
{
    // Never more code units than bytes.
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *d = units(out);
    out.truncate(decodeUtf8(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), d) - d);
    return out;
}

QString holdForDecoding(QByteArrayView bytes)
{
    QString held(bytes.size(), Qt::Uninitialized);
    if (!bytes.isEmpty())
        std::memcpy(heldBytes(held), bytes.data(), size_t(bytes.size()));
    return held;
}

QByteArrayView heldForDecoding(const QString &held)
{
    return QByteArrayView(reinterpret_cast<const char *>(held.constData()) + held.size(), held.size());
}

// The bytes stand at byte n of the 2n the text holds; its unit o is bytes 2o and 2o + 1. A unit is written
// only once the bytes it comes from are read, and units never outnumber the bytes read (i), so what is
// written ends at 2o <= 2i <= n + i: before the first byte still to be read.
QString fromWindows1252InPlace(QString held)
{
    const qsizetype n = held.size();
    char16_t *d = units(held);
    decodeWindows1252(heldBytes(held), n, d);
    return held;
}

QString fromUtf8InPlace(QString held)
{
    const qsizetype n = held.size();
    char16_t *d = units(held);
    const qsizetype size = decodeUtf8(heldBytes(held), n, d) - d;
    if (size < n) {
        // Multi-byte characters: the memory beyond the text is given back.
        held.truncate(size);
        held.squeeze();
    }
    return held;
}
