/*
 * Builds the cache list of a listing in one pass over its lines. Both ways of loading hand the
 * object itself to TextFile as the line rules, so the caches and positions fill up during the
 * read. takeLine opens an element, and listOpen lists it once its end tag, the next start tag or
 * the end of the file is reached. finishLoad has to come last, as it lists an element still open
 * and then completes the caches.
 */
#include "ListingLines.h"

#include "platform/ByteSearch.h"

#include <array>
#include <string_view>

namespace {

constexpr std::string_view kLogStart = "<groundspeak:log id";
constexpr std::array<LineRules::Needle, 3> kNeedles = {
    {{CacheLines::kWptStart, false}, {CacheLines::kWptEnd, false}, {kLogStart, false}}};

const char *findIn(QByteArrayView text, std::string_view needle)
{
    // findBytes answers with the end pointer when nothing is found; a null pointer instead lets
    // takeLine test its results as conditions.
    const char *end = text.data() + text.size();
    const char *at = TextSearch::findBytes(text.data(), end, needle);
    return at == end ? nullptr : at;
}

// Every listed cache is a "find" of the one date text, which names no day.
const std::vector<QString> kNoDates = {QString()};

} // namespace

ListingLines ListingLines::load(const QString &path, const ReadOptions &options)
{
    ListingLines lines;
    lines.finishLoad(TextFile::load(path, lines, options));
    return lines;
}

ListingLines ListingLines::fromBytes(const QByteArray &bytes)
{
    ListingLines lines;
    lines.finishLoad(TextFile::fromBytes(bytes, lines));
    return lines;
}

void ListingLines::finishLoad(TextFile file)
{
    // An element the file never closes is listed at the line count, one past the last line. The
    // count is read here because the file is moved away next.
    if (m_openLine >= 0)
        listOpen(file.lineCount());
    m_file = std::move(file);
    m_caches.finish(m_file, kNoDates);
}

std::span<const LineRules::Needle> ListingLines::needles() const
{
    return kNeedles;
}

bool ListingLines::wantsLine(qsizetype line) const
{
    return m_caches.wantsLine(line);
}

void ListingLines::listOpen(qsizetype line)
{
    // An empty log start ends the cache's fields, then the find is counted with date 0, the one
    // entry of kNoDates. Each call adds one find and one position, which keeps the two lists in
    // step.
    m_caches.logStart(line, {});
    m_caches.countFind(line, 0);
    m_positions.push_back(m_openPosition);
    m_openLine = -1;
}

void ListingLines::takeLine(qsizetype line, QByteArrayView text)
{
    const char *start = findIn(text, CacheLines::kWptStart);
    const char *end = findIn(text, CacheLines::kWptEnd);
    // The element ends where a `</wpt>` or the next `<wpt ` stands, as the cache rule takes them.
    if (m_openLine >= 0 && (start || end))
        listOpen(line);
    // Comes after listOpen, so that the previous cache is counted before a start tag on this line
    // begins another.
    m_caches.takeLine(line, text, start, end);
    // An element whose end tag follows on the same line is not opened; in `</wpt><wpt ` the end
    // belongs to the element before, so the new one is.
    if (start && !(end && end > start)) {
        m_openLine = line;
        const QByteArrayView rest(start, text.data() + text.size());
        m_openPosition = CacheLines::Position();
        const bool known = CacheLines::positionOf(rest, m_openPosition.lat, m_openPosition.lon);
        // The number of positions listed so far is the index this element gets when listOpen
        // appends it.
        m_openPosition.cache = known ? qint32(m_positions.size()) : -1;
    }
    if (const char *log = findIn(text, kLogStart); log && m_openLine >= 0)
        m_caches.logStart(line, QByteArrayView(log, text.data() + text.size()));
}

bool ListingLines::takesLines(qsizetype line) const
{
    return m_caches.wantsLine(line);
}

LineRules::Taken ListingLines::takeLines(qsizetype line, const char *begin, const char *end,
                                         const char *needle)
{
    Q_UNUSED(line);
    return m_caches.takeFieldLines(begin, end, needle);
}
