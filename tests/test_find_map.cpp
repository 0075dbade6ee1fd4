/*
 * Checks the tables of country and state names, the regional maps of findMaps and the world map of
 * worldMap. The regional map tests take the same steps: findsAt turns coordinates into finds,
 * mapsOf has the HTML written from them, and readMaps reads it back as XML into sizes, labels, dot
 * positions and the text around the maps. The expectations are thus mostly on geometry and
 * wording, with a few direct searches in the HTML.
 */
#include "TestSupport.h"
#include "analysis/CacheStatistics.h"
#include "report/Countries.h"
#include "report/FindMap.h"

#include <QRegularExpression> // for QRegularExpression
#include <QXmlStreamReader>   // for QXmlStreamReader

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Country and state names as the export writes them, to their codes and the page's German names.
struct CountryCase
{
    const char *name;
    QString country;
    QString state; // empty for a country row
    QString code;
    QString german;
};
FUNDTAGE_PRINT_CASE_BY_NAME(CountryCase)

class CountryNames : public ::testing::TestWithParam<CountryCase>
{
};

// A row with a state goes through countryCode first, as stateCode takes the country's code:
// Austria with Bayern looks for Bayern under Austria's code and finds nothing. An expected code of
// {} is a null QString, which compares equal to an empty one.
TEST_P(CountryNames, MatchCodeAndGermanName)
{
    const CountryCase &c = GetParam();
    if (c.state.isEmpty()) {
        EXPECT_EQ(countryCode(c.country), c.code);
        EXPECT_EQ(countryInGerman(c.country), c.german);
    } else {
        EXPECT_EQ(stateCode(countryCode(c.country), c.state), c.code);
        EXPECT_EQ(stateInGerman(c.country, c.state), c.german);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CountryNames,
    ::testing::Values(
        CountryCase{"ShortName", u"Germany"_qs, {}, u"DE"_qs, u"Deutschland"_qs},
        CountryCase{
            "CaseAndBlanksIgnored", u"  united   KINGDOM "_qs, {}, u"GB"_qs, u"Vereinigtes Königreich"_qs},
        CountryCase{"CommonName", u"South Korea"_qs, {}, u"KR"_qs, u"Südkorea"_qs},
        CountryCase{"OfficialName", u"Czech Republic"_qs, {}, u"CZ"_qs, u"Tschechien"_qs},
        CountryCase{"ShortFormOfInvertedName",
                    u"Micronesia"_qs,
                    {},
                    u"FM"_qs,
                    u"Mikronesien, Föderierte Staaten von"_qs},
        CountryCase{"AccentsIgnored", u"Reunion"_qs, {}, u"RE"_qs, u"Réunion"_qs},
        CountryCase{"ExportSpellingRussia", u"Russia"_qs, {}, u"RU"_qs, u"Russische Föderation"_qs},
        CountryCase{"ExportSpellingTurkey", u"Turkey"_qs, {}, u"TR"_qs, u"Türkei"_qs},
        CountryCase{"AmbiguousShortFormNamesNone", u"Korea"_qs, {}, {}, u"Korea"_qs},
        CountryCase{"UnknownStaysAsWritten", u"Atlantis & <Co>"_qs, {}, {}, u"Atlantis & <Co>"_qs},
        CountryCase{"GermanState", u"Germany"_qs, u"Nordrhein-Westfalen"_qs, u"DE-NW"_qs,
                    u"Nordrhein-Westfalen"_qs},
        CountryCase{"StateTranslated", u"Switzerland"_qs, u"Ticino"_qs, u"CH-TI"_qs, u"Tessin"_qs},
        CountryCase{"StateOfUnitedStates", u"United States"_qs, u"California"_qs, u"US-CA"_qs,
                    u"Kalifornien"_qs},
        CountryCase{"StateOfAnotherCountryNotTaken", u"Austria"_qs, u"Bayern"_qs, {}, u"Bayern"_qs},
        CountryCase{"StateOfUnknownCountryStays", u"Atlantis"_qs, u"Tirol"_qs, {}, u"Tirol"_qs}),
    [](const auto &info) { return std::string(info.param.name); });

// The numbers are ISO 3166 numeric codes; 0 belongs to no country and must give an empty text.
TEST(CountryNames, NumericCodesOfTheMap)
{
    EXPECT_EQ(countryOfNumeric(276), u"DE"_qs);
    EXPECT_EQ(countryOfNumeric(242), u"FJ"_qs);
    EXPECT_EQ(countryOfNumeric(0), QString());
}

// The maps of a page's section, read as XML.
struct Map
{
    // The height starts as that of the viewBox and ends as that of the sea, which readMaps meets
    // later; a map with no sea rectangle keeps the first.
    double width = 0, height = 0;
    QString label;
    std::vector<std::array<double, 2>> dots; // the finds' dots and density cells' centres
    int cells = 0;
    int paths = 0;
};

struct Maps
{
    QString error;
    std::vector<Map> maps;
    QString text; // every text outside the maps
};

// The HTML can be several elements side by side, so it is wrapped in a div: XML allows one root
// only. Circles and classed rectangles go to the latest svg's entry through back(), which needs an
// svg to have opened before them. A syntax error ends the loop too and leaves the maps read so
// far, so error tells whether the result is whole.
Maps readMaps(const QString &html)
{
    Maps out;
    QXmlStreamReader xml(u"<div>"_qs + html + u"</div>"_qs);
    int inSvg = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto a = xml.attributes();
            if (xml.name() == u"svg") {
                ++inSvg;
                // A viewBox is four numbers, min-x, min-y, width and height, so the size stands at
                // 2 and 3; a missing one reads as 0.
                const QStringList box = a.value(u"viewBox"_qs).toString().split(u' ');
                Map m;
                m.width = box.value(2).toDouble();
                m.height = box.value(3).toDouble();
                m.label = a.value(u"aria-label"_qs).toString();
                EXPECT_EQ(a.value(u"role"_qs), u"img"_qs);
                out.maps.push_back(m);
            } else if (xml.name() == u"circle" && a.value(u"class"_qs) != u"ex") {
                out.maps.back().dots.push_back({a.value(u"cx"_qs).toDouble(), a.value(u"cy"_qs).toDouble()});
            } else if (xml.name() == u"rect" && a.value(u"class"_qs) == u"sea") {
                // The map itself, without the strip of its scale bar.
                out.maps.back().height = a.value(u"height"_qs).toDouble();
            } else if (xml.name() == u"rect" && a.hasAttribute(u"class"_qs)) {
                // The sea is taken in the branch before, or it would count as a cell. The width
                // serves both axes, as a cell is taken to be square: x 10 and y 20 at width 6 give
                // the centre 13, 23.
                const double size = a.value(u"width"_qs).toDouble();
                out.maps.back().dots.push_back(
                    {a.value(u"x"_qs).toDouble() + size / 2, a.value(u"y"_qs).toDouble() + size / 2});
                ++out.maps.back().cells;
            } else if (xml.name() == u"path" && inSvg) {
                ++out.maps.back().paths;
            }
        } else if (xml.isEndElement() && xml.name() == u"svg") {
            --inSvg;
        } else if (xml.isCharacters() && !inSvg) {
            // Text inside an svg, such as a title, does not get here, so a search in text finds
            // only what stands beside the maps.
            out.text += xml.text();
        }
    }
    if (xml.hasError())
        out.error = xml.errorString();
    return out;
}

// The third value is the find's place in the list, read before the push: the first gets 0, the
// fortieth 39, and mapsOf makes the cache name GC39 of it.
std::vector<MapFind> findsAt(const std::vector<std::array<double, 2>> &points)
{
    std::vector<MapFind> finds;
    for (const auto &[lat, lon] : points)
        finds.push_back({lat, lon, qint32(finds.size())});
    return finds;
}

// The angle brackets in the name would break the XML that readMaps reads if the page did not
// escape them. Each find is put in DE, whatever its coordinates, so a label counts one country.
QString mapsOf(const std::vector<MapFind> &finds)
{
    return findMaps(
        finds, [](qint32 cache) { return u"GC%1 <Dose>"_qs.arg(cache); }, [](qint32) { return u"DE"_qs; });
}

// Finds where a map's region is easily got wrong; each must give maps whose dots lie inside, clear of the
// left and right edge (a region the wrong way round the world puts them at both edges), on a map neither a
// strip nor a column.
struct RegionCase
{
    const char *name;
    std::vector<std::array<double, 2>> points;
    size_t maps;
    QString note; // a text under the maps, or empty
};
FUNDTAGE_PRINT_CASE_BY_NAME(RegionCase)

class MapRegion : public ::testing::TestWithParam<RegionCase>
{
};

// ASSERT stops at a wrong number of maps or an empty list of dots, since a loop over nothing would
// pass without checking anything. On a map 600 wide the dots must keep x between 18 and 582.
TEST_P(MapRegion, DotsInsideASensibleMap)
{
    const RegionCase &c = GetParam();
    const Maps maps = readMaps(mapsOf(findsAt(c.points)));
    ASSERT_TRUE(maps.error.isEmpty()) << maps.error.toStdString();
    ASSERT_EQ(maps.maps.size(), c.maps);
    for (const Map &m : maps.maps) {
        EXPECT_GT(m.paths, 0) << "no land drawn around " << m.label.toStdString();
        EXPECT_GE(m.width / m.height, 0.45);
        EXPECT_LE(m.width / m.height, 3.5);
        ASSERT_FALSE(m.dots.empty());
        for (const auto &[x, y] : m.dots) {
            EXPECT_GE(x, 0.03 * m.width);
            EXPECT_LE(x, 0.97 * m.width);
            EXPECT_GE(y, 0);
            EXPECT_LE(y, m.height);
        }
    }
    if (!c.note.isEmpty()) {
        EXPECT_TRUE(maps.text.contains(c.note)) << maps.text.toStdString();
    }
}

// The Fiji row spans 177.5 to 180.1 degrees, 2.6 in all, once -179.9 is counted on past the
// meridian; from the smallest to the largest number it would be 358.3. Of the five finds in the
// row of bad coordinates one is valid: the others have a NaN, a latitude of 95, a longitude of 200
// and an infinite one. The last row makes five groups of 3, 2, 1, 1 and 1 finds, so four get a map
// and a single find is left for the note.
INSTANTIATE_TEST_SUITE_P(
    Table, MapRegion,
    ::testing::Values(
        RegionCase{"OneFind", {{50.123, 8.654}}, 1, {}},
        RegionCase{"AllAtOnePoint", {{50.123, 8.654}, {50.123, 8.654}, {50.123, 8.654}}, 1, {}},
        RegionCase{"FijiAcrossThe180thMeridian", {{-17.8, 178.4}, {-16.5, -179.9}, {-18.1, 177.5}}, 1, {}},
        RegionCase{"AleutiansAcrossThe180thMeridian", {{51.9, 173.2}, {52.2, -176.6}, {53.9, -166.5}}, 1, {}},
        RegionCase{"NearTheNorthPole", {{89.9, 10}, {89.95, 100}, {89.8, -170}}, 1, {}},
        RegionCase{"AtTheSouthPole", {{-90, 0}, {-89.99, 139}}, 1, {}},
        RegionCase{"BadCoordinatesLeftOff",
                   {{50.1, 8.6}, {NAN, 8.6}, {95, 8.6}, {50.1, 200}, {50.1, INFINITY}},
                   1,
                   u"4 Funde ohne gültige Koordinaten fehlen auf den Karten."_qs},
        RegionCase{"ClustersLargestFirstAtMostFour",
                   {{50, 8},
                    {50.1, 8},
                    {50.2, 8},
                    {-33.9, 151.2},
                    {-33.8, 151.2},
                    {40.7, -74},
                    {35.7, 139.7},
                    {-22.9, -43.2}},
                   4,
                   u"1 Fund in weiteren Gegenden nur auf der Weltkarte."_qs}),
    [](const auto &info) { return std::string(info.param.name); });

// With nothing valid there is no region to draw, so only the note comes, here in its singular
// form.
TEST(MapRegion, NoValidCoordinatesNoMap)
{
    const Maps maps = readMaps(mapsOf(findsAt({{NAN, NAN}})));
    EXPECT_TRUE(maps.maps.empty());
    EXPECT_TRUE(maps.text.contains(u"1 Fund ohne gültige Koordinaten"_qs));
}

// The lone southern find is first in the input, so maps in input order would fail here.
TEST(MapRegion, LargestClusterFirst)
{
    const Maps maps = readMaps(mapsOf(findsAt({{-33.9, 151.2}, {50, 8}, {50.1, 8.1}})));
    ASSERT_EQ(maps.maps.size(), 2u);
    EXPECT_TRUE(maps.maps[0].label.startsWith(u"Karte: 2 Funde"_qs)) << maps.maps[0].label.toStdString();
    EXPECT_TRUE(maps.maps[1].label.contains(u"auf 33,9° Süd"_qs)) << maps.maps[1].label.toStdString();
}

// At i = 39 the latitude is 37.9 + 2.1 = 40.0 and the longitude -3 + 3.9 = 0.9, both the largest,
// so one find holds both extremes and is named once, as N and O.
TEST(MapRegion, LabelSaysWhatItShows)
{
    std::vector<std::array<double, 2>> points;
    for (int i = 0; i < 40; ++i)
        points.push_back({37.9 + 2.1 * i / 39, -3 + 0.1 * i});
    const Maps maps = readMaps(mapsOf(findsAt(points)));
    ASSERT_EQ(maps.maps.size(), 1u);
    EXPECT_EQ(maps.maps[0].label, u"Karte: 40 Funde in 1 Land, zwischen 37,9° und 40,0° Nord"_qs);
    EXPECT_TRUE(maps.text.contains(u"Nördlichster und östlichster Fund (N, O): GC39 <Dose>, 40,00000° N"_qs))
        << maps.text.toStdString();
    EXPECT_TRUE(maps.text.contains(u"Projektion"_qs));
}

TEST(MapRegion, ManyFindsBecomeADensityGrid)
{
    std::vector<std::array<double, 2>> points;
    // 37 and 2500 share no factor, so i * 37 % 2500 takes each value from 0 to 2499 once: the
    // latitudes are spread evenly but out of step with the longitudes, which rise with i. The
    // finds fill an area instead of one line.
    for (int i = 0; i < 2500; ++i)
        points.push_back({47.3 + 7.6 * ((i * 37) % 2500) / 2500.0, 5.9 + 9 * i / 2500.0});
    const QString html = mapsOf(findsAt(points));
    const Maps maps = readMaps(html);
    ASSERT_EQ(maps.maps.size(), 1u);
    EXPECT_GT(maps.maps[0].cells, 0);
    EXPECT_FALSE(html.contains(u"r=\"3\""_qs));
    for (const auto &[x, y] : maps.maps[0].dots) {
        EXPECT_LE(x, maps.maps[0].width);
        EXPECT_LE(y, maps.maps[0].height);
    }
    EXPECT_TRUE(maps.text.contains(u"Funde je Feld"_qs));
}

TEST(WorldMap, CountriesShadedAndTheUnknownNamed)
{
    // The null name stands for finds without a country. Neither it nor Atlantis counts in the
    // label, which says 1 Land, yet the text lists both with their finds.
    const QString html = worldMap({{u"Germany"_qs, 3}, {u"Atlantis"_qs, 2}, {QString(), 1}});
    const Maps maps = readMaps(html);
    ASSERT_TRUE(maps.error.isEmpty()) << maps.error.toStdString();
    ASSERT_EQ(maps.maps.size(), 1u);
    // Countries without finds are drawn as well, hence the many paths.
    EXPECT_GT(maps.maps[0].paths, 150);
    EXPECT_EQ(maps.maps[0].label, u"Weltkarte: Funde in 1 Land"_qs);
    EXPECT_TRUE(html.contains(
        QRegularExpression(u"<path class=\"h1\" d=\"[^\"]+\"><title>Deutschland: 3 Funde</title>"_qs)));
    EXPECT_TRUE(html.contains(u"<title>Frankreich: keine Funde</title>"_qs));
    EXPECT_TRUE(maps.text.contains(u"Keinem Land zugeordnet: Atlantis (2 Funde), ohne Land (1 Fund)."_qs))
        << maps.text.toStdString();
}

} // namespace
