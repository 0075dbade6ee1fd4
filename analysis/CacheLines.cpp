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
    // A combination's texts in the order they first stand in, as the texts of each field.
    Texts *const parts[4] = {&m_types, &m_containers, &m_countries, &m_states};
    m_combinationTexts.reserve(size_t(m_combinations.size()));
    for (qint32 c = 0; c < m_combinations.size(); ++c) {
        const QByteArrayView combination = m_combinations.text(c);
        std::array<qint32, 4> texts{-1, -1, -1, -1};
        const char *p = combination.data();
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
        // No text decodes to more code units than it has bytes (a character reference is longer than what
        // it stands for): room for the bytes holds every decoded text. Left unwritten, the rest of the room
        // takes no memory.
        t->texts.reserve(t->distinct.size(), t->distinct.storedBytes());
        for (qint32 i = 0; i < t->distinct.size(); ++i)
            t->texts.append(decodeCharacterReferences(file.decode(t->distinct.text(i))));
        t->distinct = {};
    }
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void CacheLines::TextList::reserve(qsizetype texts, qsizetype room)
{
    m_ends.reserve(size_t(texts));
    m_units.reserve(size_t(room));
}

void CacheLines::TextList::append(QStringView text)
{
    const auto *units = reinterpret_cast<const char16_t *>(text.utf16());
    m_units.insert(m_units.end(), units, units + text.size());
    m_ends.push_back(qsizetype(m_units.size()));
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
