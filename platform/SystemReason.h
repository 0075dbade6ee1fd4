#pragma once

#include <QString> // for QString

// Why a write failed, in German for the causes a user meets, from the system's error number: a full disk, no
// inodes left, a quota, no permission, a read-only file system, a missing folder, a name too long, a reader
// gone; an error without a text of its own is named by its number and its symbol (EXDEV).
QString writeFailureReason(int error);

// What stopped the program's work, in German, for the signals that ask a program to end: SIGINT (Ctrl+C),
// SIGTERM and SIGHUP. Starts a sentence.
QString signalReason(int signal);
