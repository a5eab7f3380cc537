// Files that other people's show sets put where the engine expects its own:
// special files named like a table's memo or index, files that shrink while
// they are open, and sparse files that claim gigabytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/table/index.h"
#include "platform/table/memo_file.h"
#include "platform/table/table.h"
#include "test_support.h"

namespace orv::table::testing {
namespace {

// A frames-like table: a memo per record and a structural index on FRAME.
// Big enough (with 5000 records) that both files span more than the
// engine's read window.
void MakeFrames(const std::string& path, int records) {
  TableSpec spec;
  spec.version = TableVersion::kVisualFoxPro;
  spec.fields = {{"FRAME", FieldType::kInteger, 4},
                 {"DESCRIPT", FieldType::kMemo, 4},
                 {"XNAME", FieldType::kCharacter, 250}};
  std::unique_ptr<TableFile> t;
  ASSERT_TRUE(TableFile::Create(path, spec, &t).ok());
  for (int i = 0; i < records; ++i) {
    uint32_t r;
    ASSERT_TRUE(t->Append({{0, Value::integer(i + 1)},
                           {1, Value::text("Frame " + std::to_string(i) + std::string(300, 'x'))}},
                          &r)
                    .ok());
  }
  ASSERT_TRUE(CreateIndex(*t, {TagSpec{"FRAME", "FRAME", "", false, false}}).ok());
}

std::string WithExtension(const std::string& dbf, const char* ext) {
  return std::filesystem::path(dbf).replace_extension(ext).string();
}

#ifndef _WIN32

// A blocked open would hang the test for ever: end it loudly instead.
class Watchdog {
 public:
  explicit Watchdog(unsigned seconds) { alarm(seconds); }
  ~Watchdog() { alarm(0); }
};

// Puts a FIFO at `path` (replacing what is there).
void MakeFifo(const std::string& path) {
  std::filesystem::remove(path);
  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
}

// A FIFO in place of the memo file or of the index: the open answers at
// once; without its memo the table is refused, without its index it still
// opens in record order and says why the index is missing.
TEST(OpenRegularFile, FifoInPlaceOfMemoOrIndexNeverBlocksTheTable) {
  Watchdog watchdog(30);
  ScratchDir dir;
  const std::string dbf = dir.file("exp_shw.dbf");
  MakeFrames(dbf, 5);

  MakeFifo(WithExtension(dbf, ".cdx"));
  std::unique_ptr<TableFile> t;
  ASSERT_TRUE(TableFile::Open(dbf, OpenOptions{}, &t).ok());
  EXPECT_FALSE(t->index_status().ok());
  EXPECT_NE(t->index_status().text().find("not a regular file"), std::string::npos)
      << t->index_status().text();
  Value v;
  ASSERT_TRUE(t->Read(3, 1, &v).ok());
  EXPECT_EQ(v.text_or_bytes().substr(0, 7), "Frame 2");
  t.reset();

  MakeFifo(WithExtension(dbf, ".fpt"));
  const Status s = TableFile::Open(dbf, OpenOptions{}, &t);
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.text().find("not a regular file"), std::string::npos) << s.text();
}

#endif  // !_WIN32

// Another program truncates the memo file and then the table while we read
// them (a set copied over the open one): every later read is an error that
// names the file, never a crash, and reading what is still there works.
TEST(ShrinkingFiles, ReadsAfterTruncationFailWithAnError) {
  ScratchDir dir;
  const std::string dbf = dir.file("exp_shw.dbf");
  MakeFrames(dbf, 5000);
  for (bool read_only : {true, false}) {
    SCOPED_TRACE(read_only ? "read only" : "read write");
    OpenOptions o;
    o.read_only = read_only;
    std::unique_ptr<TableFile> t;
    ASSERT_TRUE(TableFile::Open(dbf, o, &t).ok());
    std::vector<Value> row;
    bool deleted = false;
    ASSERT_TRUE(t->ReadRecord(1, &row, &deleted).ok());

    const std::string fpt = WithExtension(dbf, ".fpt");
    const auto fpt_size = std::filesystem::file_size(fpt);
    std::filesystem::resize_file(fpt, 4096);
    // Records 4500 on lie beyond the window the first read filled.
    int failures = 0;
    for (uint32_t r = 4500; r <= 5000; ++r) {
      const Status s = t->ReadRecord(r, &row, &deleted);
      if (!s.ok()) {
        ++failures;
        EXPECT_NE(s.text().find("exp_shw.fpt"), std::string::npos) << s.text();
      }
    }
    EXPECT_EQ(failures, 501);

    std::filesystem::resize_file(dbf, 1024);
    Value v;
    // Records outside the window the loop above left.
    const Status s = t->Read(2500, 0, &v);
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.text().find("exp_shw.dbf"), std::string::npos) << s.text();
    EXPECT_FALSE(t->ReadRecord(3000, &row, &deleted).ok());
    t.reset();
    ASSERT_GT(fpt_size, 0u);
    // A fresh table for the next round.
    std::filesystem::remove(dbf);
    std::filesystem::remove(fpt);
    std::filesystem::remove(WithExtension(dbf, ".cdx"));
    MakeFrames(dbf, 5000);
  }
}

#ifndef _WIN32

long PeakKilobytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// A memo file made sparse to claim gigabytes: a block that says it holds
// 3 GB (and the file really is 5 GB long, all holes) is refused before
// anything is allocated, and reading the other values costs no more memory
// than they hold.
TEST(SparseFiles, MemoryFollowsWhatIsRead) {
  ScratchDir dir;
  const std::string dbf = dir.file("exp_shw.dbf");
  MakeFrames(dbf, 3);
  const std::string fpt = WithExtension(dbf, ".fpt");
  std::filesystem::resize_file(fpt, uint64_t{5} << 30);  // holes: no disk space taken
  // Record 2's memo block now claims 3 GB.
  uint32_t block = 0;
  {
    std::FILE* f = std::fopen(fpt.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    uint8_t header[8];
    ASSERT_EQ(std::fread(header, 1, 8, f), 8u);
    const uint32_t block_size = uint32_t{header[6]} << 8 | header[7];
    // Blocks are laid out in append order: the second value follows the first.
    uint64_t at = (kFptHeaderSize + block_size - 1) / block_size * block_size;
    std::fseek(f, static_cast<long>(at + 4), SEEK_SET);
    uint8_t len[4];
    ASSERT_EQ(std::fread(len, 1, 4, f), 4u);
    const uint32_t first =
        uint32_t{len[0]} << 24 | uint32_t{len[1]} << 16 | uint32_t{len[2]} << 8 | len[3];
    at += (8 + first + block_size - 1) / block_size * block_size;
    block = static_cast<uint32_t>(at / block_size);
    const uint8_t huge[4] = {0xC0, 0x00, 0x00, 0x00};  // 3 GB
    std::fseek(f, static_cast<long>(at + 4), SEEK_SET);
    ASSERT_EQ(std::fwrite(huge, 1, 4, f), 4u);
    std::fclose(f);
  }
  const long before = PeakKilobytes();
  for (bool read_only : {true, false}) {
    OpenOptions o;
    o.read_only = read_only;
    std::unique_ptr<TableFile> t;
    ASSERT_TRUE(TableFile::Open(dbf, o, &t).ok());
    Value v;
    ASSERT_TRUE(t->Read(1, 1, &v).ok());
    EXPECT_EQ(v.text_or_bytes().substr(0, 7), "Frame 0");
    const Status s = t->Read(2, 1, &v);
    EXPECT_EQ(s.code(), Code::kCorrupt);
    EXPECT_NE(s.text().find("memo block " + std::to_string(block) + " says 3221225472 bytes"),
              std::string::npos)
        << s.text();
    ASSERT_TRUE(t->Read(3, 1, &v).ok());
    EXPECT_EQ(v.text_or_bytes().substr(0, 7), "Frame 2");
  }
  EXPECT_LT(PeakKilobytes() - before, 200 * 1024);
}

#else

TEST(OpenRegularFile, FifoInPlaceOfMemoOrIndexNeverBlocksTheTable) {
  GTEST_SKIP() << "FIFOs are POSIX";
}
TEST(SparseFiles, MemoryFollowsWhatIsRead) {
  GTEST_SKIP() << "sparse files and getrusage are POSIX here";
}

#endif  // !_WIN32

}  // namespace
}  // namespace orv::table::testing
