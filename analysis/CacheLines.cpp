#include "CacheLines.h"

#include "ExportLines.h"
#include "Statistics.h"
#include "platform/ByteSearch.h"
#include "text/hfunctions.h"

#include <QDate>    // for QDate
#include <QtEndian> // for qFromLittleEndian

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The start tags a field line, the cache line and the logs line begin with: first the fields', in the order
// of CacheLines::Field; the owner's tag carries the owner's id.
enum LineTag { CacheTag = CacheLines::FieldCount, LogsTag, NoTag = -1 };
constexpr std::array<std::string_view, 12> kLineTags = {
    "<name>",
    "<groundspeak:name>",
    "<groundspeak:type>",
    "<groundspeak:container>",
    "<groundspeak:difficulty>",
    "<groundspeak:terrain>",
    "<groundspeak:country>",
    "<groundspeak:state>",
    "<time>",
    "<groundspeak:owner",
    "<groundspeak:cache",
    "<groundspeak:logs>",
};
constexpr std::string_view kArchived = "archived=\"True\"";
constexpr unsigned kAllFields = (1u << CacheTag) - 1;
// A code or name is kept up to this many bytes. Its length stands before it in one byte below kPrefixed; from
// kPrefixed on the byte stands for "GC", with which the codes begin, and the length of the rest;
// kLongLength is followed by the length in two bytes, kUnknownLength marks it as missing.
constexpr qsizetype kLongestText = 0xFFFE;
constexpr quint8 kPrefixed = 0x80;
constexpr quint8 kLongLength = 0xFE;
constexpr quint8 kUnknownLength = 0xFF;
constexpr std::string_view kCodePrefix = "GC";
// A record's bytes: two numbers of up to five bytes, the hidden day with the ratings in four, the code and
// the name with up to three length bytes each.
constexpr qsizetype kLongestRecord = 5 + 5 + 4 + 2 * (3 + kLongestText);
constexpr qsizetype kBlock = qsizetype(1) << 20;
static_assert(kLongestRecord <= kBlock);
// The hidden day, a Julian day up to the year 9999, takes 23 bits; the ratings, (difficulty + 1) * 10 +
// terrain + 1, the next seven, and the archived mark one.
constexpr int kRatingsShift = 23;
constexpr int kArchivedShift = 30;
static_assert(5373484 < (1 << kRatingsShift)); // the Julian day of 9999-12-31

char *putNumber(char *to, quint32 n)
{
    while (n >= 0x80) {
        *to++ = char((n & 0x7F) | 0x80);
        n >>= 7;
    }
    *to++ = char(n);
    return to;
}

quint32 readNumber(const char *&p)
{
    quint32 n = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = quint8(*p++);
        n |= quint32(byte & 0x7F) << shift;
        if (byte < 0x80)
            return n;
    }
}

// The text's length before it, or the mark of a missing one.
char *putText(char *to, QByteArrayView text, bool known)
{
    if (!known) {
        *to++ = char(kUnknownLength);
        return to;
    }
    const qsizetype length = std::min(text.size(), kLongestText);
    const auto prefix = qsizetype(kCodePrefix.size());
    if (length >= prefix && length - prefix < kLongLength - kPrefixed &&
        std::memcmp(text.data(), kCodePrefix.data(), kCodePrefix.size()) == 0) {
        *to++ = char(kPrefixed + (length - prefix));
        std::memcpy(to, text.data() + prefix, size_t(length - prefix));
        return to + (length - prefix);
    }
    if (length < kPrefixed) {
        *to++ = char(length);
    } else {
        *to++ = char(kLongLength);
        *to++ = char(length >> 8);
        *to++ = char(length & 0xFF);
    }
    if (length > 0)
        std::memcpy(to, text.data(), size_t(length));
    return to + length;
}

// The text at `p`, null when it is missing; `p` moves past it. A text written without its "GC" is made
// whole in `whole`.
QByteArrayView readText(const char *&p, QByteArray &whole)
{
    const auto first = quint8(*p++);
    if (first == kUnknownLength)
        return {};
    qsizetype length = first;
    if (first == kLongLength) {
        length = qsizetype(quint8(p[0])) << 8 | quint8(p[1]);
        p += 2;
    } else if (first >= kPrefixed) {
        length = first - kPrefixed;
        whole = QByteArray(kCodePrefix.data(), qsizetype(kCodePrefix.size()));
        whole.append(p, length);
        p += length;
        return whole;
    }
    const QByteArrayView text(p, length);
    p += length;
    return text;
}

const char *findIn(QByteArrayView text, std::string_view needle)
{
    const char *end = text.data() + text.size();
    const char *at = TextSearch::findBytes(text.data(), end, needle);
    return at == end ? nullptr : at;
}

// The element's text: from the end of the start tag to its end tag on the same line; null when the element
// goes on to another line. `line` begins with `tag`; a tag that ends with '>' says where the start tag ends.
QByteArrayView elementText(QByteArrayView line, std::string_view tag)
{
    const char *e = line.data() + line.size();
    const auto *open = tag.back() == '>'
                           ? line.data() + tag.size() - 1
                           : static_cast<const char *>(std::memchr(line.data(), '>', size_t(line.size())));
    if (!open)
        return {};
    for (const char *p = open + 1; p < e; ++p) {
        p = static_cast<const char *>(std::memchr(p, '<', size_t(e - p)));
        if (!p || e - p < 2)
            break;
        if (p[1] == '/')
            return QByteArrayView(open + 1, p);
    }
    return {};
}

// 1, 1.5, ... 5 as 0 to 8; any other text, "1.0" and "01" included, is unknown.
qint8 halfStep(QByteArrayView text)
{
    if (text.isEmpty() || text[0] < '1' || text[0] > '5')
        return CacheLines::kUnknown;
    const int whole = text[0] - '1';
    if (text.size() == 1)
        return qint8(2 * whole);
    if (text.size() == 3 && text[1] == '.' && text[2] == '5' && whole < 4)
        return qint8(2 * whole + 1);
    return CacheLines::kUnknown;
}

// The date part of a time text, YYYY-MM-DD before the "T", as a Julian day; 0 when it is not a real date.
qint32 hiddenDay(QByteArrayView text)
{
    if (text.size() < 10)
        return 0;
    const auto *t = static_cast<const char *>(std::memchr(text.data(), 'T', size_t(text.size())));
    const QByteArrayView date = t ? QByteArrayView(text.data(), t) : text;
    if (date.size() != 10 || date[4] != '-' || date[7] != '-')
        return 0;
    int parts[3] = {0, 0, 0};
    const int from[3] = {0, 5, 8}, length[3] = {4, 2, 2};
    for (int p = 0; p < 3; ++p) {
        for (int i = from[p]; i < from[p] + length[p]; ++i) {
            if (date[i] < '0' || date[i] > '9')
                return 0;
            parts[p] = parts[p] * 10 + (date[i] - '0');
        }
    }
    const int year = parts[0], month = parts[1], day = parts[2];
    if (year < 1000 || month < 1 || month > 12 || day < 1)
        return 0;
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kDays[size_t(month - 1)] + (month == 2 && leap ? 1 : 0))
        return 0;
    // The Julian day of a date of the Gregorian calendar, as QDate counts it, without a QDate made per cache.
    const int a = (14 - month) / 12;
    const int y = year + 4800 - a;
    const int m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

// A number as Qt reads it. Plain decimals, the way exports write coordinates, are read here: with at most 15
// digits their digits as an integer and the power of ten that divides it are exact doubles, and one division
// rounds as reading the decimal does. Longer plain ones go to the standard library, which rounds them as Qt
// does at a fraction of the cost; every other form, and a plain one that the standard library cannot hold,
// to Qt.
bool toNumber(QByteArrayView text, double &value)
{
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char *p = text.data();
    const char *e = p + text.size();
    const bool negative = p < e && *p == '-';
    const char *q = negative ? p + 1 : p;
    quint64 digitsValue = 0;
    int digitCount = 0;
    int fractionDigits = 0;
    const auto digits = [&](bool fraction) {
        const char *from = q;
        for (; q < e && *q >= '0' && *q <= '9'; ++q) {
            digitsValue = digitsValue * 10 + quint64(*q - '0');
            ++digitCount;
            fractionDigits += fraction ? 1 : 0;
            if (digitCount > 15)
                return false;
        }
        return q > from;
    };
    bool plain = digits(false);
    if (plain && q < e && *q == '.') {
        ++q;
        plain = digits(true);
    }
    if (plain && q == e) {
        value = double(digitsValue) / kPowersOfTen[fractionDigits];
        if (negative)
            value = -value;
        return true;
    }
    // Too many digits for the exact reading, or no plain decimal.
    if (digitCount > 15) {
        q = negative ? p + 1 : p;
        while (q < e && ((*q >= '0' && *q <= '9') || *q == '.'))
            ++q;
        if (q == e) {
            const auto read = std::from_chars(p, e, value);
            if (read.ec == std::errc() && read.ptr == e)
                return true;
        }
    }
    bool ok = false;
    value = text.toDouble(&ok);
    return ok;
}

// The value of attribute `pattern` (" lat=\"", " lon=\"") in a start tag; false when it is missing or not a
// number. The attribute is first looked for at `expected`, where an export writes it, which the caller makes
// sure no earlier place can hold; `expected` is then moved past the value.
bool coordinate(QByteArrayView tag, std::string_view pattern, double limit, double &value, size_t &expected)
{
    const std::string_view text(tag.data(), size_t(tag.size()));
    const size_t at =
        text.substr(std::min(expected, text.size())).starts_with(pattern) ? expected : text.find(pattern);
    if (at == std::string_view::npos)
        return false;
    const std::string_view rest = text.substr(at + pattern.size());
    const size_t quote = rest.find('"');
    if (quote == 0 || quote == std::string_view::npos)
        return false;
    expected = at + pattern.size() + quote + 1;
    return toNumber(QByteArrayView(rest.data(), qsizetype(quote)), value) && std::isfinite(value) &&
           std::abs(value) <= limit;
}

qint64 logIdOf(QByteArrayView rest)
{
    const qsizetype quote = rest.indexOf('"');
    if (quote < 0)
        return -1;
    qint64 id = 0;
    qsizetype i = quote + 1;
    for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i) {
        if (id > (std::numeric_limits<qint64>::max() - 9) / 10)
            return -1;
        id = id * 10 + (rest[i] - '0');
    }
    return i > quote + 1 && i < rest.size() && rest[i] == '"' ? id : -1;
}

// The tag of "<groundspeak:" by its 14th and 16th byte, which differ for every one of them: the low five
// bits of each index a table, so that no branch on the bytes is taken.
constexpr int tagSlot(char fourteenth, char sixteenth)
{
    return (fourteenth & 0x1F) << 5 | (sixteenth & 0x1F);
}

constexpr std::array<qint8, 1024> kTagByBytes = [] {
    std::array<qint8, 1024> table{};
    table.fill(qint8(NoTag));
    for (int tag = 0; tag < int(kLineTags.size()); ++tag) {
        const std::string_view t = kLineTags[size_t(tag)];
        if (t.size() >= 16 && t[1] == 'g')
            table[size_t(tagSlot(t[13], t[15]))] = qint8(tag);
    }
    return table;
}();
static_assert(std::count_if(kTagByBytes.begin(), kTagByBytes.end(), [](qint8 t) { return t != NoTag; }) ==
                  std::count_if(kLineTags.begin(), kLineTags.end(),
                                [](std::string_view t) { return t.size() >= 16 && t[1] == 'g'; }),
              "two tags of \"<groundspeak:\" share a slot");

// Which of kLineTags a line begins with. No tag is a prefix of another, so a line begins with one at most:
// the bytes where they differ ("<groundspeak:" is shared) tell which one to compare. Most lines walked begin
// with none of them (the waypoint's description and links, the attributes).
inline int lineTag(QByteArrayView text)
{
    if (text.size() < 6 || text[0] != '<')
        return NoTag;
    int tag = NoTag;
    if (text[1] == 'g') {
        if (text.size() < 18)
            return NoTag;
        tag = kTagByBytes[size_t(tagSlot(text[13], text[15]))];
    } else if (text[1] == 'n') {
        tag = CacheLines::Code;
    } else if (text[1] == 't') {
        tag = CacheLines::Hidden;
    }
    if (tag == NoTag)
        return NoTag;
    const std::string_view t = kLineTags[size_t(tag)];
    return text.size() >= qsizetype(t.size()) && TextSearch::standsAt(text.data(), t) ? tag : NoTag;
}

} // namespace

bool CacheLines::wantsLine(qsizetype line) const
{
    // The header's lines are walked anyway; a `<wpt ` among them is seen only when they are handed over.
    return line < ExportLines::kFirstBodyLine || (m_open.line >= 0 && !m_open.fieldsDone);
}

void CacheLines::takeLine(qsizetype line, QByteArrayView text, const char *start, const char *end)
{
    if (end && (!start || end < start)) {
        resetOpen();
        end = nullptr;
    }
    if (start) {
        openCache(line, QByteArrayView(start, text.data() + text.size()));
        if (end)
            resetOpen();
        return;
    }
    if (m_open.line < 0 || m_open.fieldsDone)
        return;
    takeFieldLine(text);
}

// A cache's field lines stand one after another, short: each is looked at where it stands, and only by its
// leading tag. No line before the needle holds one, so the tags within the lines need not be looked at.
LineRules::Taken CacheLines::takeFieldLines(const char *begin, const char *end, const char *needle)
{
    const TextSearch::BreakFunction findBreak = TextSearch::breakFunction();
    const char *p = begin;
    qsizetype lines = 0;
    while (m_open.line >= 0 && !m_open.fieldsDone) {
        const char *lineEnd = findBreak(p, end);
        if (lineEnd >= needle || lineEnd == end)
            break;
        takeFieldLine(QByteArrayView(p, lineEnd));
        ++lines;
        p = lineEnd + 1;
        // A CR that ends the read: the pass passes over an LF that begins the next.
        if (*lineEnd == '\r' && p < end && *p == '\n')
            ++p;
    }
    if (lines == 0)
        return {begin, 0, false};
    return {p, lines, TextSearch::hasNonAscii(QByteArrayView(begin, p))};
}

void CacheLines::takeFieldLine(QByteArrayView line)
{
    // An export indents with spaces: eight of them are passed over at a time, anything else one by one.
    qsizetype blanks = 0;
    for (quint64 word; blanks + 8 <= line.size(); blanks += 8) {
        std::memcpy(&word, line.data() + blanks, sizeof word);
        if (const quint64 other = qFromLittleEndian(word) ^ 0x2020202020202020; other != 0) {
            blanks += std::countr_zero(other) / 8;
            break;
        }
    }
    while (blanks < line.size() && (line[blanks] == ' ' || line[blanks] == '\t'))
        ++blanks;
    const QByteArrayView field = line.sliced(blanks);
    if (const int tag = lineTag(field); tag != NoTag)
        takeField(field, tag);
}

void CacheLines::resetOpen()
{
    m_open = Open();
    // Emptied, not released: the next cache's fields reuse the memory.
    m_fieldBytes.clear();
}

QByteArrayView CacheLines::field(int f) const
{
    const qint32 length = m_open.fieldLength[f];
    if (length <= 0)
        return length < 0 ? QByteArrayView() : QByteArrayView("", 0);
    return QByteArrayView(m_fieldBytes.data() + m_open.fieldAt[f], length);
}

void CacheLines::openCache(qsizetype line, QByteArrayView rest)
{
    resetOpen();
    m_open.line = line;
    m_open.fieldsDone = false;
    const auto *close = static_cast<const char *>(std::memchr(rest.data(), '>', size_t(rest.size())));
    const QByteArrayView tag = close ? QByteArrayView(rest.data(), close) : rest;
    // `<wpt lat="..." lon="...">`: no attribute's pattern can stand before the space after "<wpt", and the
    // longitude's, which ends in a quote, cannot end at either quote of a valid latitude.
    size_t expected = kWptStart.size() - 1;
    m_open.hasPosition = coordinate(tag, " lat=\"", 90, m_open.lat, expected) &&
                         coordinate(tag, " lon=\"", 180, m_open.lon, expected);
}

void CacheLines::takeField(QByteArrayView text, int tag)
{
    if (tag == NoTag)
        return;
    if (tag == LogsTag) {
        m_open.fieldsDone = true;
        return;
    }
    if (tag == CacheTag) {
        m_open.archived = findIn(text, kArchived) != nullptr;
        return;
    }
    const unsigned bit = 1u << tag;
    if ((m_open.seen & bit) == 0) {
        m_open.seen |= bit;
        const QByteArrayView element = elementText(text, kLineTags[size_t(tag)]);
        m_open.fieldAt[tag] = qint32(m_fieldBytes.size());
        m_open.fieldLength[tag] = element.isNull() ? -1 : qint32(element.size());
        m_fieldBytes.append(element.data(), size_t(element.size()));
    }
    // An export writes the state last of the fields; the descriptions after it need not be walked.
    m_open.fieldsDone = m_open.seen == kAllFields;
}

qint32 CacheLines::storeOpen()
{
    if (m_open.stored >= 0)
        return m_open.stored;
    const auto known = [this](int f) { return (m_open.seen & (1u << f)) != 0; };
    m_combination.clear();
    for (const int f : {Type, Container, Country, State}) {
        if (!known(f)) {
            m_combination.push_back('\0');
            continue;
        }
        const QByteArrayView text = field(f);
        const auto length = quint32(text.size());
        const char head[5] = {'\1', char(length), char(length >> 8), char(length >> 16), char(length >> 24)};
        m_combination.append(head, 5);
        m_combination.append(text.data(), size_t(text.size()));
    }
    const qint32 combination = m_combinations.intern(m_combination);
    const qint32 owner = known(Owner) ? m_owners.intern(field(Owner)) : -1;
    const QByteArrayView code = field(Code), name = field(Name);
    char *const record = newRecord(5 + 5 + 4 + 3 + std::min(code.size(), kLongestText) + 3 +
                                   std::min(name.size(), kLongestText));
    char *p = putNumber(record, quint32(combination));
    p = putNumber(p, quint32(owner + 1));
    const quint32 ratings = quint32((halfStep(field(Difficulty)) + 1) * 10 + halfStep(field(Terrain)) + 1);
    const quint32 packed = qToLittleEndian(quint32(hiddenDay(field(Hidden))) | ratings << kRatingsShift |
                                           quint32(m_open.archived ? 1 : 0) << kArchivedShift);
    std::memcpy(p, &packed, 4);
    p = putText(p + 4, code, known(Code));
    p = putText(p, name, known(Name));
    m_blockUsed += p - record;
    constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
    m_positions.push_back(m_open.hasPosition ? std::array{float(m_open.lat), float(m_open.lon)}
                                             : std::array{kNone, kNone});
    return m_open.stored = m_cacheCount++;
}

// Room for a record of at most `most` bytes, at the end of the last block or in a new one; the record is
// counted, its bytes are not.
char *CacheLines::newRecord(qsizetype most)
{
    if (m_blocks.empty() || kBlock - m_blockUsed < most) {
        // Not made with make_unique, which would clear the block: only the pages written to take memory.
        m_blocks.emplace_back(new char[size_t(kBlock)]);
        m_blockUsed = 0;
    }
    const quint64 at = quint64(m_blocks.size() - 1) * quint64(kBlock) + quint64(m_blockUsed);
    if (m_cacheCount % kGroup == 0)
        m_groupStart.push_back(at);
    m_recordAt.push_back(quint32(at - m_groupStart.back()));
    return m_blocks.back().get() + m_blockUsed;
}

const char *CacheLines::record(qint32 cache) const
{
    const quint64 at = m_groupStart[size_t(cache / kGroup)] + m_recordAt[size_t(cache)];
    return m_blocks[size_t(at / quint64(kBlock))].get() + at % quint64(kBlock);
}

CacheLines::Cache CacheLines::cache(qint32 index) const
{
    const char *p = record(index);
    Cache c;
    const std::array<qint32, 4> &texts = m_combinationTexts[readNumber(p)];
    c.type = texts[0];
    c.container = texts[1];
    c.country = texts[2];
    c.state = texts[3];
    c.owner = qint32(readNumber(p)) - 1;
    quint32 packed = 0;
    std::memcpy(&packed, p, 4);
    packed = qFromLittleEndian(packed);
    c.hidden = qint32(packed & ((1u << kRatingsShift) - 1));
    const auto ratings = int(packed >> kRatingsShift & 0x7F);
    c.difficulty = qint8(ratings / 10 - 1);
    c.terrain = qint8(ratings % 10 - 1);
    c.archived = (packed >> kArchivedShift & 1) != 0;
    return c;
}

const char *CacheLines::texts(qint32 cache) const
{
    const char *p = record(cache);
    readNumber(p);
    readNumber(p);
    return p + 4;
}

void CacheLines::logStart(qsizetype line, QByteArrayView rest)
{
    // The fields end with the cache's first log.
    m_open.fieldsDone = true;
    const qint32 cache = m_open.line >= 0 ? storeOpen() : -1;
    std::erase_if(m_pending, [line](const Pending &p) { return line >= p.line + 3; });
    m_pending.push_back(
        {line, cache, logIdOf(rest), cache >= 0 && m_open.hasPosition, m_open.lat, m_open.lon});
}

void CacheLines::countFind(qsizetype line, qint32 date)
{
    const auto p = std::find_if(m_pending.begin(), m_pending.end(),
                                [line](const Pending &pending) { return pending.line == line; });
    quint16 dateIndex = quint16(date);
    if (date >= kWideDate) {
        dateIndex = kWideDate;
        m_wideDates.push_back({quint64(m_finds.size()), date});
    }
    if (p == m_pending.end()) {
        m_finds.push_back({-1, kNoLogId, dateIndex});
        return;
    }
    quint32 logId = kNoLogId;
    if (p->logId >= qint64(kWideLogId)) {
        logId = kWideLogId;
        m_wideLogIds.push_back({quint64(m_finds.size()), p->logId});
    } else if (p->logId >= 0) {
        logId = quint32(p->logId);
    }
    m_finds.push_back({p->cache, logId, dateIndex});
    if (!p->hasPosition)
        return;
    // Strictly further only: on a tie the find first in the file stays.
    const auto further = [&](Direction d, bool beats) {
        Position &e = m_extremes[size_t(d)];
        if (e.cache < 0 || beats)
            e = {p->cache, p->lat, p->lon};
    };
    further(North, p->lat > m_extremes[North].lat);
    further(South, p->lat < m_extremes[South].lat);
    further(East, p->lon > m_extremes[East].lon);
    further(West, p->lon < m_extremes[West].lon);
}

CacheLines::FoundCache CacheLines::find(qsizetype index) const
{
    const Find f = m_finds[size_t(index)];
    qint64 logId = f.logId == kNoLogId ? -1 : qint64(f.logId);
    if (f.logId == kWideLogId) {
        const auto wide =
            std::lower_bound(m_wideLogIds.begin(), m_wideLogIds.end(), std::pair{quint64(index), qint64(-1)});
        logId = wide->second;
    }
    qint32 date = f.date;
    if (f.date == kWideDate) {
        const auto wide =
            std::lower_bound(m_wideDates.begin(), m_wideDates.end(), std::pair{quint64(index), qint32(-1)});
        date = wide->second;
    }
    return {f.cache, m_days[size_t(date)], logId};
}

void CacheLines::finish(const TextFile &file, const std::vector<QString> &dates)
{
    m_file = file;
    // Each date text read once, however many finds have it; none without the cache rule.
    if (!m_finds.empty()) {
        m_days.reserve(dates.size());
        for (const QString &text : dates) {
            const QDate date = findDate(text);
            m_days.push_back(date.isValid() ? qint32(date.toJulianDay()) : 0);
        }
    }
    resetOpen();
    m_fieldBytes = std::string();
    m_pending.clear();
    m_pending.shrink_to_fit();
    m_combination = std::string();
    // A combination's texts in the order they first stand in, as the texts of each field.
    Texts *const parts[4] = {&m_types, &m_containers, &m_countries, &m_states};
    m_combinationTexts.reserve(m_combinations.bytes.size());
    for (const QByteArray &combination : m_combinations.bytes) {
        std::array<qint32, 4> texts{-1, -1, -1, -1};
        const char *p = combination.constData();
        for (size_t i = 0; i < texts.size(); ++i) {
            if (*p++ == '\0')
                continue;
            quint32 length = 0;
            std::memcpy(&length, p, 4);
            length = qFromLittleEndian(length);
            p += 4;
            texts[i] = parts[i]->intern(QByteArrayView(p, qsizetype(length)));
            p += length;
        }
        m_combinationTexts.push_back(texts);
    }
    m_combinations = {};
    for (Texts *t : {&m_types, &m_containers, &m_countries, &m_states, &m_owners}) {
        t->texts.reserve(t->distinct.bytes.size());
        for (const QByteArray &bytes : t->distinct.bytes)
            t->texts.push_back(decodeCharacterReferences(file.decode(bytes)));
        t->distinct = {};
    }
}

QString CacheLines::textAt(qint32 cache, int which) const
{
    const char *p = texts(cache);
    QByteArray whole;
    QByteArrayView text = readText(p, whole);
    if (which == 1)
        text = readText(p, whole);
    return text.isNull() ? QString() : decodeCharacterReferences(m_file.decode(text));
}

QString CacheLines::code(qint32 cache) const
{
    return textAt(cache, 0);
}

QString CacheLines::name(qint32 cache) const
{
    return textAt(cache, 1);
}
