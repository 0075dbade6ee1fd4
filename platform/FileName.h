#pragma once

#include <QByteArray>  // for QByteArray
#include <QString>     // for QString
#include <QStringList> // for QStringList
#include <QStringView> // for QStringView

// A file name as the system holds it is bytes, and not every name is valid UTF-8 (a Latin-1 "ä" is the byte
// 0xE4). Qt's own conversion turns such bytes into U+FFFD, after which the file can no longer be opened. Here
// each byte that is not part of valid UTF-8 becomes a code unit of its own, U+DC80 to U+DCFF, which valid
// UTF-8 never decodes to, so that encoding the text again gives back the very bytes.
QString decodeFileName(QByteArrayView bytes);
QByteArray encodeFileName(const QString &name);

// A text from the file or from its name as a message, a terminal or a line of the text report shows it:
// control characters (C0, DEL and C1) and undecodable bytes written as escapes ("\n", "\t", "\x1B", "\xE4"),
// so that a text can neither break a line, forge a column nor send a terminal its commands. A text that
// needs none comes back as it is, without a copy.
QString shownText(const QString &text);
// The same, appended to `out`: for a report of many lines, without a text for each.
void appendShownText(QString &out, QStringView text);
// The same for a file name, with native separators.
QString shownFileName(const QString &name);

// The name made absolute against the working folder and cleaned of "." and "..", as QFileInfo does it, but
// keeping the bytes that are not UTF-8 (QFileInfo turns them into U+FFFD).
QString absoluteFileName(const QString &name);

// The program's arguments after its name, as the system gave them (on Unix decoded as above: a file name need
// not be valid UTF-8, and Qt's decoding would leave a name that no longer opens). Called after the
// application object has taken out Qt's own options.
QStringList programArguments(int argc, char *argv[]);
