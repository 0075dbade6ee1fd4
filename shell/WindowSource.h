#pragma once

#include "platform/ByteSource.h"

#include <functional>
#include <memory>

class QString;

// Opens a file for the window's run, which must never leave the window frozen: a regular file (and what the
// system refuses itself: a folder, a missing file) as the CLI opens it; a device is refused, since it may
// never end or never send anything; a pipe (a FIFO, a process substitution) is opened without waiting for a
// writer and accepted once it has data. While the pipe has nothing to read, `waiting` is called every few
// milliseconds; true ends the load with the cancelled error. Throws the run's file-open error.
std::unique_ptr<ByteSource> openForWindow(const QString &path, const std::function<bool()> &waiting);

// How long a pipe may stay without data before the window refuses it.
inline constexpr int kPipeDataWaitMs = 2000;
