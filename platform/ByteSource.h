#pragma once

#include <QByteArrayView> // for QByteArrayView
#include <QtGlobal>       // for qsizetype

#include <functional>
#include <memory>

class QString;

// Where the loader's bytes come from: a file, standard input, an archive's member.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    // Up to `size` bytes into `buffer`; 0 at the end. Throws the run's file-read error.
    virtual qsizetype read(char *buffer, qsizetype size) = 0;
    // For a regular file: whether it changed while it was read, after `bytesRead` bytes (to its end when
    // `atEnd`). Other sources cannot tell and say no.
    virtual bool changedWhileRead(qint64 bytesRead, bool atEnd) const
    {
        Q_UNUSED(bytesRead);
        Q_UNUSED(atEnd);
        return false;
    }
    // Whether this is a regular file opened by its name: its bytes are the same whenever they are read, and
    // nobody else reads from it, so that reads may run ahead of the pass on a thread of their own.
    virtual bool isRegularFile() const { return false; }
    // Moves to `offset` from SEEK_SET, SEEK_CUR or SEEK_END and gives the new position, or -1 for a source
    // that is read front to back only (standard input, a pipe, a device, an archive's member).
    virtual qint64 seek(qint64 offset, int whence)
    {
        Q_UNUSED(offset);
        Q_UNUSED(whence);
        return -1;
    }
};

// Opens the file at `path` for reading, or standard input for "-". Throws the run's file-open error with the
// system's reason.
std::unique_ptr<ByteSource> openSource(const QString &path);

// A ZIP archive is read from its end, which a source read front to back (standard input, a pipe) gives last:
// its bytes, `prefix` (those read of it already) and then what `read` gives up to its end, are copied to an
// unnamed file in the folder for temporary files, which is given back standing after the prefix and is gone
// once it is closed, or the program ends however it ends. Throws the run's file-read error for `path` when
// that folder has no room for them or no file can be made there.
std::unique_ptr<ByteSource> spoolSource(QByteArrayView prefix,
                                        const std::function<qsizetype(char *buffer, qsizetype size)> &read,
                                        const QString &path);
