// The read window gives the file's bytes whatever the order of the reads:
// forward and backward walks, jumps, reads longer than the window and reads
// that run past the end.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "platform/table/cached_reader.h"
#include "platform/file/file.h"
#include "test_support.h"

namespace orv::table::testing {
namespace {

using file::File;

struct Read {
  uint64_t offset;
  size_t n;
};

// A name that matches no branch gives an empty list, so the names here and in the test's loop must
// agree exactly.
std::vector<Read> Walk(const char* pattern, uint64_t size) {
  std::vector<Read> reads;
  const std::string name = pattern;
  if (name == "forward") {
    for (uint64_t at = 0; at < size; at += 700) reads.push_back({at, 300});
  } else if (name == "backward") {
    // The offset is unsigned: stopping below 700 keeps the subtraction from wrapping round.
    for (uint64_t at = size - 300; at >= 700; at -= 700) reads.push_back({at, 300});
  } else if (name == "backward by records, forward within") {
    // As a show played backwards reads a record's memo values.
    for (uint64_t record = size - 4000; record >= 4000; record -= 4000)
      for (uint64_t at = record; at < record + 4000; at += 1000) reads.push_back({at, 600});
  } else if (name == "random") {
    std::mt19937 rng(7);
    for (int i = 0; i < 2000; ++i) reads.push_back({rng() % size, 1 + rng() % 5000});
  } else if (name == "longer than the window") {
    // The first read spans more than two windows; the next goes back before its start, the last
    // jumps far ahead.
    reads = {{10, CachedReader::kWindow * 2 + 3}, {5, 10}, {CachedReader::kWindow * 2, 100}};
  } else if (name == "past the end") {
    // Only 10 of the first 100 bytes exist, and the next two reads get none; the reads after them
    // must still work.
    reads = {{size - 10, 100}, {size, 1}, {size + 5000, 8}, {0, 8}, {size - 1, 1}};
  }
  return reads;
}

TEST(CachedReader, GivesTheFileBytesInAnyOrderOfReads) {
  ScratchDir dir;
  const std::string path = dir.file("data.bin");
  // The odd 12345 bytes leave the file's end inside a window rather than on its edge.
  std::string bytes(CachedReader::kWindow * 3 + 12345, '\0');
  std::mt19937 rng(20261222);
  for (char& c : bytes) c = static_cast<char>(rng());
  std::ofstream(path, std::ios::binary) << bytes;
  std::unique_ptr<File> file;
  ASSERT_TRUE(File::Open(path, File::Mode::kRead, &file).ok());

  for (const char* pattern : {"forward", "backward", "backward by records, forward within",
                              "random", "longer than the window", "past the end"}) {
    // A new reader for each pattern, so no window is carried over from the previous one.
    CachedReader reader(file.get());
    for (const Read& r : Walk(pattern, bytes.size())) {
      const uint8_t* data = nullptr;
      size_t got = 0;
      ASSERT_TRUE(reader.View(r.offset, r.n, &data, &got).ok()) << pattern;
      // The offset is tested first because the subtraction would wrap beyond the end: size + 5000
      // expects 0, size - 10 for 100 expects 10.
      const size_t expected =
          r.offset >= bytes.size() ? 0 : std::min<size_t>(r.n, bytes.size() - r.offset);
      ASSERT_EQ(got, expected) << pattern << " at " << r.offset << " for " << r.n;
      if (got > 0) {
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(data), got),
                  bytes.substr(static_cast<size_t>(r.offset), got))
            << pattern << " at " << r.offset << " for " << r.n;
      }
    }
  }
}

}  // namespace
}  // namespace orv::table::testing
