#include "LineSources.h"

#include "ByteSearch.h"
#include "LineRules.h"
#include "RunError.h"
#include "Utf8Check.h"

#include <algorithm>
#include <limits>

using TextSearch::countBreaks;
using TextSearch::hasNonAscii;
using TextSearch::isBreak;

namespace {

// LineCount is 32-bit: a file with more lines cannot be shown, and its count must not wrap.
constexpr qsizetype kMostLines = std::numeric_limits<qint32>::max();

// Emptied, keeping its memory for the next line; resizing an array that was never filled allocates.
void empty(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        bytes.resize(0);
}

} // namespace

EightBitLines::EightBitLines(LineRules &rules, Utf8Check *check, const QString &path)
    : m_rules(rules), m_check(check), m_path(path)
{
    beginLine();
}

void EightBitLines::feed(const char *data, qsizetype size)
{
    qsizetype text = size;
    if (m_check) {
        text = m_check->add(data, size);
    } else if (!m_ended) {
        text = TextSearch::firstNul(data, size);
    }
    feedChecked(data, size, text);
}

void EightBitLines::feedChecked(const char *data, qsizetype size, qsizetype text)
{
    if (m_ended)
        return;
    m_needleFrom = nullptr;
    m_findBreak = TextSearch::breakFunction();
    const char *p = data;
    const char *e = data + text;
    m_ended = text < size;
    if (m_skipLf && p < e) {
        m_skipLf = false;
        if (*p == '\n')
            ++p;
    }
    // A walked line that begins with this read lies in it until the read ends.
    m_lineBegin = m_slow && !m_lineHasBytes ? p : nullptr;
    while (p < e)
        p = m_slow ? walkLine(p, e) : skipLines(p, e);
    // The last line is handed over only at the end, but its bytes are known now.
    if (m_ended)
        m_handedNonAscii = m_handedNonAscii || hasNonAscii(m_current) || hasNonAscii(m_partial);
    if (!m_ended && size > 0 && data[size - 1] == '\r')
        m_skipLf = true;
}

void EightBitLines::finish()
{
    if (m_lineHasBytes) {
        if (!m_slow)
            startWalk(nullptr, nullptr);
        endLine(m_current);
    }
}

bool EightBitLines::wantsMore() const
{
    return !m_ended || (m_check && m_check->stillValid() && m_handedNonAscii);
}

void EightBitLines::countLines(qsizetype lines)
{
    m_line += lines;
    if (m_line > kMostLines)
        throw RunError::tooManyLines(m_path, kMostLines);
}

// Whether the current line is walked from its start, and whether its bytes are gathered where a read boundary
// cuts it. Lines before the first searched one are walked, so that a needle in them is never taken for a hit.
void EightBitLines::beginLine()
{
    m_gather = m_rules.wantsLine(m_line);
    m_slow = m_gather || m_line < m_rules.firstSearchedLine();
}

void EightBitLines::refreshNeedles()
{
    const auto needles = m_rules.needles();
    if (needles.data() == m_needlesSeen && needles.size() == m_needleCount)
        return;
    m_needlesSeen = needles.data();
    m_needleCount = needles.size();
    m_needleFrom = nullptr;
    m_needleTexts.clear();
    m_seamLength = 0;
    m_wholeLines = false;
    for (const LineRules::Needle &n : needles) {
        m_needleTexts.push_back(n.text);
        m_seamLength = std::max(m_seamLength, qsizetype(n.text.size()) - 1);
        m_wholeLines = m_wholeLines || n.wholeLine;
    }
}

// The first needle at or after `p` in this read, or `e`. The lines that the rules take and the skip after
// them ask for the same needle: its search is remembered, so that the bytes between are searched once.
const char *EightBitLines::nextNeedle(const char *p, const char *e)
{
    refreshNeedles();
    if (!m_needleFrom || p < m_needleFrom || p > m_needleAt) {
        m_needleFrom = p;
        m_needleAt = TextSearch::findFirst(p, e, m_needleTexts);
    }
    return m_needleAt;
}

// Switches to walking the current line from a hit on; its bytes before the hit are those carried from earlier
// reads and [from, to).
void EightBitLines::startWalk(const char *from, const char *to)
{
    m_slow = true;
    m_gather = true;
    if (m_partial.isEmpty() && from != nullptr) {
        m_lineBegin = from;
    } else {
        m_lineBegin = nullptr;
        m_current = m_partial;
        if (from != to)
            m_current.append(from, to - from);
    }
    m_partial.clear(); // shared with m_current now
}

// A line that lies whole in this read is looked at where it stands; only one that a read boundary cuts is
// gathered, and only if its bytes are needed.
const char *EightBitLines::walkLine(const char *p, const char *e)
{
    if (m_gather && m_lineBegin == p && !m_lineHasBytes && m_line >= m_rules.firstSearchedLine() &&
        m_rules.takesLines(m_line)) {
        const LineRules::Taken taken = m_rules.takeLines(m_line, p, e, nextNeedle(p, e));
        if (taken.lines > 0) {
            // Once a handed byte is known to be 0x80 or above, the taken ones need not be looked at: an
            // export has one in its first lines (the query name, the finder), and its caches' fields are most
            // of the bytes handed over.
            m_handedNonAscii = m_handedNonAscii || hasNonAscii(QByteArrayView(p, taken.end));
            countLines(taken.lines);
            beginLine();
            m_lineBegin = taken.end;
            return taken.end;
        }
    }
    const char *b = m_findBreak(p, e);
    if (b > p)
        m_lineHasBytes = true;
    if (b == e) {
        if (m_gather) {
            const char *from = m_lineBegin ? m_lineBegin : p;
            m_current.append(from, e - from);
        }
        m_lineBegin = nullptr;
        return e;
    }
    const char *next = b + 1;
    if (*b == '\r' && next < e && *next == '\n')
        ++next;
    if (m_lineBegin) {
        endLine(QByteArrayView(m_lineBegin, b));
    } else {
        if (m_gather)
            m_current.append(p, b - p);
        endLine(m_current);
    }
    m_lineBegin = next;
    return next;
}

// `text` is the line's bytes when it is gathered or lies in the read.
void EightBitLines::endLine(QByteArrayView text)
{
    if (m_gather) {
        m_handedNonAscii = m_handedNonAscii || hasNonAscii(text);
        m_rules.takeLine(m_line, text);
    }
    empty(m_current);
    empty(m_partial);
    m_lineHasBytes = false;
    m_seam = false;
    countLines(1);
    beginLine();
}

// Passes over lines that nobody asks for, up to the next line that may hold a needle.
const char *EightBitLines::skipLines(const char *p, const char *e)
{
    refreshNeedles();
    const auto needles = m_rules.needles();
    if (m_seam) {
        // A needle that began in the previous read: the carried end of the line and this read's start.
        m_seam = false;
        const char *headEnd = p;
        while (headEnd < e && headEnd - p < m_seamLength && !isBreak(*headEnd))
            ++headEnd;
        QByteArray seam = m_partial.right(m_seamLength);
        seam.append(p, headEnd - p);
        for (const LineRules::Needle &n : needles) {
            if (TextSearch::contains(seam, n.text)) {
                startWalk(nullptr, nullptr);
                return p;
            }
        }
    }
    const char *hit = nextNeedle(p, e);

    const qsizetype breaks = countBreaks(p, hit);
    const char *lineStart = hit;
    while (lineStart > p && !isBreak(lineStart[-1]))
        --lineStart;
    if (breaks > 0) {
        countLines(breaks);
        empty(m_partial);
        m_lineHasBytes = false;
    }
    if (hit != e) {
        startWalk(lineStart, hit);
        m_lineHasBytes = true;
        return hit;
    }
    // The read ends inside a line: keep what a later hit in it may need.
    if (lineStart < e) {
        m_lineHasBytes = true;
        m_partial.append(lineStart, e - lineStart);
        if (!m_wholeLines && m_partial.size() > m_seamLength)
            m_partial = m_partial.right(m_seamLength);
    }
    m_seam = m_lineHasBytes;
    return e;
}

void Utf16Lines::put(char32_t code)
{
    char *o = m_out;
    if (code < 0x80) {
        *o++ = char(code);
    } else if (code < 0x800) {
        *o++ = char(0xC0 | code >> 6);
        *o++ = char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *o++ = char(0xE0 | code >> 12);
        *o++ = char(0x80 | (code >> 6 & 0x3F));
        *o++ = char(0x80 | (code & 0x3F));
    } else {
        *o++ = char(0xF0 | code >> 18);
        *o++ = char(0x80 | (code >> 12 & 0x3F));
        *o++ = char(0x80 | (code >> 6 & 0x3F));
        *o++ = char(0x80 | (code & 0x3F));
    }
    m_out = o;
}

void Utf16Lines::feed(const char *data, qsizetype size)
{
    // Three bytes of UTF-8 at most for each unit, four for a pair of two.
    m_utf8.resize((size / 2 + 2) * 3);
    m_out = m_utf8.data();
    const auto *b = reinterpret_cast<const unsigned char *>(data);
    const unsigned char *e = b + size;
    const auto unitOf = [this](unsigned first, unsigned second) {
        return char16_t(m_bigEndian ? (first << 8 | second) : (second << 8 | first));
    };
    const auto take = [this](char16_t unit) {
        if (m_highUnit != 0) {
            const char16_t high = m_highUnit;
            m_highUnit = 0;
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                put(0x10000 + (char32_t(high - 0xD800) << 10) + (unit - 0xDC00));
                return;
            }
            put(0xFFFD);
        }
        if (unit >= 0xD800 && unit <= 0xDBFF)
            m_highUnit = unit;
        else if (unit >= 0xDC00 && unit <= 0xDFFF)
            put(0xFFFD);
        else
            put(unit);
    };
    if (m_oddByte >= 0 && b < e) {
        take(unitOf(unsigned(m_oddByte), *b++));
        m_oddByte = -1;
    }
    for (; e - b >= 2; b += 2)
        take(unitOf(b[0], b[1]));
    if (b < e)
        m_oddByte = *b;
    if (m_out != m_utf8.constData())
        m_target.feed(m_utf8.constData(), m_out - m_utf8.constData());
}

void Utf16Lines::finish()
{
    if (m_highUnit != 0) {
        m_utf8.resize(3);
        m_out = m_utf8.data();
        m_highUnit = 0;
        put(0xFFFD);
        m_target.feed(m_utf8.constData(), m_out - m_utf8.constData());
    }
    m_target.finish();
}
