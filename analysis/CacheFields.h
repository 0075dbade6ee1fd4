#pragma once

#include <QByteArrayView> // for QByteArrayView
#include <QtGlobal>       // for qint8, qint32, qint64

#include <cstddef>
#include <cstring>
#include <string_view>

// The texts of a cache's field lines, read as an export writes them. A field that does not read is unknown:
// nothing here is an error.
namespace CacheFields {

// The element's text: from the end of the start tag to its end tag on the same line; null when the element
// goes on to another line. `line` begins with `tag`; a tag that ends with '>' says where the start tag ends.
// Inline, as halfStep(): it runs on every field line, and as a call it added a fifth to the instructions
// of the field step (callgrind).
inline QByteArrayView elementText(QByteArrayView line, std::string_view tag)
{
    const char *e = line.data() + line.size();
    const auto *open = tag.back() == '>'
                           ? line.data() + tag.size() - 1
                           : static_cast<const char *>(std::memchr(line.data(), '>', size_t(line.size())));
    if (!open)
        return {};
    for (const char *p = open + 1; p < e; ++p) {
        p = static_cast<const char *>(std::memchr(p, '<', size_t(e - p)));
        if (!p || e - p < 2)
            break;
        if (p[1] == '/')
            return QByteArrayView(open + 1, p);
    }
    return {};
}

// Whether the cache's line (`<groundspeak:cache ...>`) marks it archived.
bool isArchived(QByteArrayView cacheLine);

// 1, 1.5, ... 5 as 0 to 8; any other text, "1.0" and "01" included, is unknown, -1.
inline qint8 halfStep(QByteArrayView text)
{
    if (text.isEmpty() || text[0] < '1' || text[0] > '5')
        return -1;
    const int whole = text[0] - '1';
    if (text.size() == 1)
        return qint8(2 * whole);
    if (text.size() == 3 && text[1] == '.' && text[2] == '5' && whole < 4)
        return qint8(2 * whole + 1);
    return -1;
}

// The date part of a time text, YYYY-MM-DD before the "T", as a Julian day; 0 when it is no real date
// (CalendarDay.h).
qint32 hiddenDay(QByteArrayView text);

// The value of attribute `pattern` (" lat=\"", " lon=\"") in a start tag; false when it is missing, not a
// number, or beyond `limit` either way. The attribute is first looked for at `expected`, where an export
// writes it, which the caller makes sure no earlier place can hold; `expected` is then moved past the value.
bool coordinate(QByteArrayView tag, std::string_view pattern, double limit, double &value, size_t &expected);

// The id of a log start, the digits between the first pair of quotes of `rest`; -1 when it is none.
qint64 logIdOf(QByteArrayView rest);

} // namespace CacheFields
