#include "CacheLines.h"

#include "CacheFields.h"
#include "FirstBodyLine.h"
#include "Statistics.h"
#include "platform/BatchThread.h"
#include "platform/ByteSearch.h"
#include "text/hfunctions.h"

#include <QDate>    // for QDate
#include <QtEndian> // for qFromLittleEndian

#include <algorithm>
#include <atomic>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <bit>
#include <cstring>
#include <utility>

using namespace CacheLineTags;

namespace {

std::atomic<CacheLines::Storing> forcedStoring{CacheLines::Storing::Auto};

// Caches per batch handed to the thread: a hand-over per few hundred caches costs nothing beside storing
// them, and the ring of batches waiting stays at a few hundred KB.
constexpr size_t kBatch = 512;

} // namespace

void CacheLines::force(Storing storing)
{
    forcedStoring.store(storing, std::memory_order_relaxed);
}

CacheLines::CacheLines() = default;
CacheLines::~CacheLines() = default;
CacheLines::CacheLines(CacheLines &&) = default;
CacheLines &CacheLines::operator=(CacheLines &&) = default;

bool CacheLines::wantsLine(qsizetype line) const
{
    // The header's lines are walked anyway; a `<wpt ` among them is seen only when they are handed over.
    return line < kFirstBodyLine || (m_open.line >= 0 && !m_open.fieldsDone);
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
    return {p, lines};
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

QByteArrayView CacheLines::fieldOf(const Open &open, const char *bytes, int f)
{
    const qint32 length = open.fieldLength[f];
    if (length <= 0)
        return length < 0 ? QByteArrayView() : QByteArrayView("", 0);
    return QByteArrayView(bytes + open.fieldAt[f], length);
}

void CacheLines::openCache(qsizetype line, QByteArrayView rest)
{
    resetOpen();
    m_open.line = line;
    m_open.fieldsDone = false;
    m_open.hasPosition = positionOf(rest, m_open.lat, m_open.lon);
}

bool CacheLines::positionOf(QByteArrayView rest, double &lat, double &lon)
{
    const auto *close = static_cast<const char *>(std::memchr(rest.data(), '>', size_t(rest.size())));
    const QByteArrayView tag = close ? QByteArrayView(rest.data(), close) : rest;
    // `<wpt lat="..." lon="...">`: no attribute's pattern can stand before the space after "<wpt", and the
    // longitude's, which ends in a quote, cannot end at either quote of a valid latitude.
    size_t expected = kWptStart.size() - 1;
    return CacheFields::coordinate(tag, " lat=\"", 90, lat, expected) &&
           CacheFields::coordinate(tag, " lon=\"", 180, lon, expected);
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
        m_open.archived = CacheFields::isArchived(text);
        return;
    }
    const unsigned bit = 1u << tag;
    if ((m_open.seen & bit) == 0) {
        m_open.seen |= bit;
        const QByteArrayView element = CacheFields::elementText(text, kLineTags[size_t(tag)]);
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
    if (!m_storeAside)
        return m_open.stored = storeFields(m_open, m_fieldBytes.data());
    // The bytes first: a batch never holds a cache without them.
    const size_t at = m_batch.bytes.size();
    m_batch.bytes.append(m_fieldBytes);
    m_batch.caches.push_back({m_open, at});
    const bool always = forcedStoring.load(std::memory_order_relaxed) == Storing::Always;
    if (m_batch.caches.size() >= (always ? 1 : kBatch))
        handOverStores();
    return m_open.stored = m_storedCount++;
}

void CacheLines::handOverStores()
{
    if (!m_storing && forcedStoring.load(std::memory_order_relaxed) != Storing::Never)
        m_storing = BatchThread<StoreBatch>::start([this](StoreBatch &batch) { storeBatch(batch); });
    if (m_storing) {
        m_storing->handOver(m_batch);
        return;
    }
    // Taken out first, so that a store that fails leaves none to be stored again as the pass unwinds.
    const StoreBatch batch = std::exchange(m_batch, StoreBatch());
    storeBatch(batch);
}

void CacheLines::storeBatch(const StoreBatch &batch)
{
    for (const auto &[open, at] : batch.caches)
        storeFields(open, batch.bytes.data() + at);
}

void CacheLines::endPass()
{
    // Ended here also when a store's error is thrown.
    const std::unique_ptr<BatchThread<StoreBatch>> storing = std::move(m_storing);
    if (storing) {
        storing->handOver(m_batch);
        storing->finish();
    } else {
        storeBatch(m_batch);
    }
    m_batch = StoreBatch();
}

qint32 CacheLines::storeFields(const Open &open, const char *bytes)
{
    const auto known = [&open](int f) { return (open.seen & (1u << f)) != 0; };
    const auto field = [&](int f) { return fieldOf(open, bytes, f); };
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
    CacheRecords::Record record;
    record.combination = quint32(m_combinations.intern(m_combination));
    record.owner = known(Owner) ? m_owners.intern(field(Owner)) : -1;
    record.hidden = CacheFields::hiddenDay(field(Hidden));
    record.difficulty = CacheFields::halfStep(field(Difficulty));
    record.terrain = CacheFields::halfStep(field(Terrain));
    record.archived = open.archived;
    // A code or name split over lines is known and empty.
    const auto text = [&](int f) {
        const QByteArrayView t = field(f);
        return !known(f) ? QByteArrayView() : t.isNull() ? QByteArrayView("", 0) : t;
    };
    constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
    m_positions.push_back(open.hasPosition ? std::array{float(open.lat), float(open.lon)}
                                           : std::array{kNone, kNone});
    return m_records.add(record, text(Code), text(Name));
}

CacheLines::Cache CacheLines::cache(qint32 index) const
{
    const CacheRecords::Record r = m_records.record(index);
    const std::array<qint32, 4> &texts = m_combinationTexts[r.combination];
    return {texts[0], texts[1], texts[2], texts[3], r.owner, r.hidden, r.difficulty, r.terrain, r.archived};
}

void CacheLines::logStart(qsizetype line, QByteArrayView rest)
{
    // The fields end with the cache's first log.
    m_open.fieldsDone = true;
    const qint32 cache = m_open.line >= 0 ? storeOpen() : -1;
    std::erase_if(m_pending, [line](const Pending &p) { return line >= p.line + 3; });
    m_pending.push_back(
        {line, cache, CacheFields::logIdOf(rest), cache >= 0 && m_open.hasPosition, m_open.lat, m_open.lon});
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

namespace {

// An ASCII text without a character reference is its own decoded text, in either encoding.
bool isPlain(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return quint8(c) < 0x80 && c != '&'; });
}

QString decodedText(const TextFile &file, QByteArrayView bytes)
{
    return decodeCharacterReferences(file.decode(bytes));
}

// Texts of the file decoded into a list, each kept once by its decoded bytes, found by a table of their
// numbers by hash; the empty text is the unknown one, -1.
class DecodedTexts
{
public:
    explicit DecodedTexts(CacheLines::TextList &texts) : m_texts(texts) {}

    qint32 intern(const TextFile &file, QByteArrayView raw)
    {
        if (isPlain(raw))
            return internBytes(raw);
        const QString text = decodedText(file, raw);
        m_bytes.clear();
        m_bytes.reserve(CacheLines::TextList::bytesOf(text));
        CacheLines::TextList::appendBytesOf(m_bytes, text);
        return internBytes(m_bytes);
    }

private:
    qint32 internBytes(QByteArrayView bytes)
    {
        if (bytes.isEmpty())
            return -1;
        if (m_last >= 0 && m_texts.bytes(size_t(m_last)) == bytes)
            return m_last;
        if (2 * (m_texts.size() + 1) > m_table.size())
            grow();
        const size_t mask = m_table.size() - 1;
        for (size_t at = qHash(bytes, 0) & mask;; at = (at + 1) & mask) {
            if (m_table[at] < 0) {
                m_texts.appendBytes(bytes);
                return m_last = m_table[at] = qint32(m_texts.size() - 1);
            }
            if (m_texts.bytes(size_t(m_table[at])) == bytes)
                return m_last = m_table[at];
        }
    }
    void grow()
    {
        std::vector<qint32> table(std::max(size_t(64), 2 * m_table.size()), -1);
        const size_t mask = table.size() - 1;
        for (const qint32 known : m_table) {
            if (known < 0)
                continue;
            size_t at = qHash(m_texts.bytes(size_t(known)), 0) & mask;
            while (table[at] >= 0)
                at = (at + 1) & mask;
            table[at] = known;
        }
        m_table = std::move(table);
    }

    CacheLines::TextList &m_texts;
    std::vector<qint32> m_table;
    QByteArray m_bytes;
    qint32 m_last = -1;
};

} // namespace

void CacheLines::finish(const TextFile &file, const std::vector<QString> &dates)
{
    m_file = file;
    // What the pass stored is all there will be.
    m_records.releaseSpare();
    m_owners.distinct.releaseSpare();
    m_combinations.releaseSpare();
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
    // A combination's texts in the order they first stand in, as the texts of each field, decoded and kept
    // once each however their bytes differ (a character reference and its character), the empty text as the
    // unknown one. One field at a time: only its table is held beside the combinations, not one per field
    // with the bytes of each text once more (106 MB at once for a million countries and states).
    m_combinationTexts.assign(size_t(m_combinations.size()), {-1, -1, -1, -1});
    // The field's text of a combination, null when it has none.
    const auto partOf = [this](qint32 c, size_t field) {
        const char *p = m_combinations.text(c).data();
        for (size_t at = 0;; ++at) {
            if (*p++ == '\0') {
                if (at == field)
                    return QByteArrayView();
                continue;
            }
            quint32 length = 0;
            std::memcpy(&length, p, 4);
            length = qFromLittleEndian(length);
            p += 4;
            if (at == field)
                return QByteArrayView(p, qsizetype(length));
            p += length;
        }
    };
    Texts *const parts[4] = {&m_types, &m_containers, &m_countries, &m_states};
    for (size_t field = 0; field < std::size(parts); ++field) {
        TextList &texts = parts[field]->texts;
        // Room for every combination's text, which holds the decoded texts unless many are not plain; only
        // what is written takes memory, and a list far smaller than its room gives the room back.
        qsizetype room = 0;
        for (qint32 c = 0; c < m_combinations.size(); ++c)
            room += partOf(c, field).size();
        texts.reserve(m_combinations.size(), room);
        DecodedTexts decoded(texts);
        for (qint32 c = 0; c < m_combinations.size(); ++c) {
            const QByteArrayView text = partOf(c, field);
            if (!text.isNull())
                m_combinationTexts[size_t(c)][field] = decoded.intern(file, text);
        }
        texts.releaseSpare();
        texts.setDistinct();
    }
    m_combinations = {};
    // The owners were kept by their bytes while the pass ran. Texts not plain are decoded to be measured, and
    // once more to be kept: the list is reserved at its size, not held in up to twice it while it doubles.
    const DistinctByteStore &owners = m_owners.distinct;
    qsizetype ownerBytes = 0;
    for (qint32 i = 0; i < owners.size(); ++i) {
        const QByteArrayView text = owners.text(i);
        ownerBytes += isPlain(text) ? text.size() : TextList::bytesOf(decodedText(file, text));
    }
    m_owners.texts.reserve(owners.size(), ownerBytes);
    for (qint32 i = 0; i < owners.size(); ++i) {
        const QByteArrayView text = owners.text(i);
        if (isPlain(text))
            m_owners.texts.appendBytes(text);
        else
            m_owners.texts.append(decodedText(file, text));
    }
    m_owners.distinct = {};
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void CacheLines::TextList::reserve(qsizetype texts, qsizetype bytes)
{
    m_ends.reserve(size_t(texts));
    m_bytes.reserve(size_t(bytes));
}

void CacheLines::TextList::releaseSpare()
{
    if (2 * m_bytes.size() < m_bytes.capacity())
        m_bytes.shrink_to_fit();
    if (2 * m_ends.size() < m_ends.capacity())
        m_ends.shrink_to_fit();
}

void CacheLines::TextList::ended()
{
    const size_t end = m_bytes.size();
    if (!m_ends.empty() && quint32(end) < m_ends.back())
        m_wraps.push_back(quint32(m_ends.size()));
    m_ends.push_back(quint32(end));
}

void CacheLines::TextList::appendBytes(QByteArrayView bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    ended();
}

namespace {

// The bytes of a code point, a lone surrogate's too, in UTF-8's form.
template <typename Put> void putCodePoint(char32_t c, Put put)
{
    if (c < 0x80) {
        put(char(c));
    } else if (c < 0x800) {
        put(char(0xC0 | c >> 6));
        put(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        put(char(0xE0 | c >> 12));
        put(char(0x80 | (c >> 6 & 0x3F)));
        put(char(0x80 | (c & 0x3F)));
    } else {
        put(char(0xF0 | c >> 18));
        put(char(0x80 | (c >> 12 & 0x3F)));
        put(char(0x80 | (c >> 6 & 0x3F)));
        put(char(0x80 | (c & 0x3F)));
    }
}

template <typename Put> void putText(QStringView text, Put put)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        putCodePoint(c, put);
    }
}

// The code units of a list's bytes, one at a time.
class Units
{
public:
    explicit Units(QByteArrayView bytes)
        : m_at(reinterpret_cast<const quint8 *>(bytes.data())), m_end(m_at + bytes.size())
    {
    }
    bool atEnd() const { return m_low == 0 && m_at == m_end; }
    char16_t next()
    {
        if (m_low != 0)
            return std::exchange(m_low, char16_t(0));
        char32_t c = *m_at++;
        if (c >= 0x80) {
            const int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
            c &= 0x3Fu >> more;
            for (int k = 0; k < more; ++k)
                c = c << 6 | (*m_at++ & 0x3Fu);
        }
        if (c < 0x10000)
            return char16_t(c);
        m_low = QChar::lowSurrogate(c);
        return QChar::highSurrogate(c);
    }

private:
    const quint8 *m_at;
    const quint8 *m_end;
    char16_t m_low = 0;
};

} // namespace

void CacheLines::TextList::append(QStringView text)
{
    putText(text, [this](char c) { m_bytes.push_back(c); });
    ended();
}

void CacheLines::TextList::appendBytesOf(QByteArray &to, QStringView text)
{
    putText(text, [&to](char c) { to.append(c); });
}

qsizetype CacheLines::TextList::bytesOf(QStringView text)
{
    qsizetype n = 0;
    putText(text, [&n](char) { ++n; });
    return n;
}

QString CacheLines::TextList::decoded(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return QString();
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return quint8(c) < 0x80; }))
        return QString::fromLatin1(bytes);
    // Never more code units than bytes.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    qsizetype n = 0;
    for (Units units(bytes); !units.atEnd();)
        d[n++] = QChar(units.next());
    out.truncate(n);
    return out;
}

bool CacheLines::TextList::before(QByteArrayView a, QByteArrayView b)
{
    // Alike up to a code point, the two are compared from its first byte on. The first byte that differs is
    // looked for eight at a time: the texts of a list often begin alike ("Traditional Cache 1…").
    const qsizetype common = std::min(a.size(), b.size());
    qsizetype from = 0;
    for (quint64 x, y; from + 8 <= common; from += 8) {
        std::memcpy(&x, a.data() + from, 8);
        std::memcpy(&y, b.data() + from, 8);
        if (x != y) {
            from += std::countr_zero(qFromLittleEndian(x) ^ qFromLittleEndian(y)) / 8;
            break;
        }
    }
    while (from < common && a[from] == b[from])
        ++from;
    const char *const atA = a.data() + from;
    const char *const atB = b.data() + from;
    while (from > 0 && from < a.size() && (quint8(a[from]) & 0xC0) == 0x80)
        --from;
    // Below the bytes of U+D800 the code points, and so their bytes, are in the order of their code units.
    const auto lead = [from](QByteArrayView text) { return from < text.size() ? quint8(text[from]) : 0; };
    if (lead(a) < 0xED && lead(b) < 0xED)
        return std::lexicographical_compare(atA, a.end(), atB, b.end(),
                                            [](char x, char y) { return quint8(x) < quint8(y); });
    Units unitsA(a.sliced(from)), unitsB(b.sliced(from));
    while (!unitsA.atEnd() && !unitsB.atEnd()) {
        const char16_t ua = unitsA.next(), ub = unitsB.next();
        if (ua != ub)
            return ua < ub;
    }
    return unitsA.atEnd() && !unitsB.atEnd();
}

QString CacheLines::decoded(QByteArrayView text) const
{
    return text.isNull() ? QString() : decodeCharacterReferences(m_file.decode(text));
}

QString CacheLines::code(qint32 cache) const
{
    QByteArray whole;
    return decoded(m_records.code(cache, whole));
}

QString CacheLines::name(qint32 cache) const
{
    QByteArray whole;
    return decoded(m_records.name(cache, whole));
}

QByteArrayView CacheLines::codeBytes(qint32 cache, QByteArray &whole) const
{
    return m_records.code(cache, whole);
}

QByteArrayView CacheLines::nameBytes(qint32 cache, QByteArray &whole) const
{
    return m_records.name(cache, whole);
}
