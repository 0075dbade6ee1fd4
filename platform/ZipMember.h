#pragma once

#include <QByteArray>     // for QByteArray
#include <QByteArrayView> // for QByteArrayView

#include <functional>

class ByteSource;
class QString;

// Whether the archive that begins with `prefix` is read from its end, as every one is but the empty one,
// which is its end record alone: a source that cannot seek must be copied first.
bool isReadFromItsEnd(QByteArrayView prefix);

// Reads the ZIP archive whose first bytes are `prefix` and whose remaining bytes `source` gives (a source
// that can seek, where the archive is read from its end), and hands the data of its one member whose name
// ends in ".gpx" and not in "-wpts.gpx" (letter case aside) to `consume` as it is inflated: nothing is
// unpacked to disk or held whole. Throws the run's archive error when the archive is damaged, the member is
// encrypted, or there is no such member or more than one; the latter only after `consume` has read the
// first, whose result the caller then drops.
void readZipMember(ByteSource &source, const QByteArray &prefix, const QString &path,
                   const std::function<void(ByteSource &member)> &consume);

// The archive is read with libarchive's functions from the module fundtage-zip, which is loaded when the
// first archive is read (and throws the run's error that ZIP archives cannot be read when it is missing or
// will not load). Installed, it lies at a fixed path relative to the program's file; a program of the build
// whose folder is not where an installed program's is (the tests, the benchmark, the fuzz targets) names the
// module's file here, before its first archive. A file named anew is loaded anew at the next archive.
void useZipMemberModule(const QString &file);
