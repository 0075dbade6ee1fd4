#include "JsonBytes.h"

#include <QJsonArray>    // for QJsonArray
#include <QJsonDocument> // for QJsonDocument
#include <QJsonObject>   // for QJsonObject

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

namespace {

// The bytes of an escaped code unit: a backslash and a letter, or \u00 and two hexadecimal digits.
qsizetype escapeLength(char16_t c)
{
    switch (c) {
    case u'"':
    case u'\\':
    case u'\b':
    case u'\f':
    case u'\n':
    case u'\r':
    case u'\t':
        return 2;
    default:
        return 6;
    }
}

// The bytes a text takes in JSON, quotes included, when it is ASCII; -1 when it holds anything beyond.
qsizetype asciiJsonSize(QStringView text)
{
    // Without a branch per code unit, so that the compiler can take several at a time: the lines are short
    // and many, and most need no escape.
    const char16_t *s = text.utf16();
    const qsizetype n = text.size();
    unsigned bits = 0, special = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        bits |= c;
        special |= unsigned(c < 0x20) | unsigned(c == u'"') | unsigned(c == u'\\');
    }
    if (bits >= 0x80)
        return -1;
    qsizetype size = n + 2;
    if (special) {
        for (qsizetype i = 0; i < n; ++i) {
            if (s[i] < 0x20 || s[i] == u'"' || s[i] == u'\\')
                size += escapeLength(s[i]) - 1;
        }
    }
    return size;
}

// An ASCII text as Qt's writer gives it, written at `d` in the `size` bytes asciiJsonSize() gave; returns
// the end of what was written.
char *writeAsciiJson(char *d, QStringView text, qsizetype size)
{
    static constexpr char kHex[] = "0123456789abcdef";
    *d++ = '"';
    if (size == text.size() + 2) { // nothing to escape
        const char16_t *s = text.utf16();
        for (qsizetype i = 0; i < text.size(); ++i)
            d[i] = char(s[i]);
        d += text.size();
        *d++ = '"';
        return d;
    }
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c >= 0x20 && c != u'"' && c != u'\\') {
            *d++ = char(c);
            continue;
        }
        *d++ = '\\';
        switch (c) {
        case u'"':
            *d++ = '"';
            break;
        case u'\\':
            *d++ = '\\';
            break;
        case u'\b':
            *d++ = 'b';
            break;
        case u'\f':
            *d++ = 'f';
            break;
        case u'\n':
            *d++ = 'n';
            break;
        case u'\r':
            *d++ = 'r';
            break;
        case u'\t':
            *d++ = 't';
            break;
        default:
            *d++ = 'u';
            *d++ = '0';
            *d++ = '0';
            *d++ = kHex[c >> 4];
            *d++ = kHex[c & 0xF];
        }
    }
    *d++ = '"';
    return d;
}

// `size` more bytes at the end of `out`, to be written; the array grows by doubling.
char *roomAtEnd(QByteArray &out, qsizetype size)
{
    const qsizetype start = out.size();
    if (out.capacity() < start + size)
        out.reserve(std::max(start + size, 2 * out.capacity()));
    out.resize(start + size);
    return out.data() + start;
}

// A text as QJsonDocument writes it, quotes included.
void appendJsonText(QByteArray &out, QStringView text)
{
    // ASCII is escaped here as Qt escapes it; anything beyond goes to Qt's writer whole, so that the UTF-8 of
    // surrogates, lone ones included, stays Qt's.
    const qsizetype size = asciiJsonSize(text);
    if (size < 0)
        out += jsonOf(text.toString());
    else
        writeAsciiJson(roomAtEnd(out, size), text, size);
}

void appendJsonTexts(QByteArray &out, const QStringList &texts)
{
    qsizetype size = 2 + std::max<qsizetype>(texts.size() - 1, 0);
    std::vector<qsizetype> sizes(size_t(texts.size()));
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const qsizetype one = sizes[size_t(i)] = asciiJsonSize(texts[i]);
        if (one < 0) {
            // Not all ASCII: each text in turn, as appendJsonText() writes it.
            out += '[';
            for (qsizetype j = 0; j < texts.size(); ++j) {
                if (j > 0)
                    out += ',';
                appendJsonText(out, texts[j]);
            }
            out += ']';
            return;
        }
        size += one;
    }
    char *d = roomAtEnd(out, size);
    *d++ = '[';
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0)
            *d++ = ',';
        d = writeAsciiJson(d, texts[i], sizes[size_t(i)]);
    }
    *d = ']';
}

} // namespace

QByteArray jsonOf(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // A single value is written as the one element of an array, without the array's brackets.
    const QByteArray inArray = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return inArray.mid(1, inArray.size() - 2);
}

JsonBytes::JsonBytes(PieceSink &sink) : m_sink(&sink)
{
    // A piece and the longest entry after it that is written in one go, as most are: it takes no more room.
    m_out.reserve(2 * ReportPieces::kPiece);
}

void JsonBytes::handOn()
{
    m_before = m_out.back();
    m_sink->give(m_out);
}

void JsonBytes::finish()
{
    if (m_sink && !m_out.isEmpty())
        handOn();
}

void JsonBytes::generatedInto(ReportPieces &report, std::function<void(JsonBytes &json)> write)
{
    separate();
    report += std::move(m_out);
    m_out = QByteArray();
    report.appendGenerated([write = std::move(write)](PieceSink &sink) {
        JsonBytes json(sink);
        write(json);
        json.finish();
    });
    // A value ends before what follows, whatever its last byte: a comma goes before the next key.
    m_before = '"';
}

char *JsonBytes::room(qsizetype size)
{
    return roomAtEnd(m_out, size);
}

void JsonBytes::textInto(ReportPieces &report, const QString &text)
{
    separate();
    m_out += '"';
    report += std::move(m_out);
    // The characters without the quotes around them; the pieces part no pair of surrogates, and each
    // character is escaped on its own, so the pieces give what the text gives whole.
    report.appendText(text, [](QByteArray &out, QStringView piece) {
        const qsizetype start = out.size();
        appendJsonText(out, piece);
        out.remove(start, 1);
        out.chop(1);
    });
    // The closing quote begins the bytes after it, so that what follows is separated as after any text.
    m_out = QByteArray(1, '"');
}

void JsonBytes::separate()
{
    const char last = m_out.isEmpty() ? m_before : m_out.back();
    if (last != '\0' && last != '{' && last != '[' && last != ':')
        m_out += ',';
}

void JsonBytes::openObject()
{
    separate();
    m_out += '{';
}

void JsonBytes::openArray()
{
    separate();
    m_out += '[';
}

void JsonBytes::key(const char *name)
{
    separate();
    const auto size = qsizetype(std::strlen(name));
    char *d = room(size + 3);
    *d++ = '"';
    std::memcpy(d, name, size_t(size));
    d[size] = '"';
    d[size + 1] = ':';
    written();
}

void JsonBytes::key(QStringView name)
{
    separate();
    appendJsonText(m_out, name);
    m_out += ':';
    written();
}

void JsonBytes::text(QStringView text)
{
    separate();
    appendJsonText(m_out, text);
    written();
}

void JsonBytes::textOrNull(QStringView text)
{
    if (text.isNull())
        null();
    else
        this->text(text);
}

void JsonBytes::texts(const QStringList &texts)
{
    separate();
    appendJsonTexts(m_out, texts);
    written();
}

void JsonBytes::number(qint64 n)
{
    separate();
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
    m_out.append(digits, end - digits);
    written();
}

void JsonBytes::decimal(double value)
{
    // The shortest form that reads back the same, and null for what JSON has no number for: Qt's.
    separate();
    m_out += jsonOf(value);
    written();
}

void JsonBytes::null()
{
    separate();
    m_out += "null";
    written();
}

void JsonBytes::raw(QByteArrayView json)
{
    separate();
    // A long value made before (a count under each find day) goes on as it stands, not copied into a
    // piece that would grow for it.
    if (m_sink && json.size() >= ReportPieces::kPiece) {
        if (!m_out.isEmpty())
            handOn();
        m_sink->give(json);
        m_before = json.back();
        return;
    }
    m_out += json;
    written();
}
