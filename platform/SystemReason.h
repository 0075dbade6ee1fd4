#pragma once

#include <QString> // for QString

// Why a write failed, in German for the causes a user meets, from the system's error number: a full disk, no
// inodes left, a quota, no permission, a read-only file system, a missing folder, a name too long...
QString writeFailureReason(int error);
