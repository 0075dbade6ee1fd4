#include "CacheLines.h"

#include "ExportLines.h"
#include "Statistics.h"
#include "platform/ByteSearch.h"
#include "text/hfunctions.h"

#include <QDate> // for QDate

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Each field's start tag, as it begins its line; the owner's tag carries the owner's id.
constexpr std::array<std::string_view, 10> kFieldTags = {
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
};
constexpr std::string_view kCacheTag = "<groundspeak:cache";
constexpr std::string_view kArchived = "archived=\"True\"";
constexpr std::string_view kLogsTag = "<groundspeak:logs>";
constexpr unsigned kAllFields = (1u << 10) - 1;
// A code or name is kept up to this many bytes; the length that marks it as missing.
constexpr qsizetype kLongestText = 0xFFFE;
constexpr qsizetype kUnknownText = 0xFFFF;

const char *findIn(QByteArrayView text, std::string_view needle)
{
    const char *end = text.data() + text.size();
    const char *at = TextSearch::findBytes(text.data(), end, needle);
    return at == end ? nullptr : at;
}

// The tags share their first bytes ("<groundspeak:"): the byte after those tells most of them apart before
// the whole tag is compared.
bool startsWith(QByteArrayView text, std::string_view tag)
{
    const size_t telling = tag.size() > 13 ? 13 : 1;
    return size_t(text.size()) >= tag.size() && text[qsizetype(telling)] == tag[telling] &&
           std::memcmp(text.data(), tag.data(), tag.size()) == 0;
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

// The value of attribute `name` ("lat", "lon") in a start tag; false when it is missing or not a number.
bool coordinate(QByteArrayView tag, std::string_view name, double limit, double &value)
{
    std::string pattern = " ";
    pattern.append(name).append("=\"");
    const char *at = findIn(tag, pattern);
    if (!at)
        return false;
    const QByteArrayView rest(at + pattern.size(), tag.data() + tag.size());
    const qsizetype quote = rest.indexOf('"');
    if (quote <= 0)
        return false;
    bool ok = false;
    value = rest.first(quote).toDouble(&ok);
    return ok && std::isfinite(value) && std::abs(value) <= limit;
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

// Whether a line can begin with one of the tags the fields, the cache line and the logs line begin with, told
// by a few bytes: most lines walked are others (the waypoint's description and links, the attributes).
bool mayBeFieldLine(QByteArrayView text)
{
    constexpr std::string_view kPrefix = "<groundspeak:";
    if (text.size() < 6 || text[0] != '<')
        return false;
    if (text[1] == 'n' || text[1] == 't')
        return true;
    if (text.size() <= qsizetype(kPrefix.size()) || text[12] != ':' || !startsWith(text, kPrefix))
        return false;
    return std::string_view("ntcdsol").find(text[qsizetype(kPrefix.size())]) != std::string_view::npos;
}

} // namespace

qint32 CacheLines::Texts::intern(QByteArrayView text)
{
    const auto known = index.constFind(QByteArray::fromRawData(text.data(), text.size()));
    if (known != index.cend())
        return *known;
    const auto id = qint32(bytes.size());
    bytes.push_back(text.toByteArray());
    index.insert(bytes.back(), id);
    return id;
}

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

void CacheLines::resetOpen()
{
    m_open = Open();
    // Emptied, not released: the next cache's fields reuse the memory. Resizing an array that was never
    // filled would allocate.
    if (!m_fieldBytes.isEmpty())
        m_fieldBytes.resize(0);
}

QByteArrayView CacheLines::field(int f) const
{
    const qint32 length = m_open.fieldLength[f];
    if (length <= 0)
        return length < 0 ? QByteArrayView() : QByteArrayView("", 0);
    return QByteArrayView(m_fieldBytes).sliced(m_open.fieldAt[f], length);
}

void CacheLines::openCache(qsizetype line, QByteArrayView rest)
{
    resetOpen();
    m_open.line = line;
    m_open.fieldsDone = false;
    const qsizetype close = rest.indexOf('>');
    const QByteArrayView tag = close >= 0 ? rest.first(close) : rest;
    m_open.hasPosition = coordinate(tag, "lat", 90, m_open.lat) && coordinate(tag, "lon", 180, m_open.lon);
}

void CacheLines::takeField(QByteArrayView text)
{
    if (!mayBeFieldLine(text))
        return;
    if (startsWith(text, kLogsTag)) {
        m_open.fieldsDone = true;
        return;
    }
    if (startsWith(text, kCacheTag)) {
        m_open.archived = findIn(text, kArchived) != nullptr;
        return;
    }
    for (size_t f = 0; f < kFieldTags.size(); ++f) {
        const unsigned bit = 1u << f;
        if ((m_open.seen & bit) == 0 && startsWith(text, kFieldTags[f])) {
            m_open.seen |= bit;
            const QByteArrayView element = elementText(text);
            m_open.fieldAt[f] = qint32(m_fieldBytes.size());
            m_open.fieldLength[f] = element.isNull() ? -1 : qint32(element.size());
            m_fieldBytes.append(element);
            break;
        }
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
        m_texts.append(char(length >> 8)).append(char(length & 0xFF));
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
    m_fieldBytes = QByteArray();
    m_pending.clear();
    m_pending.shrink_to_fit();
    for (Texts *t : {&m_types, &m_containers, &m_countries, &m_states, &m_owners}) {
        t->index.clear();
        t->texts.reserve(t->bytes.size());
        for (const QByteArray &bytes : t->bytes)
            t->texts.push_back(decodeCharacterReferences(file.decode(bytes)));
        t->bytes.clear();
        t->bytes.shrink_to_fit();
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
