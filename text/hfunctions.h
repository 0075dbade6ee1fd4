#pragma once

#include <QString> // for QString

// The text without its leading and trailing U+0020. Only that character counts: TAB, NO-BREAK SPACE and the
// other white space stay, at the ends as in the middle.
QString TrimSpaces(QString text);

// Replaces the character references a GPX export writes into names (&amp; &lt; &gt; &quot; &apos;, &#NNN;
// and &#xHHH;) by their characters, in one pass from left to right. Anything else, a malformed or unknown
// reference included, stays as written, and the result is not decoded again: "&amp;lt;" gives "&lt;".
QString decodeCharacterReferences(QString text);
