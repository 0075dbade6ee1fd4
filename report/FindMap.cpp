#include "FindMap.h"

#include "Countries.h"
#include "Figures.h"
#include "Markup.h"
#include "Shades.h"
#include "analysis/CacheLines.h"
#include "analysis/CacheStatistics.h"

#include <QHash>       // for QHash
#include <QSet>        // for QSet
#include <QStringList> // for QStringList

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace {

struct WorldShape
{
    int numeric; // ISO 3166-1, 0 for none
    const char *name;
    int firstRing;
    int rings;
};

#include "geo/WorldShapes.inc"

constexpr int kMapWidth = 860; // as the charts: its text of 14 units prints at 8 pt on A4
constexpr int kMostHeight = 480;
constexpr int kMostMaps = 4;
// From this many finds on a map shows their density, not a dot each: 2,000 dots take some 60 kB.
constexpr qsizetype kDensityFrom = 2000;
constexpr double kDensityCell = 12; // units of the map
constexpr double kKmPerDegree = 111.32;
constexpr int kBarStrip = 30;
// The world map leaves out the Antarctic, unless finds lie there.
constexpr double kWorldNorth = 84, kWorldSouth = -58;

// A map's region and its projection: equirectangular, the longitudes scaled by the cosine of the middle
// latitude, so that a region keeps its shape there. `east` may exceed 180 for a region across the 180th
// meridian.
struct View
{
    double west, east, south, north;
    double cosMid = 1;
    double scale = 1; // units per degree of latitude
    int width = kMapWidth, height = 0;

    double x(double lon) const { return (lon - west) * cosMid * scale; }
    double y(double lat) const { return (north - lat) * scale; }
};

View makeView(double west, double east, double south, double north, double cosMid)
{
    View v{west, east, south, north, cosMid};
    v.scale = std::min(kMapWidth / ((east - west) * cosMid), kMostHeight / (north - south));
    v.width = int(std::ceil((east - west) * cosMid * v.scale));
    v.height = int(std::ceil((north - south) * v.scale));
    return v;
}

struct Box
{
    double west, east, south, north;
};

// Each ring's extent, in degrees, worked out once.
const std::vector<Box> &ringBoxes()
{
    static const std::vector<Box> boxes = [] {
        std::vector<Box> out;
        for (size_t r = 0; r + 1 < std::size(kWorldRings); ++r) {
            Box b{1e9, -1e9, 1e9, -1e9};
            for (int p = kWorldRings[r]; p < kWorldRings[r + 1]; ++p) {
                const double lon = double(kWorldPoints[p][0]) / kWorldUnits;
                const double lat = double(kWorldPoints[p][1]) / kWorldUnits;
                b = {std::min(b.west, lon), std::max(b.east, lon), std::min(b.south, lat),
                     std::max(b.north, lat)};
            }
            out.push_back(b);
        }
        return out;
    }();
    return boxes;
}

using Points = std::vector<std::array<double, 2>>;

// The polygon cut to the side of one edge of the map (Sutherland and Hodgman): `axis` 0 for x, 1 for y,
// keeping what lies at or above `limit` when `above`, else at or below it.
Points clipped(const Points &in, int axis, double limit, bool above)
{
    Points out;
    const auto inside = [&](const std::array<double, 2> &p) {
        return above ? p[axis] >= limit : p[axis] <= limit;
    };
    for (size_t i = 0; i < in.size(); ++i) {
        const auto &a = in[i], &b = in[(i + 1) % in.size()];
        if (inside(a))
            out.push_back(a);
        if (inside(a) != inside(b)) {
            const double t = (limit - a[axis]) / (b[axis] - a[axis]);
            std::array<double, 2> cut{a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])};
            cut[axis] = limit;
            out.push_back(cut);
        }
    }
    return out;
}

// The points of a ring that keep its outline within `tolerance` units (Douglas and Peucker): a coastline of
// the 1:50m data holds far more points than a map some hundred units wide can show.
Points simplified(const Points &ring, double tolerance)
{
    if (ring.size() < 4)
        return ring;
    std::vector<bool> keep(ring.size(), false);
    keep.front() = keep.back() = true;
    // A closed ring splits first at its point furthest from its first, so that neither half is a loop.
    size_t far = 0;
    double farthest = -1;
    for (size_t i = 1; i < ring.size(); ++i) {
        const double dx = ring[i][0] - ring[0][0], dy = ring[i][1] - ring[0][1];
        const double d = dx * dx + dy * dy;
        if (d > farthest) {
            farthest = d;
            far = i;
        }
    }
    keep[far] = true;
    std::vector<std::pair<size_t, size_t>> spans{{0, far}, {far, ring.size() - 1}};
    while (!spans.empty()) {
        const auto [a, b] = spans.back();
        spans.pop_back();
        const double dx = ring[b][0] - ring[a][0], dy = ring[b][1] - ring[a][1];
        const double length = std::max(1e-9, std::hypot(dx, dy));
        size_t worst = a;
        double most = tolerance;
        for (size_t i = a + 1; i < b; ++i) {
            const double d =
                std::abs(dy * (ring[i][0] - ring[a][0]) - dx * (ring[i][1] - ring[a][1])) / length;
            if (d > most) {
                most = d;
                worst = i;
            }
        }
        if (worst == a)
            continue;
        keep[worst] = true;
        spans.push_back({a, worst});
        spans.push_back({worst, b});
    }
    Points out;
    for (size_t i = 0; i < ring.size(); ++i) {
        if (keep[i])
            out.push_back(ring[i]);
    }
    return out;
}

// A number of the map to a tenth of a unit, finer than a screen or a printer at A4 shows.
QString coord(double v)
{
    const long tenths = std::lround(v * 10);
    return tenths % 10 == 0 ? QString::number(tenths / 10) : QString::number(double(tenths) / 10, 'f', 1);
}

// A ring as path data: its first point, then each point as a step from the one before, in steps of a
// tenth of a unit (of a whole unit on the world map), so that the text stays short; steps rounded from the
// rounded points add up to them exactly.
QString ringPath(const Points &ring, int steps)
{
    QString d;
    long lastX = 0, lastY = 0;
    int kept = 0;
    for (const auto &[x, y] : ring) {
        const long rx = std::lround(x * steps), ry = std::lround(y * steps);
        if (kept && rx == lastX && ry == lastY)
            continue;
        const auto step = [steps](long n) {
            return n % steps == 0 ? QString::number(n / steps) : QString::number(double(n) / steps, 'f', 1);
        };
        if (kept == 0)
            d += u'M' + step(rx) + u',' + step(ry) + u'l';
        else
            d += (kept > 1 ? QStringLiteral(" ") : QString()) + step(rx - lastX) + u',' + step(ry - lastY);
        lastX = rx;
        lastY = ry;
        ++kept;
    }
    return kept >= 3 ? d + u'z' : QString();
}

// A shape's outline on the map, cut to the map's edges; empty when none of it lies on the map. A ring is
// drawn once more 360° east or west where the map reaches past the 180th meridian. On a map of `steps` 1
// rings less than two units across are left out, but for each shape's largest, so that every country shows.
QString shapePath(const WorldShape &shape, const View &v, int steps)
{
    QString d;
    const std::vector<Box> &boxes = ringBoxes();
    int largest = shape.firstRing;
    for (int r = shape.firstRing; r < shape.firstRing + shape.rings; ++r) {
        const Box &a = boxes[size_t(r)], &b = boxes[size_t(largest)];
        if ((a.east - a.west) * (a.north - a.south) > (b.east - b.west) * (b.north - b.south))
            largest = r;
    }
    for (int r = shape.firstRing; r < shape.firstRing + shape.rings; ++r) {
        const Box &b = boxes[size_t(r)];
        if (b.south > v.north || b.north < v.south)
            continue;
        if (steps == 1 && r != largest && (b.east - b.west) * v.scale < 2 &&
            (b.north - b.south) * v.scale < 2)
            continue;
        for (const double shift : {-360.0, 0.0, 360.0}) {
            // A ring that only touches the map's edge (the Antarctic at the 180th meridian) is not on it.
            if (b.west + shift >= v.east || b.east + shift <= v.west)
                continue;
            // A point within half a unit of the one kept before adds nothing the eye can see.
            Points ring;
            ring.reserve(size_t(kWorldRings[r + 1] - kWorldRings[r]));
            for (int p = kWorldRings[r]; p < kWorldRings[r + 1]; ++p) {
                const double x = v.x(double(kWorldPoints[p][0]) / kWorldUnits + shift);
                const double y = v.y(double(kWorldPoints[p][1]) / kWorldUnits);
                if (ring.empty() || std::abs(x - ring.back()[0]) + std::abs(y - ring.back()[1]) >= 0.5)
                    ring.push_back({x, y});
            }
            const bool inside = v.x(b.west + shift) >= -1 && v.x(b.east + shift) <= v.width + 1 &&
                                v.y(b.north) >= -1 && v.y(b.south) <= v.height + 1;
            if (!inside) {
                ring = clipped(clipped(ring, 0, -1, true), 0, v.width + 1, false);
                ring = clipped(clipped(ring, 1, -1, true), 1, v.height + 1, false);
            }
            d += ringPath(simplified(ring, steps == 1 ? 0.5 : 0.3), steps);
        }
    }
    return d;
}

QString findsIn(qint64 n)
{
    return n == 1 ? QStringLiteral("1 Fund") : QStringLiteral("%1 Funde").arg(numberText(n));
}

QString degrees(double value, int decimals)
{
    return QString::number(std::abs(value), 'f', decimals).replace(u'.', u',') + u'°';
}

QString latText(double lat, int decimals)
{
    return degrees(lat, decimals) + (lat < 0 ? QStringLiteral(" S") : QStringLiteral(" N"));
}

QString lonText(double lon, int decimals)
{
    while (lon > 180)
        lon -= 360;
    return degrees(lon, decimals) + (lon < 0 ? QStringLiteral(" W") : QStringLiteral(" O"));
}

// "zwischen 37,9° und 40,0° Nord", "zwischen 33,9° Süd und 12,0° Nord", "auf 50,1° Nord".
QString latitudesText(double south, double north)
{
    const auto half = [](double lat) { return lat < 0 ? QStringLiteral("Süd") : QStringLiteral("Nord"); };
    if (degrees(south, 1) == degrees(north, 1) && (south < 0) == (north < 0))
        return QStringLiteral("auf %1 %2").arg(degrees(north, 1), half(north));
    if ((south < 0) == (north < 0))
        return QStringLiteral("zwischen %1 und %2 %3")
            .arg(degrees(south < 0 ? north : south, 1), degrees(south < 0 ? south : north, 1), half(north));
    return QStringLiteral("zwischen %1 %2 und %3 %4")
        .arg(degrees(south, 1), half(south), degrees(north, 1), half(north));
}

constexpr FixedScale kCountryShades{1, 10, 100, 1000};
constexpr FixedScale kDensityShades{1, 5, 25, 100};

const QString kMapStyle = QStringLiteral(
    "<style>.map .sea{fill:var(--bg);stroke:var(--grid)}.map .land{fill:var(--l0);stroke:var(--muted);"
    "stroke-width:.6}.map .h1,.map .h2,.map .h3,.map .h4{stroke:var(--bg);stroke-width:.4}.map .dot{"
    "fill:var(--bar);stroke:var(--bg);stroke-width:.6}.map .ex{fill:none;stroke:var(--fg);stroke-width:1.6}"
    ".map .bar{fill:none;stroke:var(--fg);stroke-width:2}.map .den rect{stroke:none}.map .edge{fill:none;"
    "stroke:var(--muted);stroke-width:.7}</style>");

// The map, and below it a strip of `strip` units for its scale bar.
QString svgStart(const View &v, const QString &label, int strip)
{
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"map\" viewBox=\"0 0 %1 %2\" "
                          "width=\"%1\" height=\"%2\" role=\"img\" aria-label=\"%3\"><rect class=\"sea\" "
                          "x=\"0\" y=\"0\" width=\"%1\" height=\"%4\"/>")
        .arg(v.width)
        .arg(v.height + strip)
        .arg(label)
        .arg(v.height);
}

// A group of finds, by where they lie: the finds' indices and the map's region.
struct Cluster
{
    std::vector<size_t> finds;
    double west = 0, east = 0, south = 0, north = 0;
};

// Cells of 5°; finds in cells at most two cells apart (some 10°, a flight rather than a drive) are one
// cluster.
constexpr int kCell = 5, kCellRows = 180 / kCell, kCellColumns = 360 / kCell, kReach = 2;

std::vector<Cluster> clusters(const std::vector<MapFind> &finds, const std::vector<size_t> &placed)
{
    const auto cellOf = [](const MapFind &f) {
        const int row = std::clamp(int(std::floor((f.lat + 90) / kCell)), 0, kCellRows - 1);
        const int column = std::clamp(int(std::floor((f.lon + 180) / kCell)), 0, kCellColumns - 1);
        return row * kCellColumns + column;
    };
    std::vector<int> cells; // per placed find
    cells.reserve(placed.size());
    std::vector<int> parent(kCellRows * kCellColumns, -1); // -1 for an empty cell
    for (const size_t i : placed) {
        cells.push_back(cellOf(finds[i]));
        parent[size_t(cells.back())] = cells.back();
    }
    const auto root = [&](int c) {
        while (parent[size_t(c)] != c)
            c = parent[size_t(c)] = parent[size_t(parent[size_t(c)])];
        return c;
    };
    for (int c = 0; c < int(parent.size()); ++c) {
        if (parent[size_t(c)] < 0)
            continue;
        const int row = c / kCellColumns, column = c % kCellColumns;
        // Towards a pole a cell is narrower: as far apart in kilometres takes more columns, all of them at
        // the pole.
        const double poleward = std::max(std::abs(row * kCell - 90.0), std::abs((row + 1) * kCell - 90.0));
        const int reach = std::min(kCellColumns / 2,
                                   int(std::ceil(kReach / std::max(0.01, std::cos(poleward * M_PI / 180)))));
        for (int dr = -kReach; dr <= kReach; ++dr) {
            for (int dc = -reach; dc <= reach; ++dc) {
                const int r = row + dr;
                if (r < 0 || r >= kCellRows)
                    continue;
                const int other = r * kCellColumns + (column + dc + kCellColumns) % kCellColumns;
                if (parent[size_t(other)] >= 0)
                    parent[size_t(root(other))] = root(c);
            }
        }
    }
    std::vector<int> clusterOf(parent.size(), -1); // per root cell
    std::vector<Cluster> out;
    for (size_t k = 0; k < placed.size(); ++k) {
        int &index = clusterOf[size_t(root(cells[k]))];
        if (index < 0) {
            index = int(out.size());
            out.emplace_back();
        }
        out[size_t(index)].finds.push_back(placed[k]);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Cluster &a, const Cluster &b) { return a.finds.size() > b.finds.size(); });
    return out;
}

// The cluster's region: its finds' latitudes, and the longitudes outside the widest gap between them, so that
// finds on both sides of the 180th meridian lie side by side; with a margin, and wide and high enough that
// the map stays between three times as wide as high and (but where it holds the whole world) 4 to 3.
void frame(Cluster &c, const std::vector<MapFind> &finds)
{
    // The longitudes in bins of a tenth of a degree: the widest run of empty bins, round the world, is the
    // widest gap between the finds, found without sorting them.
    constexpr int kBins = 3600;
    std::vector<double> westmost(kBins, 1e9), eastmost(kBins, -1e9);
    c.south = 90;
    c.north = -90;
    for (const size_t i : c.finds) {
        const double lon = finds[i].lon;
        const size_t bin = size_t(std::clamp(int((lon + 180) * 10), 0, kBins - 1));
        westmost[bin] = std::min(westmost[bin], lon);
        eastmost[bin] = std::max(eastmost[bin], lon);
        c.south = std::min(c.south, finds[i].lat);
        c.north = std::max(c.north, finds[i].lat);
    }
    std::vector<int> used;
    for (int bin = 0; bin < kBins; ++bin) {
        if (eastmost[size_t(bin)] >= westmost[size_t(bin)])
            used.push_back(bin);
    }
    // Between the last used bin and the first, across the 180th meridian; then between neighbours.
    double gap = westmost[size_t(used.front())] + 360 - eastmost[size_t(used.back())];
    c.west = westmost[size_t(used.front())];
    c.east = eastmost[size_t(used.back())];
    for (size_t k = 1; k < used.size(); ++k) {
        const double between = westmost[size_t(used[k])] - eastmost[size_t(used[k - 1])];
        if (between > gap) {
            gap = between;
            c.west = westmost[size_t(used[k])];
            c.east = eastmost[size_t(used[k - 1])] + 360;
        }
    }
    // At least 2° high (some 220 km), so that a single find shows with a border or a coast near it.
    const double margin = 0.08;
    double height = std::max(2.0, (c.north - c.south) * (1 + 2 * margin));
    const double midLat = (c.north + c.south) / 2;
    const double cosMid = std::max(0.02, std::cos(midLat * M_PI / 180));
    double width = std::min(360.0, std::max((c.east - c.west) * (1 + 2 * margin), 4.0 / 3 * height / cosMid));
    height = std::max(height, std::min(180.0, width * cosMid / 3));
    width = std::min(360.0, std::max(width, height / 2 / cosMid));
    const double midLon = (c.west + c.east) / 2;
    c.west = midLon - width / 2;
    c.east = midLon + width / 2;
    c.south = midLat - height / 2;
    c.north = midLat + height / 2;
    if (c.north > 90) {
        c.south = std::max(-90.0, c.south - (c.north - 90));
        c.north = 90;
    }
    if (c.south < -90) {
        c.north = std::min(90.0, c.north + (-90 - c.south));
        c.south = -90;
    }
}

// A length of about a fifth of the map, 1, 2 or 5 times a power of ten kilometres, as a bar at its foot.
QString scaleBar(const View &v)
{
    const double kmPerUnit = kKmPerDegree / v.scale;
    const double raw = kmPerUnit * v.width / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double km = magnitude;
    for (const double f : {2.0, 5.0}) {
        if (f * magnitude <= raw)
            km = f * magnitude;
    }
    const double length = km / kmPerUnit;
    const QString text = km >= 1 ? QStringLiteral("%1 km").arg(numberText(qint64(std::llround(km))))
                                 : QStringLiteral("%1 m").arg(numberText(qint64(std::llround(km * 1000))));
    const double y = v.height + kBarStrip - 8;
    return QStringLiteral(
               "<path class=\"bar\" d=\"M12,%1v-5M12,%1H%2v-5\"/><text x=\"12\" y=\"%3\">%4</text>")
        .arg(coord(y), coord(12 + length), coord(y - 9), text);
}

QString worldShapes(const View &v, const QHash<QString, qint64> &perCode, QSet<QString> &drawn)
{
    QString svg;
    for (const WorldShape &shape : kWorldShapes) {
        const QString d = shapePath(shape, v, 1);
        if (d.isEmpty())
            continue;
        const QString code = shape.numeric ? countryOfNumeric(shape.numeric) : QString();
        const qint64 n = perCode.value(code);
        if (n > 0)
            drawn.insert(code);
        const QString name = code.isEmpty() ? QString::fromUtf8(shape.name) : germanCountryName(code);
        svg += QStringLiteral("<path class=\"h%1\" d=\"%2\"><title>%3: %4</title></path>")
                   .arg(fixedShade(n, kCountryShades))
                   .arg(d, name, n ? findsIn(n) : QStringLiteral("keine Funde"));
    }
    return svg;
}

} // namespace

QString worldMap(const TextCounts &countries)
{
    QHash<QString, qint64> perCode;
    // Written into the note as they come: a list of a million countries no table knows is not held once
    // more as a text each.
    QString unmatchedNote;
    for (const auto &[name, n] : countries) {
        const QString code = name.isEmpty() ? QString() : countryCode(name);
        if (!code.isEmpty()) {
            perCode[code] += n;
            continue;
        }
        unmatchedNote += unmatchedNote.isEmpty()
                             ? QStringLiteral("<p class=\"note\">Keinem Land zugeordnet: ")
                             : QStringLiteral(", ");
        unmatchedNote += name.isEmpty() ? QStringLiteral("ohne Land") : esc(name);
        unmatchedNote += QStringLiteral(" (") + findsIn(n) + u')';
    }
    if (!unmatchedNote.isEmpty())
        unmatchedNote += QStringLiteral(".</p>");
    // A world without a single shaded country shows nothing but the borders.
    if (perCode.isEmpty())
        return noneNote() + unmatchedNote;
    const bool antarctic = perCode.contains(QStringLiteral("AQ"));
    const View v = makeView(-180, 180, antarctic ? -90 : kWorldSouth, kWorldNorth, 1);
    QSet<QString> drawn;
    const QString shapes = worldShapes(v, perCode, drawn);
    QStringList undrawn;
    for (const auto &[name, n] : countries) {
        const QString code = name.isEmpty() ? QString() : countryCode(name);
        if (!code.isEmpty() && !drawn.contains(code))
            undrawn.append(QStringLiteral("%1 (%2)").arg(esc(germanCountryName(code)), findsIn(n)));
    }
    undrawn.removeDuplicates();
    const qsizetype shaded = drawn.size();
    const QString label = QStringLiteral("Weltkarte: Funde in %1 %2")
                              .arg(shaded)
                              .arg(shaded == 1 ? QStringLiteral("Land") : QStringLiteral("Ländern"));
    QString html = svgStart(v, label, 0) + QStringLiteral("<g class=\"land\">") + shapes +
                   QStringLiteral("</g></svg>") +
                   fixedLegend(QStringLiteral("Funde je Land"), kCountryShades);
    if (!undrawn.isEmpty())
        html += QStringLiteral("<p class=\"note\">Zu klein für die Karte: %1.</p>").arg(undrawn.join(u", "));
    html += unmatchedNote;
    return html;
}

QString findMaps(const std::vector<MapFind> &finds, const std::function<QString(qint32)> &name,
                 const std::function<QString(qint32)> &country)
{
    std::vector<size_t> placed;
    placed.reserve(finds.size());
    for (size_t i = 0; i < finds.size(); ++i) {
        const MapFind &f = finds[i];
        if (std::isfinite(f.lat) && std::isfinite(f.lon) && std::abs(f.lat) <= 90 && std::abs(f.lon) <= 180)
            placed.push_back(i);
    }
    const qint64 unplaced = qint64(finds.size() - placed.size());
    QString html;
    if (placed.empty())
        html += QStringLiteral("<p class=\"note\">Keine Funde mit gültigen Koordinaten.</p>");
    std::vector<Cluster> groups = placed.empty() ? std::vector<Cluster>() : clusters(finds, placed);
    qint64 elsewhere = 0;
    for (size_t g = kMostMaps; g < groups.size(); ++g)
        elsewhere += qint64(groups[g].finds.size());
    if (groups.size() > size_t(kMostMaps))
        groups.resize(kMostMaps);

    for (Cluster &c : groups) {
        frame(c, finds);
        const double midLat = (c.north + c.south) / 2;
        const View v =
            makeView(c.west, c.east, c.south, c.north, std::max(0.02, std::cos(midLat * M_PI / 180)));
        // A find's longitude within the map's: one west of the map's western edge lies 360° further east.
        const auto lonOf = [&](const MapFind &f) { return f.lon < v.west ? f.lon + 360 : f.lon; };
        QSet<QString> countries;
        std::array<size_t, 4> extreme{c.finds[0], c.finds[0], c.finds[0], c.finds[0]};
        for (const size_t i : c.finds) {
            const MapFind &f = finds[i];
            const QString code = country(f.cache);
            if (!code.isEmpty())
                countries.insert(code);
            if (f.lat > finds[extreme[0]].lat)
                extreme[0] = i;
            if (f.lat < finds[extreme[1]].lat)
                extreme[1] = i;
            if (lonOf(f) > lonOf(finds[extreme[2]]))
                extreme[2] = i;
            if (lonOf(f) < lonOf(finds[extreme[3]]))
                extreme[3] = i;
        }
        const qint64 n = qint64(c.finds.size());
        QString label = QStringLiteral("Karte: ") + findsIn(n);
        if (!countries.isEmpty())
            label += QStringLiteral(" in %1 %2")
                         .arg(countries.size())
                         .arg(countries.size() == 1 ? QStringLiteral("Land") : QStringLiteral("Ländern"));
        label += QStringLiteral(", ") + latitudesText(finds[extreme[1]].lat, finds[extreme[0]].lat);
        // The borders are drawn once more over a density grid, from the same outlines.
        const QString borders = QStringLiteral("karte-%1-grenzen").arg(&c - groups.data() + 1);
        QString svg =
            svgStart(v, label, kBarStrip) + QStringLiteral("<g class=\"land\"><g id=\"%1\">").arg(borders);
        for (const WorldShape &shape : kWorldShapes) {
            const QString d = shapePath(shape, v, 10);
            if (!d.isEmpty())
                svg += QStringLiteral("<path d=\"%1\"/>").arg(d);
        }
        svg += QStringLiteral("</g></g>");
        const bool density = n >= kDensityFrom;
        if (density) {
            const int columns = int(std::ceil(v.width / kDensityCell)),
                      rows = int(std::ceil(v.height / kDensityCell));
            std::vector<qint64> cells(size_t(columns * rows));
            for (const size_t i : c.finds) {
                const int cx = std::clamp(int(v.x(lonOf(finds[i])) / kDensityCell), 0, columns - 1);
                const int cy = std::clamp(int(v.y(finds[i].lat) / kDensityCell), 0, rows - 1);
                ++cells[size_t(cy * columns + cx)];
            }
            svg += QStringLiteral("<g class=\"den\">");
            for (int cell = 0; cell < int(cells.size()); ++cell) {
                if (cells[size_t(cell)] == 0)
                    continue;
                svg +=
                    QStringLiteral("<rect class=\"h%1\" x=\"%2\" y=\"%3\" width=\"%4\" "
                                   "height=\"%4\"><title>%5</title></rect>")
                        .arg(fixedShade(cells[size_t(cell)], kDensityShades))
                        .arg(coord((cell % columns) * kDensityCell), coord((cell / columns) * kDensityCell),
                             coord(kDensityCell), findsIn(cells[size_t(cell)]));
            }
            svg += QStringLiteral("</g><use class=\"edge\" href=\"#%1\"/>").arg(borders);
        } else {
            // Finds at one point of the map, to half a unit, are one dot.
            QSet<qint64> seen;
            svg += QStringLiteral("<g class=\"dot\">");
            for (const size_t i : c.finds) {
                const double x = v.x(lonOf(finds[i])), y = v.y(finds[i].lat);
                const qint64 at = qint64(std::lround(x * 2)) << 32 | qint64(std::lround(y * 2));
                if (seen.contains(at))
                    continue;
                seen.insert(at);
                svg += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"3\"/>").arg(coord(x), coord(y));
            }
            svg += QStringLiteral("</g>");
        }
        static const std::array<const char16_t *, 4> kMarks{u"N", u"S", u"O", u"W"};
        static const std::array<const char16_t *, 4> kCaptions{u"Nördlichster", u"Südlichster",
                                                               u"Östlichster", u"Westlichster"};
        // One mark per point: the extremes of a single find, or of finds at one point, share theirs.
        std::vector<std::pair<size_t, QStringList>> marks; // by the first extreme at the point
        std::vector<QStringList> captions;
        for (size_t d = 0; d < 4; ++d) {
            const MapFind &f = finds[extreme[d]];
            const auto same = std::find_if(marks.begin(), marks.end(), [&](const auto &m) {
                const MapFind &g = finds[extreme[m.first]];
                return std::abs(v.x(lonOf(f)) - v.x(lonOf(g))) < 1 && std::abs(v.y(f.lat) - v.y(g.lat)) < 1;
            });
            const QString caption = QString::fromUtf16(kCaptions[d]);
            if (same == marks.end()) {
                marks.push_back({d, {QString::fromUtf16(kMarks[d])}});
                captions.push_back({caption});
            } else {
                same->second.append(QString::fromUtf16(kMarks[d]));
                captions[size_t(same - marks.begin())].append(caption.toLower());
            }
        }
        QStringList named;
        for (size_t m = 0; m < marks.size(); ++m) {
            const MapFind &f = finds[extreme[marks[m].first]];
            QStringList &c = captions[m];
            const QString last = c.takeLast();
            named.append(
                QStringLiteral("%1 Fund (%2): %3, %4, %5")
                    .arg(c.isEmpty() ? last : c.join(QStringLiteral(", ")) + QStringLiteral(" und ") + last,
                         marks[m].second.join(QStringLiteral(", ")), esc(name(f.cache)), latText(f.lat, 5),
                         lonText(f.lon, 5)));
        }
        for (const auto &[d, letters] : marks) {
            const MapFind &f = finds[extreme[d]];
            const double x = v.x(lonOf(f)), y = v.y(f.lat);
            const QString text = letters.join(QStringLiteral(", "));
            const double half = 5 * double(text.size()) + 2;
            // The letter beside its mark on the side it names, inside the map: the northernmost's above it,
            // the easternmost's right of it.
            double tx = x, ty = y - 10;
            QString anchor = QStringLiteral("middle");
            if (d == 1)
                ty = y + 21;
            if (d == 2 || d == 3) {
                const bool right = d == 2 ? x + 10 + 2 * half < v.width : x - 10 - 2 * half < 0;
                tx = right ? x + 10 : x - 10;
                ty = y + 5;
                anchor = right ? QStringLiteral("start") : QStringLiteral("end");
            } else {
                tx = std::clamp(x, half, v.width - half);
            }
            if (ty < 14)
                ty = y + 21;
            if (ty > v.height - 3)
                ty = y - 10;
            svg += QStringLiteral("<circle class=\"ex\" cx=\"%1\" cy=\"%2\" r=\"6\"/><text x=\"%3\" y=\"%4\" "
                                  "text-anchor=\"%5\">%6</text>")
                       .arg(coord(x), coord(y), coord(tx), coord(ty), anchor, text);
        }
        svg += scaleBar(v) + QStringLiteral("</svg>");
        html += svg;
        if (density)
            html += fixedLegend(QStringLiteral("Funde je Feld"), kDensityShades);
        html += QStringLiteral("<p class=\"note\">%1.</p>").arg(named.join(QStringLiteral("; ")));
        html += QStringLiteral("<p class=\"note\">Projektion: quadratische Plattkarte, waagerecht mit dem "
                               "Kosinus der mittleren Breite (%1) gestaucht.</p>")
                    .arg(degrees(midLat, 1));
    }
    if (elsewhere > 0)
        html += QStringLiteral("<p class=\"note\">%1 in weiteren Gegenden nur auf der Weltkarte.</p>")
                    .arg(findsIn(elsewhere));
    if (unplaced > 0)
        html += QStringLiteral("<p class=\"note\">%1 ohne gültige Koordinaten fehlen auf den Karten.</p>")
                    .arg(findsIn(unplaced));
    return html;
}

QString mapSection(const CacheStatistics &c)
{
    if (!c.lines)
        return QString();
    const CacheLines &lines = *c.lines;
    std::vector<MapFind> finds;
    finds.reserve(size_t(lines.findCount()));
    for (qsizetype i = 0; i < lines.findCount(); ++i) {
        const qint32 cache = lines.find(i).cache;
        if (cache < 0) {
            finds.push_back({NAN, NAN, -1});
            continue;
        }
        const auto [lat, lon] = lines.position(cache);
        finds.push_back({double(lat), double(lon), cache});
    }
    // A country's code once per text of the export, not once per find: its two letters in four bytes per
    // text (a hash of QStrings took 40 MB for a million countries).
    using Code = std::array<char16_t, 2>;
    constexpr Code kUnlooked{0, 0}, kNoCode{u'-', 0};
    std::vector<Code> codes(lines.countries().size(), kUnlooked);
    const auto country = [&](qint32 cache) {
        const qint32 text = cache < 0 ? -1 : lines.cache(cache).country;
        if (text < 0)
            return QString();
        Code &code = codes[size_t(text)];
        if (code == kUnlooked) {
            const QString looked = countryCode(lines.countries()[size_t(text)]);
            code = looked.size() == 2 ? Code{looked[0].unicode(), looked[1].unicode()} : kNoCode;
        }
        return code == kNoCode ? QString() : QString(reinterpret_cast<const QChar *>(code.data()), 2);
    };
    const auto name = [&](qint32 cache) {
        const QString code = lines.code(cache), title = lines.name(cache);
        return title.isNull() ? code : code + u' ' + title;
    };
    // Appended in one text: the world map of a million countries' notes is not copied at each step.
    QString body = kMapStyle + QStringLiteral("<h3>Welt</h3>");
    body += worldMap(c.countries);
    body += QStringLiteral("<h3>Wo die Funde liegen</h3>");
    body += findMaps(finds, name, country);
    return section("karten", QStringLiteral("Karten"), body);
}
