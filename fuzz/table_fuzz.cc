// link: orv_table
// Feeds bytes to the table and memo readers as a ".dbf" alone or split into
// a ".dbf" and its memo file, then opens it, reads its structure and every
// field of every record, and walks it with a cursor.
//
// Input: byte 0 bit 0 = split, bit 1 = open for reading only (mapped
// reads); when split, bytes 1-2 (LE) are the ".dbf" length and the rest is
// the memo file (written as both ".fpt" and ".dbt").
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/table/table.h"

namespace {

std::string Folder() {
  static const std::string folder = [] {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(base) + "/orv_table_fuzz_" + std::to_string(getpid());
  }();
  return folder;
}

void RemoveFolder() {
  for (const char* ext : {".dbf", ".fpt", ".dbt"}) unlink((Folder() + "/t" + ext).c_str());
  rmdir(Folder().c_str());
}

void Write(const std::string& path, const uint8_t* data, size_t n) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  if (n) std::fwrite(data, 1, n, f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static bool made = [] {
    const bool ok = mkdir(Folder().c_str(), 0700) == 0 || access(Folder().c_str(), W_OK) == 0;
    if (ok) std::atexit(RemoveFolder);
    return ok;
  }();
  if (!made) return 0;
  const bool split = data[0] & 1;
  const bool read_only = data[0] & 2;
  const uint8_t* dbf = data + 1;
  size_t dbf_size = size - 1;
  const uint8_t* memo = nullptr;
  size_t memo_size = 0;
  if (split && size >= 3) {
    const size_t want = data[1] | size_t{data[2]} << 8;
    dbf = data + 3;
    dbf_size = std::min(want, size - 3);
    memo = dbf + dbf_size;
    memo_size = size - 3 - dbf_size;
  }
  const std::string base = Folder() + "/t";
  Write(base + ".dbf", dbf, dbf_size);
  if (memo) {
    Write(base + ".fpt", memo, memo_size);
    Write(base + ".dbt", memo, memo_size);
  } else {
    unlink((base + ".fpt").c_str());
    unlink((base + ".dbt").c_str());
  }

  using namespace orv::table;
  OpenOptions options;
  options.read_only = read_only;
  Session session;
  Cursor* cursor = nullptr;
  if (!session.Use(base + ".dbf", "F", options, &cursor).ok()) return 0;
  TableFile& t = cursor->file();
  size_t sink = t.fields().size() + t.header_length() + t.record_length() + t.memo_block_size();
  std::vector<orv::Value> row;
  for (uint32_t r = 1; r <= t.record_count() + 1; ++r) {
    for (size_t f = 0; f < t.fields().size(); ++f) {
      orv::Value v;
      if (t.Read(r, static_cast<int>(f), &v).ok()) sink += v.text_or_bytes().size();
    }
    bool deleted = false;
    if (r <= t.record_count() && t.ReadRecord(r, &row, &deleted).ok()) sink += row.size() + deleted;
  }
  session.set_hide_deleted(true);
  if (cursor->GoTop().ok()) {
    for (int steps = 0; !cursor->eof() && steps < 100000; ++steps)
      if (!cursor->Skip(1).ok()) break;
  }
  if (cursor->GoBottom().ok()) (void)cursor->Skip(-3);
  if (sink == 0xFFFFFFFF) std::puts("");
  return 0;
}
