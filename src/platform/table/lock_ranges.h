// Byte ranges of a ".dbf" that carry this engine's locks. They lie far
// beyond any real data (a table is at most 4 GiB), so locking them never
// stops anyone from reading or writing records.
//
//   kOpenLock    every open holds it: shared by shared opens, exclusive by
//                an exclusive open, so one excludes the other
//   kTableLock   the whole-table lock (FLOCK), exclusive (on POSIX a flock(2)
//                of the file instead, which read-only handles can take)
//   kAppendLock  held briefly while a record is appended and the header's
//                record count moves on
//   kMemoAppendLock  (on the memo file) held while a value is appended to
//                it and its next-free-block pointer moves on
//   kRecordLockBase + n  the lock of record n (RLOCK), exclusive
#pragma once

#include <cstdint>

namespace orv::table {

constexpr uint64_t kLockBase = uint64_t{1} << 40;
constexpr uint64_t kOpenLock = kLockBase;
constexpr uint64_t kTableLock = kLockBase + 1;
constexpr uint64_t kAppendLock = kLockBase + 2;
constexpr uint64_t kMemoAppendLock = kLockBase + 3;
constexpr uint64_t kRecordLockBase = kLockBase + 16;

}  // namespace orv::table
