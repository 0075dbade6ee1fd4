#pragma once

#include "platform/ByteSearch.h"

#include <QByteArrayView> // for QByteArrayView

#include <algorithm>
#include <array>
#include <string_view>

// The start tags the lines of a cache begin with, and which of them a line begins with. The tag is looked
// for on every line the cache rule walks, and most of those begin with none (the waypoint's description and
// links, the attributes): the test is a table look-up and one compare, inline.
namespace CacheLineTags {

// The fields of a cache, in the order of their tags below; then the cache's line and the logs line.
enum Tag {
    Code,
    Name,
    Type,
    Container,
    Difficulty,
    Terrain,
    Country,
    State,
    Hidden,
    Owner,
    FieldCount,
    CacheTag = FieldCount,
    LogsTag,
    NoTag = -1
};

// The owner's tag carries the owner's id.
inline constexpr std::array<std::string_view, 12> kLineTags = {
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
    "<groundspeak:cache",
    "<groundspeak:logs>",
};
inline constexpr unsigned kAllFields = (1u << FieldCount) - 1;

// The tag of "<groundspeak:" by its 14th and 16th byte, which differ for every one of them: the low five
// bits of each index a table, so that no branch on the bytes is taken.
constexpr int tagSlot(char fourteenth, char sixteenth)
{
    return (fourteenth & 0x1F) << 5 | (sixteenth & 0x1F);
}

inline constexpr std::array<qint8, 1024> kTagByBytes = [] {
    std::array<qint8, 1024> table{};
    table.fill(qint8(NoTag));
    for (int tag = 0; tag < int(kLineTags.size()); ++tag) {
        const std::string_view t = kLineTags[size_t(tag)];
        if (t.size() >= 16 && t[1] == 'g')
            table[size_t(tagSlot(t[13], t[15]))] = qint8(tag);
    }
    return table;
}();
static_assert(std::count_if(kTagByBytes.begin(), kTagByBytes.end(), [](qint8 t) { return t != NoTag; }) ==
                  std::count_if(kLineTags.begin(), kLineTags.end(),
                                [](std::string_view t) { return t.size() >= 16 && t[1] == 'g'; }),
              "two tags of \"<groundspeak:\" share a slot");

// Which of kLineTags a line begins with. No tag is a prefix of another, so a line begins with one at most:
// the bytes where they differ ("<groundspeak:" is shared) tell which one to compare.
inline int lineTag(QByteArrayView text)
{
    if (text.size() < 6 || text[0] != '<')
        return NoTag;
    int tag = NoTag;
    if (text[1] == 'g') {
        if (text.size() < 18)
            return NoTag;
        tag = kTagByBytes[size_t(tagSlot(text[13], text[15]))];
    } else if (text[1] == 'n') {
        tag = Code;
    } else if (text[1] == 't') {
        tag = Hidden;
    }
    if (tag == NoTag)
        return NoTag;
    const std::string_view t = kLineTags[size_t(tag)];
    return text.size() >= qsizetype(t.size()) && TextSearch::standsAt(text.data(), t) ? tag : NoTag;
}

} // namespace CacheLineTags
