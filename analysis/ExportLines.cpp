#include "ExportLines.h"

#include "platform/ByteSearch.h"
#include "platform/RunError.h"
#include "platform/TextDecoding.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

constexpr std::string_view kFinderTag = "<groundspeak:finder";
constexpr std::string_view kLogStart = "<groundspeak:log id";
constexpr std::string_view kDateTag = "<groundspeak:date>";
constexpr std::string_view kTypeTag = "<groundspeak:type>";
constexpr std::array<std::string_view, 3> kCountedTypes = {
    "<groundspeak:type>Found it</groundspeak:type>",
    "<groundspeak:type>Attended</groundspeak:type>",
    "<groundspeak:type>Webcam Photo Taken</groundspeak:type>",
};

// The log start and the lines that open and close a cache are looked for always, the finder until the first
// finder line is found; that line is kept whole, of the others only what follows the needle is looked at.
constexpr std::array<LineRules::Needle, 4> kNeedles = {
    {{kLogStart, false}, {CacheLines::kWptStart, false}, {CacheLines::kWptEnd, false}, {kFinderTag, true}}};
constexpr std::array<LineRules::Needle, 2> kNeedlesWithoutCaches = {{{kLogStart, false}, {kFinderTag, true}}};

// Whether nothing but blanks follows the start tag that `rest` begins with: a log start as an export has it,
// on a line of its own, with the log's date and type on the lines after.
bool onlyStartTagFollows(QByteArrayView rest)
{
    const qsizetype close = rest.indexOf('>');
    return close >= 0 &&
           std::all_of(rest.begin() + close + 1, rest.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// The date text of a date line: what follows the tag, up to the first "T" (the time of day); empty when the
// "T" comes first or is missing. Null when the line lacks the tag.
QByteArrayView dateOf(QByteArrayView line, bool &found)
{
    const char *end = line.data() + line.size();
    const char *tag = TextSearch::findBytes(line.data(), end, kDateTag);
    found = tag != end;
    if (!found)
        return {};
    const QByteArrayView rest(tag + kDateTag.size(), end);
    const qsizetype t = rest.indexOf('T');
    return t > 0 ? rest.first(t) : QByteArrayView();
}

// The first of each tag the rules look for in a handed line, or null. Every one of them begins with "<", and
// a handed line is mostly a short field line with two tags: looking at each "<" once costs less than
// searching the line for each tag in turn.
struct LineTags
{
    const char *logStart = nullptr;
    const char *finder = nullptr;
    const char *wptStart = nullptr;
    const char *wptEnd = nullptr;
};

bool tagAt(const char *p, const char *e, std::string_view tag)
{
    return e - p >= qsizetype(tag.size()) && std::memcmp(p, tag.data(), tag.size()) == 0;
}

LineTags findTags(QByteArrayView text)
{
    LineTags tags;
    const char *p = text.data();
    const char *e = p + text.size();
    while (p < e) {
        p = static_cast<const char *>(std::memchr(p, '<', size_t(e - p)));
        if (!p || e - p < 2)
            break;
        if (p[1] == 'g') {
            if (!tags.logStart && tagAt(p, e, kLogStart))
                tags.logStart = p;
            else if (!tags.finder && tagAt(p, e, kFinderTag))
                tags.finder = p;
        } else if (p[1] == 'w') {
            if (!tags.wptStart && tagAt(p, e, CacheLines::kWptStart))
                tags.wptStart = p;
        } else if (p[1] == '/') {
            if (!tags.wptEnd && tagAt(p, e, CacheLines::kWptEnd))
                tags.wptEnd = p;
        }
        ++p;
    }
    return tags;
}

// Whether one of the counted types stands in the line. They share their start tag: each place it stands is
// looked at for all of them.
bool isCountedType(QByteArrayView line)
{
    static_assert(std::all_of(kCountedTypes.begin(), kCountedTypes.end(),
                              [](std::string_view type) { return type.starts_with(kTypeTag); }));
    const char *e = line.data() + line.size();
    for (const char *p = line.data();; ++p) {
        p = TextSearch::findBytes(p, e, kTypeTag);
        if (p == e)
            return false;
        const std::string_view rest(p, size_t(e - p));
        if (std::any_of(kCountedTypes.begin(), kCountedTypes.end(),
                        [&](std::string_view type) { return rest.starts_with(type); }))
            return true;
    }
}

} // namespace

ExportLines::ExportLines(CacheRule caches) : m_readCaches(caches == CacheRule::Read)
{
    // The caches' fields stored beside the pass: in an export with a cache per find, that is most of what
    // the pass does besides reading.
    if (m_readCaches)
        m_caches.storeAside();
}

ExportLines ExportLines::load(const QString &path, const ReadOptions &options, CacheRule caches)
{
    ExportLines lines(caches);
    lines.pass([&] { return TextFile::load(path, lines, options); });
    return lines;
}

ExportLines ExportLines::fromBytes(const QByteArray &bytes, const ReadOptions &options)
{
    ExportLines lines;
    lines.pass([&] { return TextFile::fromBytes(bytes, lines, options); });
    return lines;
}

ExportLines ExportLines::fromSource(ByteSource &source, const QString &path, const ReadOptions &options)
{
    ExportLines lines;
    lines.pass([&] { return TextFile::fromSource(source, path, lines, options); });
    return lines;
}

void ExportLines::pass(const std::function<TextFile()> &read)
{
    TextFile file;
    try {
        file = read();
    } catch (...) {
        // The caches stored beside the pass were found before whatever ended it: an error in storing them
        // would have come first, and is thrown instead.
        m_caches.endPass();
        throw;
    }
    m_caches.endPass();
    finishLoad(std::move(file));
}

void ExportLines::finishLoad(TextFile file)
{
    m_file = std::move(file);
    m_open.clear();
    m_open.shrink_to_fit();
    m_dateSlots = {};
    m_finderLines.index.clear();
    // The encoding is known now: each distinct date becomes its text once, shared by its finds.
    m_dateTexts.reserve(m_dates.bytes.size());
    for (const QByteArray &date : m_dates.bytes)
        m_dateTexts.push_back(date.isEmpty() ? QString() : m_file.decode(date));
    m_caches.finish(m_file, m_dateTexts);
    m_dates = {};
}

QString ExportLines::thirdLine() const
{
    if (lineCount() < 3)
        throw RunError::index(2, lineCount(), m_file.path());
    return m_file.decode(heldForDecoding(m_third));
}

QString ExportLines::takeThirdLine()
{
    if (lineCount() < 3)
        throw RunError::index(2, lineCount(), m_file.path());
    return m_file.decodeInPlace(std::exchange(m_third, QString()));
}

qsizetype ExportLines::typeLineBeyondEnd() const
{
    for (const qsizetype start : m_lastStarts) {
        if (start >= 0 && start + 2 >= lineCount())
            return start + 2;
    }
    return -1;
}

std::span<const LineRules::Needle> ExportLines::needles() const
{
    // The finder comes last: once the first finder line is found, it is no longer looked for.
    const std::span<const Needle> all =
        m_readCaches ? std::span<const Needle>(kNeedles) : std::span<const Needle>(kNeedlesWithoutCaches);
    return all.first(m_finderLine < 0 ? all.size() : all.size() - 1);
}

// The lines after a log start that a log's fields fill in an export (date, type, finder, text): where the
// date and the type of a log that did not count are looked for.
constexpr qsizetype kLogFieldLines = 4;

bool ExportLines::wantsLine(qsizetype line) const
{
    if (line == 2 || (m_readCaches && m_caches.wantsLine(line)))
        return true;
    return std::any_of(m_open.begin(), m_open.end(), [line](const Open &log) {
        return line == log.start + 1 || line == log.start + 2 || (line == log.start + 3 && log.find >= 0) ||
               (log.looking && line <= log.start + kLogFieldLines);
    });
}

// Only for a log known not to count, so that the counted logs, nearly all of an export, cost nothing more.
void ExportLines::lookFurther(Open &log, QByteArrayView text, bool logStart)
{
    log.looking = !logStart; // a new log begins: the lines are no longer this one's
    if (!log.looking)
        return;
    if (!log.dateSeen)
        dateOf(text, log.dateSeen);
    log.typeSeen = log.typeSeen || isCountedType(text);
    if (log.dateSeen && log.typeSeen) {
        ++m_misplacedLogs;
        log.looking = false;
    }
}

void ExportLines::takeLine(qsizetype line, QByteArrayView text)
{
    const LineTags tags = findTags(text);
    if (m_readCaches)
        m_caches.takeLine(line, text, tags.wptStart, tags.wptEnd);
    // Of the header only the third line counts here: from the body on, needles count.
    if (line < kFirstBodyLine) {
        if (line == 2)
            m_third = holdForDecoding(text);
        return;
    }
    for (Open &log : m_open) {
        if (line == log.start + 1) {
            bool found = false;
            const QByteArrayView date = dateOf(text, found);
            if (found)
                log.date = internDate(date);
            else
                lookFurther(log, text, tags.logStart);
        } else if (line == log.start + 2) {
            if (log.date >= 0 && isCountedType(text)) {
                log.find = qint64(m_finds.size());
                m_finds.push_back({log.date, -1});
                if (m_readCaches)
                    m_caches.countFind(log.start, log.date);
            } else if (log.date >= 0) {
                // The date stands where it belongs: only the type is looked for further down.
                log.dateSeen = true;
                log.looking = !tags.logStart;
            } else if (log.looking) {
                lookFurther(log, text, tags.logStart);
            }
        } else if (line == log.start + 3 && log.find >= 0 && tags.finder) {
            m_finds[size_t(log.find)].finder = m_finderLines.intern(text);
        } else if (log.looking) {
            lookFurther(log, text, tags.logStart);
        }
    }
    std::erase_if(m_open, [line](const Open &log) {
        return line >= log.start + 3 && (!log.looking || line >= log.start + kLogFieldLines);
    });
    if (m_finderLine < 0 && tags.finder) {
        m_finderLine = line;
        m_finderText = text.toByteArray();
    }
    if (tags.logStart) {
        const char *end = text.data() + text.size();
        ++m_logStarts;
        if (onlyStartTagFollows(QByteArrayView(tags.logStart, end)))
            ++m_ownLineLogStarts;
        m_open.push_back({line});
        if (m_readCaches)
            m_caches.logStart(line, QByteArrayView(tags.logStart, end));
        m_lastStarts[0] = m_lastStarts[1];
        m_lastStarts[1] = line;
    }
}

bool ExportLines::takesLines(qsizetype line) const
{
    // Only a cache's field lines, and only while no log waits for the lines after its start.
    return m_readCaches && m_open.empty() && line >= kFirstBodyLine && m_caches.wantsLine(line);
}

LineRules::Taken ExportLines::takeLines(qsizetype line, const char *begin, const char *end,
                                        const char *needle)
{
    Q_UNUSED(line);
    return m_caches.takeFieldLines(begin, end, needle);
}

// A date as exports write it, YYYY-MM-DD, looked up by its digits as one number in a flat table: a text's
// hash and the nodes of a hash map cost several times as much, per counted find. Any other text goes by its
// bytes; the two never hold the same text.
qint32 ExportLines::internDate(QByteArrayView date)
{
    bool plain = date.size() == 10 && date[4] == '-' && date[7] == '-';
    quint32 key = 0;
    for (qsizetype i = 0; i < date.size() && plain; ++i) {
        if (i == 4 || i == 7)
            continue;
        plain = date[i] >= '0' && date[i] <= '9';
        key = key * 10 + quint32(date[i] - '0');
    }
    if (!plain)
        return m_dates.intern(date);
    // Where a number's probe begins: bits from the middle of a multiplicative hash.
    const auto home = [](quint32 k, size_t size) {
        return size_t(quint64(k) * 0x9E3779B97F4A7C15ull >> 32) & (size - 1);
    };
    if (2 * (m_dateKeys + 1) > qsizetype(m_dateSlots.size())) {
        std::vector<DateSlot> table(std::max<size_t>(64, 2 * m_dateSlots.size()));
        for (const DateSlot &slot : m_dateSlots) {
            if (slot.key == DateSlot::kEmpty)
                continue;
            size_t at = home(slot.key, table.size());
            while (table[at].key != DateSlot::kEmpty)
                at = (at + 1) & (table.size() - 1);
            table[at] = slot;
        }
        m_dateSlots = std::move(table);
    }
    size_t at = home(key, m_dateSlots.size());
    while (m_dateSlots[at].key != DateSlot::kEmpty && m_dateSlots[at].key != key)
        at = (at + 1) & (m_dateSlots.size() - 1);
    if (m_dateSlots[at].key == DateSlot::kEmpty) {
        m_dateSlots[at] = {key, qint32(m_dates.bytes.size())};
        ++m_dateKeys;
        m_dates.bytes.push_back(date.toByteArray());
    }
    return m_dates.last = m_dateSlots[at].date;
}
