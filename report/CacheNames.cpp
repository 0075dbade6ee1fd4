/*
 * Translates the English names of cache types and containers into German by looking them up in two
 * constant tables. Both public functions hand their table to inGerman(), which walks it from the
 * top and gives the name back when no entry fits. Several names can lead to the same German one,
 * as "Unknown Cache" and "Mystery Cache" do, so a translation cannot be turned back.
 */
#include "CacheNames.h"

#include <utility>

namespace {

using Names = std::pair<const char16_t *, const char16_t *>;

// Every type the export's <groundspeak:type> has held, the older ones ("Groundspeak Lost and Found
// Celebration", "Locationless (Reverse) Cache") among them: a file of 2005 still names them.
constexpr Names kTypes[] = {
    {u"Traditional Cache", u"Traditioneller Cache"},
    {u"Multi-cache", u"Multi-Cache"},
    {u"Unknown Cache", u"Mystery-Cache"},
    {u"Mystery Cache", u"Mystery-Cache"},
    {u"Letterbox Hybrid", u"Letterbox-Hybrid"},
    {u"Wherigo Cache", u"Wherigo-Cache"},
    {u"Earthcache", u"EarthCache"},
    {u"Virtual Cache", u"Virtueller Cache"},
    {u"Webcam Cache", u"Webcam-Cache"},
    {u"Event Cache", u"Event-Cache"},
    {u"Mega-Event Cache", u"Mega-Event-Cache"},
    {u"Giga-Event Cache", u"Giga-Event-Cache"},
    {u"Cache In Trash Out Event", u"Cache-In-Trash-Out-Event"},
    {u"Community Celebration Event", u"Community-Celebration-Event"},
    {u"Lab Cache", u"Adventure Lab"},
    {u"GPS Adventures Exhibit", u"GPS-Adventures-Ausstellung"},
    {u"Project APE Cache", u"Project-A.P.E.-Cache"},
    {u"Locationless (Reverse) Cache", u"Locationless-Cache"},
    {u"Geocaching HQ", u"Geocaching-HQ"},
    {u"Groundspeak HQ", u"Geocaching-HQ"},
    {u"Geocaching HQ Celebration", u"Geocaching-HQ-Feier"},
    {u"Geocaching HQ Block Party", u"Geocaching-HQ-Blockparty"},
    {u"Groundspeak Block Party", u"Geocaching-HQ-Blockparty"},
    {u"Lost and Found Event Cache", u"Lost-and-Found-Event"},
    {u"Groundspeak Lost and Found Celebration", u"Lost-and-Found-Event"},
};

// Kept apart from kTypes: "Virtual" is found here as a container, while the type is "Virtual
// Cache".
constexpr Names kContainers[] = {
    {u"Nano", u"Nano"},         {u"Micro", u"Mikro"},
    {u"Small", u"Klein"},       {u"Regular", u"Normal"},
    {u"Large", u"Groß"},        {u"Other", u"Andere"},
    {u"Virtual", u"Virtuell"},  {u"Not chosen", u"Nicht gewählt"},
    {u"Unknown", u"Unbekannt"},
};

// N is deduced from the table, so an entry can be added without changing a size. The first match
// wins, and only the whole name counts: "micro" gives "Mikro", "Micro cache" stays.
template <size_t N> QString inGerman(const Names (&table)[N], const QString &exportName)
{
    for (const auto &[name, german] : table) {
        if (exportName.compare(QStringView(name), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(german);
    }
    return exportName;
}

} // namespace

QString cacheTypeInGerman(const QString &exportName)
{
    return inGerman(kTypes, exportName);
}

QString containerInGerman(const QString &exportName)
{
    return inGerman(kContainers, exportName);
}
