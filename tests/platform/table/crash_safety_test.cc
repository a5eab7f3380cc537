// Structure changes under crashes, the way storage engines test it: a child
// process runs the change and is stopped dead at its first, second, third
// ... change to a file (creation, write, flush, rename, removal); then the
// table is opened again. Every time it must read exactly as before the
// change or exactly as after it, and nothing of the old or new table may be
// lost.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "platform/file/file.h"
#include "platform/table/index.h"
#include "platform/table/table.h"
#include "test_support.h"

namespace orv::table::testing {
namespace {

using file::File;

#ifndef _WIN32

namespace fs = std::filesystem;

std::string Describe(const Value& v) {
  if (v.is_numeric()) return std::to_string(v.to_double());
  if (v.kind() == Value::Kind::Text || v.kind() == Value::Kind::Binary) return v.text_or_bytes();
  return kind_name(v.kind());
}

// Field names, then every record with its deletion mark and values.
std::string Snapshot(const std::string& dbf) {
  std::unique_ptr<TableFile> t;
  const Status s = TableFile::Open(dbf, OpenOptions{}, &t);
  if (!s.ok()) return "cannot open: " + s.ToString();
  std::string out;
  for (const auto& f : t->fields()) out += f.name + ",";
  out += "\n";
  std::vector<Value> row;
  for (uint32_t r = 1; r <= t->record_count(); ++r) {
    bool deleted = false;
    const Status rs = t->ReadRecord(r, &row, &deleted);
    if (!rs.ok()) return out + "cannot read: " + rs.ToString();
    out += deleted ? "*" : " ";
    for (const Value& v : row) out += Describe(v) + "|";
    out += "\n";
  }
  return out;
}

void MakeTable(const std::string& dbf) {
  TableSpec spec;
  spec.version = TableVersion::kVisualFoxPro;
  spec.fields = {{"FRAME", FieldType::kInteger, 4},
                 {"NAME", FieldType::kCharacter, 20},
                 {"DESCRIPT", FieldType::kMemo, 4}};
  std::unique_ptr<TableFile> t;
  ASSERT_TRUE(TableFile::Create(dbf, spec, &t).ok());
  for (int i = 0; i < 8; ++i) {
    uint32_t r;
    ASSERT_TRUE(
        t->Append({{0, Value::integer(8 - i)},
                   {1, Value::text("frame " + std::to_string(i))},
                   {2, Value::text(std::string(static_cast<size_t>(40 + i * 13), 'a' + i % 26))}},
                  &r)
            .ok());
    if (i % 5 == 2) {
      ASSERT_TRUE(t->SetDeleted(r, true).ok());
    }
  }
  ASSERT_TRUE(CreateIndex(*t, {TagSpec{"FRAME", "FRAME", "", false, false},
                               TagSpec{"NAME", "UPPER(NAME)", "", false, false}})
                  .ok());
}

// Every file of `folder` with its bytes.
std::map<std::string, std::string> Files(const std::string& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) {
    std::ifstream in(e.path(), std::ios::binary);
    out[e.path().filename().string()].assign(std::istreambuf_iterator<char>(in), {});
  }
  return out;
}

int g_countdown = 0;
void StopHere(const char*, const std::string&) {
  if (--g_countdown == 0) _exit(77);
}

// Runs `change` in a child stopped at its n-th file change; true when the
// child got that far (false: the change has fewer steps and completed).
bool CrashAt(int n, const std::function<Status()>& change) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    g_countdown = n;
    File::SetFaultHook(StopHere);
    const Status s = change();
    _exit(s.ok() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  const int code = WEXITSTATUS(status);
  EXPECT_TRUE(code == 77 || code == 0) << "the change failed by itself at step " << n;
  return code == 77;
}

struct Change {
  const char* name;
  std::function<Status(const std::string& dbf)> run;
};

TEST(StructureChangeCrash, LeavesTheOldOrTheNewTableWhole) {
  const std::vector<Change> changes = {
      {"add a column",
       [](const std::string& dbf) {
         return AddColumn(dbf, {"PLACE", FieldType::kCharacter, 12});
       }},
      {"add a memo column",
       [](const std::string& dbf) {
         return AddColumn(dbf, {"NOTES", FieldType::kMemo, 4});
       }},
      {"drop the only memo column",
       [](const std::string& dbf) { return DropColumn(dbf, "DESCRIPT"); }},
      {"drop an indexed column", [](const std::string& dbf) { return DropColumn(dbf, "NAME"); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    // In memory where the system has a memory file system: every crash
    // point flushes files, which on a loaded disk takes long.
    ScratchDir dir(fs::is_directory("/dev/shm") ? "/dev/shm" : "");
    const std::string dbf = dir.file("exp_shw.dbf");
    MakeTable(dbf);
    const std::string before = Snapshot(dbf);
    // The outcome of an uninterrupted change, on a copy.
    const std::string copy_dir = dir.file("copy");
    fs::create_directory(copy_dir);
    for (const char* ext : {".dbf", ".fpt", ".cdx"})
      fs::copy_file(dir.file(std::string("exp_shw") + ext), copy_dir + "/exp_shw" + ext);
    ASSERT_TRUE(change.run(copy_dir + "/exp_shw.dbf").ok());
    const std::string after = Snapshot(copy_dir + "/exp_shw.dbf");
    ASSERT_NE(before, after);

    int steps = 0;
    for (int n = 1; n < 200; ++n) {
      // A fresh table for every crash point.
      const std::string run_dir = dir.file("run" + std::to_string(n));
      fs::create_directory(run_dir);
      for (const char* ext : {".dbf", ".fpt", ".cdx"})
        fs::copy_file(dir.file(std::string("exp_shw") + ext), run_dir + "/exp_shw" + ext);
      const std::string path = run_dir + "/exp_shw.dbf";
      const bool crashed = CrashAt(n, [&] { return change.run(path); });
      // An open for reading changes no file, whatever the crash left.
      const auto left = Files(run_dir);
      {
        std::unique_ptr<TableFile> t;
        OpenOptions read_only;
        read_only.read_only = true;
        (void)TableFile::Open(path, read_only, &t);
      }
      EXPECT_EQ(Files(run_dir), left) << "a read-only open after a crash at step " << n;
      const std::string now = Snapshot(path);
      EXPECT_TRUE(now == before || now == after) << "after a crash at step " << n << ":\n" << now;
      // The open for writing finished what the journal said, or there was none.
      EXPECT_FALSE(fs::exists(run_dir + "/exp_shw_orvjournal.txt")) << "step " << n;
      if (!crashed) {
        EXPECT_EQ(now, after);
        break;
      }
      ++steps;
      // The next change on the same table works and leaves no leftovers.
      EXPECT_TRUE(AddColumn(path, {"LATER", FieldType::kCharacter, 3}).ok()) << "step " << n;
      std::unique_ptr<TableFile> t;
      ASSERT_TRUE(TableFile::Open(path, OpenOptions{}, &t).ok());
      EXPECT_EQ(t->fields().back().name, "LATER");
      t.reset();
      for (const auto& entry : fs::directory_iterator(run_dir)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find("_orv"), std::string::npos)
            << "left over after step " << n << ": " << name;
      }
      fs::remove_all(run_dir);
    }
    EXPECT_GT(steps, 3);
    std::printf("%s: %d crash points\n", change.name, steps);
  }
}

// Dropping a column that a tag's key uses takes that tag away; the other
// tags of the index stay usable.
TEST(StructureChangeCrash, DroppingAnIndexedColumnKeepsTheOtherTags) {
  ScratchDir dir;
  const std::string dbf = dir.file("exp_shw.dbf");
  MakeTable(dbf);
  ASSERT_TRUE(DropColumn(dbf, "NAME").ok());
  Session session;
  ASSERT_TRUE(session.Use(dbf, "frames", OpenOptions{}).ok());
  Cursor* c = session.Selected();
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->file().index_status().ok()) << c->file().index_status().ToString();
  ASSERT_TRUE(c->SetOrder("FRAME").ok());
  ASSERT_TRUE(c->GoTop().ok());
  Value v;
  ASSERT_TRUE(c->Get("FRAME", &v).ok());
  EXPECT_EQ(v.to_double(), 1.0);
  EXPECT_FALSE(c->SetOrder("NAME").ok());
}

#endif  // !_WIN32

}  // namespace
}  // namespace orv::table::testing
