#pragma once

#include <QtGlobal> // for qsizetype

// The first line of an export that can hold the finder, a log or a cache; the lines before it are the file's
// header. Both the lines of the finds and the cache rule read it, so it stands apart from either.
inline constexpr qsizetype kFirstBodyLine = 10;
