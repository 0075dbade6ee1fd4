#include "TextDecoding.h"

namespace {

constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr char16_t kReplacement = 0xFFFD;

} // namespace

QString fromWindows1252(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        d[i] = (c >= 0x80 && c < 0xA0) ? kCp1252High[c - 0x80] : char16_t(c);
    }
    return out;
}

QString fromUtf8(QByteArrayView bytes)
{
    const auto *s = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    // Never more code units than bytes.
    QString out(n, Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    char16_t *o = d;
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
    out.truncate(o - d);
    return out;
}
