// fundtage-make-export FINDS OUTFILE [SEED] [--varied]
//
// Writes a synthetic export of FINDS found caches with the line layout of a real finds export: every element
// on a line of its own, with the cache's fields (D/T, type, container, country and state, hidden date, owner,
// archived, position) as an export has them, about 56 lines and 3,700 bytes per cache, CR LF line breaks,
// UTF-8 without byte-order mark. The same arguments give the same bytes on every machine: the generator draws
// from its own PRNG and formats numbers itself, so neither the standard library's distributions nor the
// locale can change the file. On stdout it prints what an analysis of the file must find, for the benchmark's
// own check.

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// splitmix64: tiny, fast and fully specified, unlike std::mt19937 combined with std::uniform_*_distribution,
// whose results differ between standard libraries.
class Random
{
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in [lo, hi]; the modulo bias is far below anything the benchmark could notice.
    std::int64_t range(std::int64_t lo, std::int64_t hi)
    {
        return lo + std::int64_t(next() % std::uint64_t(hi - lo + 1));
    }
    bool chance(int percent) { return range(0, 99) < percent; }
    template <typename T, std::size_t N> const T &pick(const std::array<T, N> &items)
    {
        return items[std::size_t(range(0, std::int64_t(N) - 1))];
    }

private:
    std::uint64_t m_state;
};

// The finds span the 15 years from 2010-01-01 on.
constexpr std::int64_t kFirstDay = 14610; // days from 1970-01-01 to 2010-01-01
constexpr std::int64_t kSpanDays = 5479;  // to 2024-12-31

struct Date
{
    int year, month, day;
};

// Howard Hinnant's civil_from_days: exact for the proleptic Gregorian calendar.
Date civilFromDays(std::int64_t z)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {int(std::int64_t(yoe) + era * 400 + (m <= 2)), int(m), int(d)};
}

class Out
{
public:
    Out &operator<<(std::string_view s)
    {
        m_buf.append(s);
        return *this;
    }
    Out &operator<<(std::int64_t v)
    {
        char tmp[24];
        const auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
        m_buf.append(tmp, std::size_t(r.ptr - tmp));
        return *this;
    }
    Out &operator<<(int v) { return *this << std::int64_t(v); }
    // Zero-padded to `width` digits.
    Out &pad(std::int64_t v, int width)
    {
        char tmp[24];
        const auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
        for (auto n = r.ptr - tmp; n < width; ++n)
            m_buf.push_back('0');
        m_buf.append(tmp, std::size_t(r.ptr - tmp));
        return *this;
    }
    // Millionths of a degree as a decimal with five places, the precision exports give.
    Out &coordinate(std::int64_t micro)
    {
        if (micro < 0) {
            m_buf.push_back('-');
            micro = -micro;
        }
        *this << micro / 1000000 << ".";
        return pad(micro % 1000000 / 10, 5);
    }
    Out &date(std::int64_t dayNumber)
    {
        const Date d = civilFromDays(dayNumber);
        pad(d.year, 4) << "-";
        pad(d.month, 2) << "-";
        return pad(d.day, 2);
    }
    Out &time(std::int64_t secondOfDay)
    {
        pad(secondOfDay / 3600, 2) << ":";
        pad(secondOfDay / 60 % 60, 2) << ":";
        return pad(secondOfDay % 60, 2);
    }
    Out &eol()
    {
        m_buf.append("\r\n");
        return *this;
    }

    std::string &buffer() { return m_buf; }

private:
    std::string m_buf;
};

// ---- Word material
// ------------------------------------------------------------------------------------------

constexpr std::array<std::string_view, 24> kNamePlaces{
    "Am Mühlbach", "Waldrand",      "Alte Brücke", "Hünengrab",  "Schloßblick", "Lindenallee",
    "Steinbruch",  "Kapellenweg",   "Fuchsbau",    "Wasserturm", "Römerstraße", "Grüner Weg",
    "Bahndamm",    "Försterhaus",   "Hexenküche",  "Kirchturm",  "Rübenacker",  "Quellgrund",
    "Bärenhöhle",  "Aussichtsturm", "Weiher",      "Mühlenrad",  "Feldkreuz",   "Jägerstand",
};
constexpr std::array<std::string_view, 12> kNameSuffixes{
    "", "", "", " #1", " #2", " #3", " - Teil 2", " reloaded", " (Nacht)", " - Rätsel", " Bonus", " mini",
};
constexpr std::array<std::string_view, 16> kOwners{
    "Rotfuchs",    "Team Dachs",   "Müllerin",       "Käpt'n Blaubär",   "geoHans",     "Die Hörnchen",
    "Waldläufer",  "OutdoorOma",   "Schatzsucher77", "Björn &amp; Jule", "Kletteraffe", "Nachteule",
    "Pilzsammler", "Zwergenkönig", "Tüftler",        "Spürnase",
};
constexpr std::array<std::string_view, 6> kContainers{"Micro", "Small", "Regular",
                                                      "Large", "Other", "Not chosen"};
constexpr std::array<std::string_view, 9> kStates{
    "Hessen",    "Bayern",  "Baden-Württemberg", "Nordrhein-Westfalen", "Niedersachsen",
    "Thüringen", "Sachsen", "Rheinland-Pfalz",   "Schleswig-Holstein",
};
// Finds abroad, about one in ten, with a region each; German finds take the states above.
struct Country
{
    std::string_view name;
    std::array<std::string_view, 3> states;
};
constexpr std::array<Country, 4> kAbroad{{
    {"Austria", {"Tirol", "Salzburg", "Kärnten"}},
    {"Switzerland", {"Bern", "Graubünden", "Zürich"}},
    {"Netherlands", {"Limburg", "Gelderland", "Zeeland"}},
    {"Denmark", {"Syddanmark", "Hovedstaden", "Midtjylland"}},
}};
constexpr std::array<std::string_view, 9> kDifficulties{"1", "1.5", "2", "2.5", "3", "3.5", "4", "4.5", "5"};
constexpr std::array<std::string_view, 10> kAttributes{
    "Dogs",
    "Bicycles",
    "Available at all times",
    "Recommended for kids",
    "Takes less than an hour",
    "Scenic view",
    "Parking available",
    "Stealth required",
    "Flashlight required",
    "Tree climbing",
};
constexpr std::array<std::string_view, 18> kSentences{
    "Der Weg führt an einem kleinen Bach entlang, über zwei Holzbrücken und an einer alten Mühle vorbei.",
    "Bitte achtet auf Muggel, besonders am Wochenende sind hier viele Spaziergänger mit Hunden unterwegs.",
    "Die Dose liegt in Bodennähe, ihr müsst weder klettern noch graben, und nichts muss zerstört werden.",
    "Im Frühjahr blüht hier der Bärlauch, dann riecht der ganze Hang nach Knoblauch und es ist herrlich "
    "grün.",
    "Früher stand an dieser Stelle ein Gasthaus, in dem die Fuhrleute auf dem Weg zum Markt einkehrten.",
    "Parken könnt ihr am Wanderparkplatz, von dort sind es etwa fünfhundert Meter auf einem breiten Weg.",
    "Der Cache ist auch mit Kindern gut zu schaffen, ein Kinderwagen kommt allerdings nicht ganz bis hin.",
    "Nehmt bitte einen eigenen Stift mit, der Stift im Logbuch ist schon mehrfach verschwunden.",
    "Nach starkem Regen ist der Pfad rutschig, festes Schuhwerk ist dann ausdrücklich zu empfehlen.",
    "Von der Bank am Waldrand habt ihr einen schönen Blick über das Tal bis hinüber zum Kirchturm.",
    "Die Koordinaten wurden mehrfach gemittelt, im dichten Wald kann das GPS trotzdem etwas springen.",
    "Viel Spaß beim Suchen und ein herzliches Dankeschön an alle, die den Cache pflegen und melden.",
    "Das Gelände gehört der Gemeinde, die Genehmigung für das Versteck liegt dem Reviewer vor.",
    "Wer mag, kann an der nahen Quelle noch eine Pause einlegen, das Wasser ist allerdings kein Trinkwasser.",
    "Zur Lösung des Rätsels braucht ihr die Jahreszahl auf dem Gedenkstein und die Zahl der Fenster.",
    "Im Winter ist der Zugang manchmal verschneit, dann lieber einen anderen Tag für die Suche wählen.",
    "Der Name erinnert an eine Sage aus dem Ort, die euch die älteren Bewohner gern erzählen.",
    "Bitte versteckt die Dose wieder genau so, wie ihr sie gefunden habt, und tarnt sie gut.",
};
constexpr std::array<std::string_view, 12> kLogSentences{
    "Schnell gefunden, danke für den Cache!",
    "TFTC - heute mit der ganzen Familie unterwegs gewesen.",
    "Nach kurzer Suche hatte ich die Dose in der Hand, das Logbuch war trocken.",
    "Schöne Runde, der Weg hierher hat sich gelohnt.",
    "Die Tarnung ist wirklich gut, ich habe lange gebraucht.",
    "Danke fürs Legen und Pflegen!",
    "Bei Nieselregen gefunden, in der Dose ist alles in Ordnung.",
    "Zusammen mit Freunden auf einer größeren Tour geloggt.",
    "Ein Muggel kam vorbei, ich habe kurz gewartet.",
    "Tolle Location, hier komme ich gern noch einmal her.",
    "Der Hinweis war Gold wert.",
    "Im Logbuch ist kaum noch Platz, ein neues wäre bald nötig.",
};
constexpr std::array<std::string_view, 8> kHints{
    "Unter dem Stein",   "Magnetisch",        "Am Zaunpfahl",    "Baumwurzel, Nordseite",
    "Hinter dem Schild", "In der Mauerritze", "Kein Hint nötig", "Auf Augenhöhe",
};

struct CacheKind
{
    std::string_view type;    // the cache's own type element
    std::string_view logType; // what a find of it is logged as
    int weight;
};
constexpr std::array<CacheKind, 10> kKinds{{
    {"Traditional Cache", "Found it", 52},
    {"Multi-cache", "Found it", 12},
    {"Unknown Cache", "Found it", 15},
    {"Earthcache", "Found it", 4},
    {"Letterbox Hybrid", "Found it", 2},
    {"Wherigo Cache", "Found it", 1},
    {"Virtual Cache", "Found it", 2},
    {"Event Cache", "Attended", 8},
    {"Cache In Trash Out Event", "Attended", 2},
    {"Webcam Cache", "Webcam Photo Taken", 2},
}};

const CacheKind &pickKind(Random &rng)
{
    std::int64_t r = rng.range(0, 99);
    for (const CacheKind &k : kKinds) {
        if (r < k.weight)
            return k;
        r -= k.weight;
    }
    return kKinds[0];
}

// ---- The finds: on which day, at what time
// ------------------------------------------------------------------

struct Find
{
    std::int64_t day;    // days from 1970-01-01
    std::int64_t second; // of the day, UTC
};

// Finds come in days: most days of 1 to 5, a few of dozens, one or two of hundreds. Fifteen years have only
// some 5,500 days, so in a large export the days of dozens take what the small days cannot hold.
std::vector<std::int64_t> dayLoads(std::int64_t finds, Random &rng)
{
    std::vector<std::int64_t> loads;
    std::int64_t left = finds;

    const int bigDays = finds >= 20000 ? 2 : 1;
    for (int b = 0; b < bigDays && left > 0; ++b) {
        const std::int64_t n =
            std::min<std::int64_t>({rng.range(150, 700), std::max<std::int64_t>(finds / 8, 1), left});
        loads.push_back(n);
        left -= n;
    }

    constexpr std::array<int, 5> kSmallWeights{40, 25, 15, 12, 8}; // 1..5 finds, mean about 2.2
    const std::int64_t smallBudget = std::min<std::int64_t>(left * 9 / 10, 6000);
    std::int64_t small = 0;
    while (small < smallBudget) {
        std::int64_t r = rng.range(0, 99), n = 1;
        for (int w : kSmallWeights) {
            if (r < w)
                break;
            r -= w;
            ++n;
        }
        n = std::min(n, left);
        loads.push_back(n);
        small += n;
        left -= n;
    }

    const std::int64_t freeDays = std::max<std::int64_t>(kSpanDays - std::int64_t(loads.size()) - 100, 1);
    const std::int64_t mean = std::max<std::int64_t>(36, left * 10 / 9 / freeDays + 1);
    while (left > 0) {
        std::int64_t n = std::min(rng.range(mean / 3, mean * 5 / 3), left);
        loads.push_back(n);
        left -= n;
    }
    return loads;
}

std::vector<Find> makeFinds(std::int64_t finds, Random &rng, std::int64_t &days)
{
    const std::vector<std::int64_t> loads = dayLoads(finds, rng);
    if (std::int64_t(loads.size()) > kSpanDays) {
        std::fprintf(stderr, "fundtage-make-export: zu viele Funde für %lld Tage\n", (long long)kSpanDays);
        std::exit(2);
    }
    days = std::int64_t(loads.size());

    // Distinct days: the first draws of a shuffle of the whole span.
    std::vector<std::int64_t> span(static_cast<std::size_t>(kSpanDays));
    for (std::int64_t d = 0; d < kSpanDays; ++d)
        span[std::size_t(d)] = kFirstDay + d;
    for (std::size_t i = 0; i < loads.size(); ++i)
        std::swap(span[i], span[std::size_t(rng.range(std::int64_t(i), kSpanDays - 1))]);

    std::vector<Find> out;
    out.reserve(std::size_t(finds));
    for (std::size_t i = 0; i < loads.size(); ++i) {
        // A long day starts early and runs the finds one after another; a short one lies anywhere in
        // daylight.
        std::int64_t second = loads[i] > 5 ? rng.range(5 * 3600, 8 * 3600) : rng.range(8 * 3600, 19 * 3600);
        const std::int64_t step =
            loads[i] > 5 ? std::max<std::int64_t>(1, (23 * 3600 - second) / loads[i]) : 0;
        for (std::int64_t k = 0; k < loads[i]; ++k) {
            out.push_back({span[i], second});
            second = std::min<std::int64_t>(second + (step ? rng.range(1, step) : 0), 86399);
        }
    }
    // Exports list caches by code, which has nothing to do with the day of the find.
    for (std::size_t i = out.size(); i > 1; --i)
        std::swap(out[i - 1], out[std::size_t(rng.range(0, std::int64_t(i) - 1))]);
    return out;
}

// ---- Writing
// ------------------------------------------------------------------------------------------------

constexpr std::string_view kFinderId = "4711";
constexpr std::string_view kFinderName = "Jörg Müller";

std::string cacheCode(std::int64_t id)
{
    static constexpr char kDigits[] = "0123456789ABCDEFGHJKMNPQRTVWXYZ"; // the 31 letters codes use
    char code[16];
    char *p = code + sizeof code;
    for (std::int64_t v = id; v > 0 && p > code + 2; v /= 31)
        *--p = kDigits[v % 31];
    *--p = 'C';
    *--p = 'G';
    return std::string(p, code + sizeof code);
}

void writeHeader(Out &out)
{
    out << R"(<?xml version="1.0" encoding="utf-8"?>)";
    out.eol()
        << R"(<gpx xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema" version="1.0" creator="Groundspeak Pocket Query" xsi:schemaLocation="http://www.topografix.com/GPX/1/0 http://www.topografix.com/GPX/1/0/gpx.xsd http://www.groundspeak.com/cache/1/0/1 http://www.groundspeak.com/cache/1/0/1/cache.xsd" xmlns="http://www.topografix.com/GPX/1/0">)";
    out.eol() << "  <name>Meine Funde – Bärbel &amp; Jörg</name>";
    out.eol() << "  <desc>Geocache file generated by Groundspeak</desc>";
    out.eol() << "  <author>Groundspeak</author>";
    out.eol() << "  <email>contact@groundspeak.com</email>";
    out.eol() << "  <url>https://www.geocaching.com</url>";
    out.eol() << "  <urlname>Geocaching - High Tech Treasure Hunting</urlname>";
    out.eol() << "  <time>2025-01-05T09:12:44.4870000Z</time>";
    out.eol() << "  <keywords>cache, geocache, groundspeak</keywords>";
    out.eol() << R"(  <bounds minlat="47.3" minlon="5.9" maxlat="55" maxlon="15" />)";
    out.eol();
}

// Element text over several lines; `breakPercent` of them are the paragraph breaks an HTML description has.
void writeTextLines(Out &out, Random &rng, const auto &sentences, int lines, int breakPercent)
{
    for (int l = 0; l < lines; ++l) {
        if (l > 0)
            out.eol();
        if (l > 0 && l + 1 < lines && rng.chance(breakPercent))
            out << "&lt;br /&gt;";
        else
            out << rng.pick(sentences);
    }
}

void writeLog(Out &out, Random &rng, std::int64_t logId, std::int64_t day, std::int64_t second,
              std::string_view type)
{
    out << R"(        <groundspeak:log id=")" << logId << R"(">)";
    out.eol() << "          <groundspeak:date>";
    out.date(day) << "T";
    out.time(second) << "Z</groundspeak:date>";
    out.eol() << "          <groundspeak:type>" << type << "</groundspeak:type>";
    out.eol() << R"(          <groundspeak:finder id=")" << kFinderId << R"(">)" << kFinderName
              << "</groundspeak:finder>";
    out.eol() << R"(          <groundspeak:text encoded="False">)";
    writeTextLines(out, rng, kLogSentences, int(rng.range(1, 5)), 0);
    out << "</groundspeak:text>";
    out.eol() << "        </groundspeak:log>";
    out.eol();
}

// The caches of a varied export differ in every field, as those of a real one do: names and owners of any
// length, nearly every one another, types, containers and countries beyond the common ones, ratings and dates
// that do not read, fields missing or in another order, descriptions and attribute lists of any length. Each
// cache's variation is drawn from a generator of its own, so that the finds, their days and their logs are
// those of the plain export with the same arguments.
class Variation
{
public:
    Variation(bool on, std::int64_t cacheId) : m_on(on), m_rng(std::uint64_t(cacheId) * 0xD1B54A32D192ED03ULL)
    {
    }

    bool on() const { return m_on; }
    // Whether a field is left out: never in a plain export.
    bool drops(int percent) { return m_on && m_rng.chance(percent); }
    Random &rng() { return m_rng; }
    // A text of `words` pieces drawn from `stock`, with the bytes an export escapes now and then.
    std::string words(const auto &stock, int fewest, int most)
    {
        std::string text;
        for (std::int64_t n = m_rng.range(fewest, most), k = 0; k < n; ++k) {
            if (k > 0)
                text += m_rng.chance(10) ? " &amp; " : " ";
            text += m_rng.pick(stock);
        }
        return text;
    }

private:
    bool m_on;
    Random m_rng;
};

constexpr std::array<std::string_view, 8> kRareTypes{
    "Mega-Event Cache",
    "Giga-Event Cache",
    "Lab Cache",
    "GPS Adventures Exhibit",
    "Project APE Cache",
    "Locationless (Reverse) Cache",
    "Community Celebration Event",
    "Geocaching HQ",
};
constexpr std::array<std::string_view, 4> kRareContainers{"Virtual", "Unknown", "Nano", "Extra groß"};
constexpr std::array<std::string_view, 12> kFarCountries{
    "France",        "Belgium",     "Luxembourg", "Czechia", "Poland",         "Italy",
    "United States", "New Zealand", "Japan",      "Brazil",  "United Kingdom", "Bosnia and Herzegovina",
};
constexpr std::array<std::string_view, 10> kFarStates{
    "Île-de-France", "Wallonie",   "Praha",    "Małopolskie",    "Toscana",
    "California",    "Canterbury", "Hokkaidō", "Rio de Janeiro", "Northern Ireland",
};
// Ratings and dates as they stand in exports that the figures cannot read.
constexpr std::array<std::string_view, 6> kOddRatings{"1.0", "0", "5.5", "", "2,5", "drei"};
constexpr std::array<std::string_view, 4> kOddTimes{"", "unbekannt", "2011-02-30T00:00:00", "1999-13-01"};

void writeCache(Out &out, Random &rng, std::int64_t index, const Find &find, std::int64_t &logId, bool varied)
{
    const CacheKind &kind = pickKind(rng);
    const std::int64_t cacheId = 1000 + index * 7 + rng.range(0, 6);
    Variation vary(varied, cacheId);
    std::string code = cacheCode(cacheId);
    const std::string_view place = rng.pick(kNamePlaces);
    const std::string_view suffix = rng.pick(kNameSuffixes);
    std::string owner(rng.pick(kOwners));
    std::string_view difficulty = rng.pick(kDifficulties), terrain = rng.pick(kDifficulties);
    // Hidden some time before it was found, but not before 2001.
    const std::int64_t placed = std::max<std::int64_t>(find.day - rng.range(0, 2500), 11323);
    const std::int64_t lat = rng.range(47300000, 54900000), lon = rng.range(5900000, 14900000);
    // Drawn from a generator of the cache's own, so that the finds and their days stay those of the main one.
    Random own(std::uint64_t(cacheId) * 0x9E3779B97F4A7C15ULL);
    const bool archived = own.chance(8);
    const Country *abroad = own.chance(10) ? &own.pick(kAbroad) : nullptr;
    const std::string_view ownState = abroad ? own.pick(abroad->states) : std::string_view();

    std::string name = std::string(place) + std::string(suffix);
    std::string_view type = kind.type;
    if (vary.on()) {
        Random &v = vary.rng();
        if (v.chance(5))
            code = "OC" + std::to_string(v.range(1, 99999999));
        name = vary.words(kNamePlaces, 1, 9) + std::string(v.pick(kNameSuffixes));
        // Owners of one to a dozen pieces and a number: nearly every cache has an owner of its own.
        owner = vary.words(kOwners, 1, 12) + " " + std::to_string(v.range(1, 5000));
        if (v.chance(5))
            type = v.pick(kRareTypes);
        if (v.chance(3))
            difficulty = v.pick(kOddRatings);
        if (v.chance(3))
            terrain = v.pick(kOddRatings);
    }

    out << R"(  <wpt lat=")";
    out.coordinate(lat);
    if (!vary.drops(2)) {
        out << R"(" lon=")";
        out.coordinate(lon);
    }
    out << R"(">)";
    if (!vary.drops(3)) {
        out.eol() << "    <time>";
        if (vary.on() && vary.rng().chance(3))
            out << vary.rng().pick(kOddTimes);
        else
            out.date(placed) << "T00:00:00";
        out << "</time>";
    }
    if (!vary.drops(2))
        out.eol() << "    <name>" << code << "</name>";
    out.eol() << "    <desc>" << name << " by " << owner << ", " << type << " (" << difficulty << "/"
              << terrain << ")</desc>";
    out.eol() << "    <url>https://www.geocaching.com/seek/cache_details.aspx?wp=" << code << "</url>";
    out.eol() << "    <urlname>" << name << "</urlname>";
    out.eol() << "    <sym>Geocache Found</sym>";
    out.eol() << "    <type>Geocache|" << type << "</type>";
    out.eol() << R"(    <groundspeak:cache id=")" << cacheId << R"(" available=")"
              << (archived ? "False" : "True") << R"(" archived=")" << (archived ? "True" : "False")
              << R"(" xmlns:groundspeak="http://www.groundspeak.com/cache/1/0/1">)";
    if (!vary.drops(2))
        out.eol() << "      <groundspeak:name>" << name << "</groundspeak:name>";
    out.eol() << "      <groundspeak:placed_by>" << owner << "</groundspeak:placed_by>";
    if (!vary.drops(3))
        out.eol() << R"(      <groundspeak:owner id=")" << 20000 + std::int64_t(owner.size()) * 37 << R"(">)"
                  << owner << "</groundspeak:owner>";
    if (!vary.drops(3))
        out.eol() << "      <groundspeak:type>" << type << "</groundspeak:type>";
    const std::string_view container = rng.pick(kContainers);
    if (!vary.drops(3))
        out.eol() << "      <groundspeak:container>"
                  << (vary.on() && vary.rng().chance(5) ? vary.rng().pick(kRareContainers) : container)
                  << "</groundspeak:container>";
    out.eol() << "      <groundspeak:attributes>";
    const int attributes = vary.on() ? int(vary.rng().range(0, 12)) : 4;
    for (int a = 0; a < attributes; ++a) {
        Random &from = a < 4 ? rng : vary.rng();
        const std::int64_t attr = from.range(0, std::int64_t(kAttributes.size()) - 1);
        out.eol() << R"(        <groundspeak:attribute id=")" << attr + 1 << R"(" inc=")"
                  << (from.chance(80) ? 1 : 0) << R"(">)" << kAttributes[std::size_t(attr)]
                  << "</groundspeak:attribute>";
    }
    // The plain export's draws for the attributes it writes and the varied one leaves out.
    for (int a = attributes; a < 4; ++a) {
        rng.range(0, std::int64_t(kAttributes.size()) - 1);
        rng.chance(80);
    }
    out.eol() << "      </groundspeak:attributes>";
    std::string country(abroad ? abroad->name : "Germany");
    const std::string_view germanState = rng.pick(kStates);
    std::string state(abroad ? ownState : germanState);
    if (vary.on() && vary.rng().chance(10)) {
        country = vary.rng().pick(kFarCountries);
        state = vary.rng().chance(10) ? std::string() : std::string(vary.rng().pick(kFarStates));
    }
    const auto ratings = [&] {
        if (!vary.drops(2))
            out.eol() << "      <groundspeak:difficulty>" << difficulty << "</groundspeak:difficulty>";
        if (!vary.drops(2))
            out.eol() << "      <groundspeak:terrain>" << terrain << "</groundspeak:terrain>";
    };
    // Some writers put the ratings after the place.
    const bool ratingsLast = vary.on() && vary.rng().chance(15);
    if (!ratingsLast)
        ratings();
    if (!vary.drops(3))
        out.eol() << "      <groundspeak:country>" << country << "</groundspeak:country>";
    if (!vary.drops(4))
        out.eol() << "      <groundspeak:state>" << state << "</groundspeak:state>";
    if (ratingsLast)
        ratings();
    out.eol() << R"(      <groundspeak:short_description html="False">)";
    writeTextLines(out, rng, kSentences, 2, 0);
    if (vary.on())
        writeTextLines(out, vary.rng(), kSentences, int(vary.rng().range(0, 2)), 0);
    out << "</groundspeak:short_description>";
    out.eol() << R"(      <groundspeak:long_description html="True">&lt;p&gt;)";
    writeTextLines(out, rng, kSentences, int(rng.range(13, 17)), 30);
    if (vary.on()) {
        out.eol();
        writeTextLines(out, vary.rng(), kSentences, int(vary.rng().range(1, 12)), 30);
    }
    out << "&lt;/p&gt;</groundspeak:long_description>";
    out.eol() << "      <groundspeak:encoded_hints>" << rng.pick(kHints) << "</groundspeak:encoded_hints>";
    out.eol() << "      <groundspeak:logs>";
    out.eol();

    // Logs newest first: a note written after the find comes before it, an earlier visit after it.
    const int extra = rng.range(0, 99) < 12 ? int(rng.range(1, 4)) : 0;
    const bool events = kind.logType == "Attended";
    if (extra == 1)
        writeLog(out, rng, logId + 1, find.day + rng.range(0, 30),
                 std::min<std::int64_t>(find.second + 600, 86399), "Write note");
    writeLog(out, rng, logId, find.day, find.second, kind.logType);
    if (extra == 2)
        writeLog(out, rng, logId + 2, find.day - rng.range(1, 400), find.second,
                 events ? "Will Attend" : "Didn't find it");
    if (extra == 3)
        writeLog(out, rng, logId + 3, find.day - rng.range(1, 400), find.second,
                 events ? "Will Attend" : "Needs Maintenance");
    if (extra == 4)
        writeLog(out, rng, logId + 4, find.day, std::max<std::int64_t>(find.second - 900, 0), "Write note");
    logId += 5;

    out << "      </groundspeak:logs>";
    out.eol() << "      <groundspeak:travelbugs />";
    out.eol() << "    </groundspeak:cache>";
    out.eol() << "  </wpt>";
    out.eol();
}

bool parseCount(const char *text, std::int64_t max, std::int64_t &value)
{
    const char *end = text + std::strlen(text);
    const auto r = std::from_chars(text, end, value);
    return r.ec == std::errc() && r.ptr == end && value >= 0 && value <= max;
}

} // namespace

int main(int argc, char *argv[])
{
    std::int64_t finds = 0, seed = 1;
    // --varied, the last argument: caches that vary in every field (Variation).
    const bool varied = argc > 3 && std::strcmp(argv[argc - 1], "--varied") == 0;
    const int args = varied ? argc - 1 : argc;
    if (args < 3 || args > 4 || !parseCount(argv[1], 1000000, finds) ||
        (args == 4 && !parseCount(argv[3], INT64_MAX, seed))) {
        std::fputs(
            "Aufruf: fundtage-make-export FUNDE AUSGABEDATEI [SAAT] [--varied]\n"
            "Schreibt einen synthetischen GPX-Export mit FUNDE (0 bis 1000000) gefundenen Caches;\n"
            "mit --varied unterscheiden sich die Caches in jedem Feld (Längen, Namen, Typen, fehlende\n"
            "Felder).\n",
            stderr);
        return 2;
    }

    std::FILE *file = std::fopen(argv[2], "wb");
    if (!file) {
        std::fprintf(stderr, "fundtage-make-export: %s: %s\n", argv[2], std::strerror(errno));
        return 1;
    }

    Random rng(std::uint64_t(seed) * 0x2545F4914F6CDD1DULL + std::uint64_t(finds));
    std::int64_t days = 0;
    const std::vector<Find> all = makeFinds(finds, rng, days);

    Out out;
    std::uint64_t bytes = 0, lines = 0;
    auto flush = [&] {
        std::string &b = out.buffer();
        if (std::fwrite(b.data(), 1, b.size(), file) != b.size()) {
            std::fprintf(stderr, "fundtage-make-export: %s: %s\n", argv[2], std::strerror(errno));
            std::exit(1);
        }
        bytes += b.size();
        lines += std::uint64_t(std::count(b.begin(), b.end(), '\n'));
        b.clear();
    };

    writeHeader(out);
    std::int64_t logId = 100000000 + rng.range(0, 999999);
    for (std::size_t i = 0; i < all.size(); ++i) {
        writeCache(out, rng, std::int64_t(i), all[i], logId, varied);
        if (out.buffer().size() > (1 << 20))
            flush();
    }
    out << "</gpx>";
    out.eol();
    flush();
    if (std::fclose(file) != 0) {
        std::fprintf(stderr, "fundtage-make-export: %s: %s\n", argv[2], std::strerror(errno));
        return 1;
    }

    // What the analysis of this file must show.
    std::printf("finds=%lld days=%lld lines=%llu bytes=%llu\n", (long long)finds, (long long)days,
                (unsigned long long)lines, (unsigned long long)bytes);
    return 0;
}
