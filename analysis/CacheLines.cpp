#include "CacheLines.h"

#include "ExportLines.h"
#include "Statistics.h"
#include "platform/ByteSearch.h"
#include "text/hfunctions.h"

#include <QDate>           // for QDate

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
// A code or name is kept up to this many bytes; the length that marks it as missing.
constexpr qsizetype kLongestText = 0xFFFE;
constexpr qsizetype kUnknownText = 0xFFFF;

const char *findIn(QByteArrayView text, std::string_view needle)
{
    const char *end = text.data() + text.size();
    const char *at = TextSearch::findBytes(text.data(), end, needle);
    return at == end ? nullptr : at;
}

bool startsWith(QByteArrayView text, std::string_view tag)
{
    return size_t(text.size()) >= tag.size() && std::memcmp(text.data(), tag.data(), tag.size()) == 0;
}

// The element's text: from the end of the start tag to its end tag on the same line; null when the element
// goes on to another line.
QByteArrayView elementText(QByteArrayView line)
{
    const char *e = line.data() + line.size();
    const auto *open = static_cast<const char *>(std::memchr(line.data(), '>', size_t(line.size())));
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
    static constexpr std::array<std::string_view, 9> kValues = {"1",   "1.5", "2",   "2.5", "3",
                                                                "3.5", "4",   "4.5", "5"};
    for (size_t i = 0; i < kValues.size(); ++i) {
        if (text == QByteArrayView(kValues[i].data(), qsizetype(kValues[i].size())))
            return qint8(i);
    }
    return CacheLines::kUnknown;
}

// The date part of a time text, YYYY-MM-DD before the "T", as a Julian day; 0 when it is not a real date.
qint32 hiddenDay(QByteArrayView text)
{
    const qsizetype t = text.indexOf('T');
    const QByteArrayView date = t >= 0 ? text.first(t) : text;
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
    if (parts[0] < 1000 || !QDate::isValid(parts[0], parts[1], parts[2]))
        return 0;
    return qint32(QDate(parts[0], parts[1], parts[2]).toJulianDay());
}

// A number as Qt reads it. Plain decimals, the way exports write coordinates, go to the standard library,
// which rounds them as Qt does at a fraction of the cost; every other form, and a plain one that the standard
// library cannot hold, to Qt.
bool toNumber(QByteArrayView text, double &value)
{
    const char *p = text.data();
    const char *e = p + text.size();
    const char *q = p < e && *p == '-' ? p + 1 : p;
    const auto digits = [&q, e] {
        const char *from = q;
        while (q < e && *q >= '0' && *q <= '9')
            ++q;
        return q > from;
    };
    bool plain = digits();
    if (plain && q < e && *q == '.') {
        ++q;
        plain = digits();
    }
    if (plain && q == e) {
        const auto read = std::from_chars(p, e, value);
        if (read.ec == std::errc() && read.ptr == e)
            return true;
    }
    bool ok = false;
    value = text.toDouble(&ok);
    return ok;
}

// The value of attribute `name` (" lat=\"", " lon=\"") in a start tag; false when it is missing or not a
// number.
bool coordinate(QByteArrayView tag, std::string_view pattern, double limit, double &value)
{
    const char *at = findIn(tag, pattern);
    if (!at)
        return false;
    const QByteArrayView rest(at + pattern.size(), tag.data() + tag.size());
    const qsizetype quote = rest.indexOf('"');
    if (quote <= 0)
        return false;
    return toNumber(rest.first(quote), value) && std::isfinite(value) && std::abs(value) <= limit;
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

// Which of kLineTags a line begins with. No tag is a prefix of another, so a line begins with one at most:
// the bytes where they differ ("<groundspeak:" is shared) tell which one to compare. Most lines walked begin
// with none of them (the waypoint's description and links, the attributes).
int lineTag(QByteArrayView text)
{
    if (text.size() < 6 || text[0] != '<')
        return NoTag;
    int tag = NoTag;
    switch (text[1]) {
    case 'n':
        tag = CacheLines::Code;
        break;
    case 't':
        tag = CacheLines::Hidden;
        break;
    case 'g':
        if (text.size() < 18)
            return NoTag;
        switch (text[13]) {
        case 'n':
            tag = CacheLines::Name;
            break;
        case 't':
            tag = text[14] == 'y' ? CacheLines::Type : CacheLines::Terrain;
            break;
        case 'c':
            if (text[14] == 'a')
                tag = CacheTag;
            else
                tag = text[15] == 'n' ? CacheLines::Container : CacheLines::Country;
            break;
        case 'd':
            tag = CacheLines::Difficulty;
            break;
        case 's':
            tag = CacheLines::State;
            break;
        case 'o':
            tag = CacheLines::Owner;
            break;
        case 'l':
            tag = LogsTag;
            break;
        default:
            return NoTag;
        }
        break;
    default:
        return NoTag;
    }
    return startsWith(text, kLineTags[size_t(tag)]) ? tag : NoTag;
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
    qsizetype blanks = 0;
    while (blanks < text.size() && (text[blanks] == ' ' || text[blanks] == '\t'))
        ++blanks;
    takeField(text.sliced(blanks));
}

// A cache's field lines stand one after another, short and dense with tags: the marks of 64 bytes at a time
// tell where each line ends and where its text begins, for less than a search for each would cost. No line
// before the needle holds one, so their tags need not be looked at here.
LineRules::Taken CacheLines::takeFieldLines(const char *begin, const char *end, const char *needle)
{
    LineRules::Taken taken{begin, 0, false};
    const TextSearch::MarksFunction marksOf = TextSearch::marksFunction();
    // The line being read: where its text begins once known, whether a byte of it so far is above 0x7F.
    const char *text = nullptr;
    bool nonAscii = false;
    for (const char *block = begin; end - block >= 64; block += 64) {
        if (m_open.line < 0 || m_open.fieldsDone)
            break;
        const TextSearch::Marks marks = marksOf(block);
        // The line's bytes in this block begin here: after the break of the line before, which may have
        // ended in the block before with the CR of a CR LF.
        auto at = int(std::max<qsizetype>(taken.end - block, 0));
        while (at < 64) {
            const quint64 ahead = ~quint64(0) << at;
            if (!text && (~marks.blanks & ahead) != 0)
                text = block + std::countr_zero(~marks.blanks & ahead);
            const quint64 breaks = marks.breaks & ahead;
            if (breaks == 0) {
                nonAscii = nonAscii || (marks.nonAscii & ahead) != 0;
                break;
            }
            const int stop = std::countr_zero(breaks);
            nonAscii = nonAscii || (marks.nonAscii & ahead & ((quint64(1) << stop) - 1)) != 0;
            const char *lineEnd = block + stop;
            if (lineEnd >= needle)
                return taken;
            // A CR that ends the read: the pass passes over an LF that begins the next.
            const char *next = lineEnd + 1;
            if (*lineEnd == '\r' && next < end && *next == '\n')
                ++next;
            takeField(QByteArrayView(text, lineEnd));
            taken = {next, taken.lines + 1, taken.nonAscii || nonAscii};
            text = nullptr;
            nonAscii = false;
            if (m_open.fieldsDone)
                return taken;
            at = int(next - block);
        }
    }
    return taken;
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
    const qsizetype close = rest.indexOf('>');
    const QByteArrayView tag = close >= 0 ? rest.first(close) : rest;
    m_open.hasPosition =
        coordinate(tag, " lat=\"", 90, m_open.lat) && coordinate(tag, " lon=\"", 180, m_open.lon);
}

void CacheLines::takeField(QByteArrayView text)
{
    const int tag = lineTag(text);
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
        const QByteArrayView element = elementText(text);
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
    Cache c;
    c.texts = quint32(m_texts.size());
    for (const int f : {Code, Name}) {
        const QByteArrayView bytes = field(f);
        const qsizetype length = known(f) ? std::min<qsizetype>(bytes.size(), kLongestText) : kUnknownText;
        const char prefix[2] = {char(length >> 8), char(length & 0xFF)};
        m_texts.append(prefix, 2);
        if (known(f))
            m_texts.append(bytes.constData(), length);
    }
    if (known(Type))
        c.type = m_types.intern(field(Type));
    if (known(Container))
        c.container = m_containers.intern(field(Container));
    if (known(Country))
        c.country = m_countries.intern(field(Country));
    if (known(State))
        c.state = m_states.intern(field(State));
    if (known(Owner))
        c.owner = m_owners.intern(field(Owner));
    c.hidden = hiddenDay(field(Hidden));
    c.difficulty = halfStep(field(Difficulty));
    c.terrain = halfStep(field(Terrain));
    c.archived = m_open.archived;
    m_caches.push_back(c);
    return m_open.stored = qint32(m_caches.size() - 1);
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
    if (p == m_pending.end()) {
        m_finds.push_back({-1, date, -1});
        return;
    }
    m_finds.push_back({p->cache, date, p->logId});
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

void CacheLines::finish(const TextFile &file, const std::vector<QString> &dates)
{
    m_file = file;
    for (FoundCache &f : m_finds) {
        const QDate date = findDate(dates[size_t(f.day)]);
        f.day = date.isValid() ? qint32(date.toJulianDay()) : 0;
    }
    resetOpen();
    m_fieldBytes = std::string();
    m_pending.clear();
    m_pending.shrink_to_fit();
    for (Texts *t : {&m_types, &m_containers, &m_countries, &m_states, &m_owners}) {
        t->texts.reserve(t->distinct.bytes.size());
        for (const QByteArray &bytes : t->distinct.bytes)
            t->texts.push_back(decodeCharacterReferences(file.decode(bytes)));
        t->distinct = {};
    }
}

QString CacheLines::textAt(qint32 cache, int which) const
{
    qsizetype at = m_caches[size_t(cache)].texts;
    for (int i = 0;; ++i) {
        const qsizetype length = qsizetype(quint8(m_texts[at])) << 8 | quint8(m_texts[at + 1]);
        if (length == kUnknownText) {
            if (i == which)
                return QString();
            at += 2;
            continue;
        }
        if (i == which)
            return decodeCharacterReferences(m_file.decode(QByteArrayView(m_texts).sliced(at + 2, length)));
        at += 2 + length;
    }
}

QString CacheLines::code(qint32 cache) const
{
    return textAt(cache, 0);
}

QString CacheLines::name(qint32 cache) const
{
    return textAt(cache, 1);
}
