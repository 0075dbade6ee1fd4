/*
 * Turns a run's figures into progress on a fixed set of challenges. Each row of one table pairs a
 * function that builds the cells with their counts and, where a single cache can fill a cell, a
 * function that finds its index. That index addresses the vector the first function built, so the
 * two must agree on the cells' order. progressOf() then reduces the cells to rounds, done and
 * missing alike for each row. Cell functions that read s.caches do not test it: the needsCaches
 * flag, checked before progressOf() is called, does that for them.
 */
#include "Challenges.h"

#include "CacheStatistics.h"
#include "Statistics.h"

#include <QChar> // for QChar
#include <QDate> // for QDate

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// The types of the type challenge, as the export writes them.
constexpr std::array<const char16_t *, 13> kTypes = {u"Traditional Cache",
                                                     u"Multi-cache",
                                                     u"Unknown Cache",
                                                     u"Letterbox Hybrid",
                                                     u"Wherigo Cache",
                                                     u"Earthcache",
                                                     u"Virtual Cache",
                                                     u"Webcam Cache",
                                                     u"Event Cache",
                                                     u"Mega-Event Cache",
                                                     u"Giga-Event Cache",
                                                     u"Cache In Trash Out Event",
                                                     u"Community Celebration Event"};

// Geocaching began in 2000: the year challenge counts from there.
constexpr int kFirstHiddenYear = 2000;

// Writes exactly two characters, so n must lie in 0 to 99: 7 gives "07".
QString twoDigits(int n)
{
    return QString(QChar(u'0' + n / 10)) + QChar(u'0' + n % 10);
}

QString yearText(int year)
{
    return QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
}

// Difficulty is the outer loop, so the cells lie row by row; fizzyCell() computes its index from
// this order.
std::vector<ChallengeCell> fizzyCells(const FindStatistics &s)
{
    std::vector<ChallengeCell> cells;
    for (int d = 0; d < CacheStatistics::kRatings; ++d) {
        for (int t = 0; t < CacheStatistics::kRatings; ++t)
            cells.push_back(
                {ratingText(d) + u'/' + ratingText(t), s.caches->difficultyTerrain[size_t(d)][size_t(t)]});
    }
    return cells;
}

qsizetype fizzyCell(const ChallengeCache &c, const std::vector<ChallengeCell> &)
{
    // Difficulty 1.5 and terrain 3 are the indices 1 and 4, so the cell is 1 * 9 + 4 = 13,
    // "1.5/3". One unknown rating is enough for -1.
    return c.difficulty >= 0 && c.terrain >= 0 ? c.difficulty * CacheStatistics::kRatings + c.terrain : -1;
}

// Reads the find dates alone, so it works without the caches' figures. 02-29 is one of the 366
// cells, so a full round needs a find on a leap day.
std::vector<ChallengeCell> calendarCells(const FindStatistics &s)
{
    std::vector<ChallengeCell> cells;
    // A leap year has every month-day.
    for (QDate d(2000, 1, 1); d.year() == 2000; d = d.addDays(1))
        cells.push_back({twoDigits(d.month()) + u'-' + twoDigits(d.day()),
                         s.perCalendarDay[size_t(d.month() - 1)][size_t(d.day() - 1)]});
    return cells;
}

// The month of a Julian day as year * 12 + month - 1; -1 for the unknown day 0.
int monthOf(qint32 julianDay)
{
    if (julianDay == 0)
        return -1;
    int year = 0, month = 0;
    QDate::fromJulianDay(julianDay).getDate(&year, &month, nullptr);
    // With the month from 0 to 11, / 12 gives back the year and % 12 the month: May 2000 is 24004,
    // that is 2000 and 4.
    return year * 12 + month - 1;
}

std::vector<ChallengeCell> jasmerCells(const FindStatistics &s)
{
    std::vector<ChallengeCell> cells;
    const std::vector<qint64> &months = s.caches->hiddenMonths;
    for (size_t i = 0; i < months.size(); ++i) {
        const int month = CacheStatistics::kFirstHiddenMonth + int(i);
        cells.push_back({yearText(month / 12) + u'-' + twoDigits(month % 12 + 1), months[i]});
    }
    return cells;
}

qsizetype jasmerCell(const ChallengeCache &c, const std::vector<ChallengeCell> &cells)
{
    // August 2001 is 24019, less 24004 is cell 15, "2001-08". The unknown month -1 turns out
    // negative here and fails the range test below.
    const qsizetype at = monthOf(c.hidden) - CacheStatistics::kFirstHiddenMonth;
    return at >= 0 && at < qsizetype(cells.size()) ? at : -1;
}

std::vector<ChallengeCell> hiddenYearCells(const FindStatistics &s)
{
    std::vector<ChallengeCell> cells;
    if (!s.lastFind.isValid())
        return cells;
    // Every year gets its cell before anything is counted, so a year without finds stays in the
    // list with 0 and shows as missing.
    for (int year = kFirstHiddenYear; year <= s.lastFind.year(); ++year)
        cells.push_back({yearText(year), 0});
    const std::vector<qint64> &months = s.caches->hiddenMonths;
    for (size_t i = 0; i < months.size(); ++i) {
        // The months start in May, so the first eight belong to cell 0: i = 7 is December 2000, i
        // = 8 is 24012 / 12 = 2001, cell 1. Months after the last find's year are dropped.
        const auto at = size_t((CacheStatistics::kFirstHiddenMonth + int(i)) / 12 - kFirstHiddenYear);
        if (at < cells.size())
            cells[at].count += months[i];
    }
    return cells;
}

qsizetype hiddenYearCell(const ChallengeCache &c, const std::vector<ChallengeCell> &cells)
{
    // Before May 2000 a hidden date is not counted, as in the hidden months.
    const int month = monthOf(c.hidden);
    const qsizetype at = month / 12 - kFirstHiddenYear;
    // The test is on the month, not on the cell: January 2000 would land in cell 0, though the
    // counts leave it out. It also turns away the unknown month and keeps the index from being
    // negative.
    return month >= CacheStatistics::kFirstHiddenMonth && at < qsizetype(cells.size()) ? at : -1;
}

// A type without finds counts 0 and so stays missing; types outside kTypes enter no cell.
std::vector<ChallengeCell> typeCells(const FindStatistics &s)
{
    std::vector<ChallengeCell> cells;
    for (const char16_t *type : kTypes) {
        const QString text = QString::fromUtf16(type);
        cells.push_back({text, s.caches->cacheTypes.findsOf(text)});
    }
    return cells;
}

qsizetype typeCell(const ChallengeCache &c, const std::vector<ChallengeCell> &cells)
{
    if (c.type.isEmpty())
        return -1;
    const auto at = std::find_if(cells.begin(), cells.end(),
                                 [&](const ChallengeCell &cell) { return cell.key == c.type; });
    return at == cells.end() ? -1 : at - cells.begin();
}

std::vector<ChallengeCell> alphabetCells(const FindStatistics &s)
{
    std::vector<ChallengeCell> cells;
    for (int letter = 0; letter < 26; ++letter)
        cells.push_back({QString(QChar(u'A' + letter)), s.caches->nameInitials[size_t(letter)]});
    return cells;
}

qsizetype alphabetCell(const ChallengeCache &c, const std::vector<ChallengeCell> &)
{
    // The cells run from A to Z, so the letter's number is the cell's index, and -1 means none in
    // both.
    return nameInitial(c.name);
}

// The order here is the order of the results. A row without a cellOf function holds nullptr, so
// callers must test it before the call.
constexpr std::array<Challenge, 6> kChallenges = {{
    {"fizzy", u"Fizzy: Schwierigkeit und Gelände", fizzyCells, fizzyCell, true},
    {"calendar", u"Kalender: jeder Tag des Jahres", calendarCells, nullptr, false},
    {"jasmer", u"Jasmer: jeder Versteckmonat", jasmerCells, jasmerCell, true},
    {"hiddenYears", u"Versteckjahre", hiddenYearCells, hiddenYearCell, true},
    {"types", u"Cachetypen", typeCells, typeCell, true},
    {"alphabet", u"Alphabet: Anfangsbuchstaben der Cachenamen", alphabetCells, alphabetCell, true},
}};

} // namespace

std::span<const Challenge> challengeTable()
{
    return kChallenges;
}

namespace {

// Counts of 3, 1 and 2 give one round, two cells done and index 1 missing. As rounds is the least
// count, at least one cell is missing whenever there are cells. The result keeps a pointer to the
// challenge, which must outlive it, as the table's rows do.
ChallengeProgress progressOf(const Challenge &challenge, const FindStatistics &stats)
{
    ChallengeProgress p;
    p.challenge = &challenge;
    p.cells = challenge.cells(stats);
    if (!p.cells.empty())
        p.rounds = std::min_element(p.cells.begin(), p.cells.end(), [](const auto &a, const auto &b) {
                       return a.count < b.count;
                   })->count;
    for (size_t i = 0; i < p.cells.size(); ++i) {
        if (p.cells[i].count > p.rounds)
            ++p.done;
        else
            p.missing.push_back(qsizetype(i));
    }
    return p;
}

} // namespace

std::vector<ChallengeProgress> computeChallenges(const FindStatistics &stats)
{
    std::vector<ChallengeProgress> out;
    for (const Challenge &challenge : kChallenges) {
        if (!challenge.needsCaches || stats.caches)
            out.push_back(progressOf(challenge, stats));
    }
    return out;
}

// An unknown id and a challenge whose caches' figures are absent both give nullopt.
std::optional<ChallengeProgress> computeChallenge(const FindStatistics &stats, const char *id)
{
    for (const Challenge &challenge : kChallenges) {
        if (std::strcmp(challenge.id, id) == 0 && (!challenge.needsCaches || stats.caches))
            return progressOf(challenge, stats);
    }
    return std::nullopt;
}

int nameInitial(QStringView name)
{
    qsizetype i = 0;
    while (i < name.size() && name[i].isSpace())
        ++i;
    if (i == name.size())
        return -1;
    QChar c = name[i];
    // A letter with a diacritic decomposes into its base letter and the marks; the letters with a stroke
    // do not, though a reader takes them as their base letter all the same.
    while (c.decompositionTag() == QChar::Canonical)
        c = c.decomposition().front();
    // Looked up after the decomposition, since a stroked letter may carry a mark as well: Ǿ first
    // becomes Ø, then O.
    static constexpr std::array<std::pair<char16_t, char16_t>, 6> kStroked = {
        {{u'Ø', u'O'}, {u'ø', u'o'}, {u'Ł', u'L'}, {u'ł', u'l'}, {u'Đ', u'D'}, {u'đ', u'd'}}};
    for (const auto &[stroked, base] : kStroked) {
        if (c == stroked)
            c = base;
    }
    const char16_t u = c.toUpper().unicode();
    return u >= u'A' && u <= u'Z' ? int(u - u'A') : -1;
}

// Skips only spaces and tabs itself; another blank, a non-ASCII byte or "&" is left to
// nameInitial() on the decoded name.
int nameInitialOfBytes(QByteArrayView name)
{
    qsizetype i = 0;
    while (i < name.size() && (name[i] == ' ' || name[i] == '\t'))
        ++i;
    if (i == name.size())
        return -1;
    // Unsigned, as a plain char may be negative and would then never reach 0x80.
    const auto c = quint8(name[i]);
    if (c >= 0x80 || c == '&' || QChar(char16_t(c)).isSpace())
        return kDecodeName;
    // Clearing bit 0x20 maps a to z onto A to Z: 0x61 becomes 0x41. No other ASCII character lands
    // in that range.
    const char upper = char(c & ~0x20);
    return upper >= 'A' && upper <= 'Z' ? upper - 'A' : -1;
}
