#pragma once

#include <QByteArrayView> // for QByteArrayView
#include <QString>        // for QString

// The 8-bit texts the line pass keeps, decoded.

// Windows-1252: Latin-1 except 0x80..0x9F; its five undefined bytes stand for the C1 control of their value.
QString fromWindows1252(QByteArrayView bytes);
// UTF-8, every byte-order mark a character (only the file's first one is a mark, and the pass has skipped
// it). A broken sequence becomes one U+FFFD for each maximal part of a sequence that could have been valid,
// as Unicode recommends: "A", E2 82, "B" gives "A\uFFFDB".
QString fromUtf8(QByteArrayView bytes);

// A line's bytes kept where their text will stand: in the upper half of a text of as many code units as
// bytes, so that decoding writes the text below them and the bytes and the text are never held apart. A
// third line of 100 MB takes 200 MB to decode so, not 300. The text's units are no text until decoded.
QString holdForDecoding(QByteArrayView bytes);
// The bytes that holdForDecoding() was given.
QByteArrayView heldForDecoding(const QString &held);
// What fromWindows1252() and fromUtf8() give for those bytes, decoded in their own memory.
QString fromWindows1252InPlace(QString held);
QString fromUtf8InPlace(QString held);
