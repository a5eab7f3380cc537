// The B+tree of a tag over an in-memory table: bulk build, maintenance
// against a model, seeks and damaged files.
#include "platform/table/index_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <random>

#include "index_mem_table.h"

namespace orv::table::cdx {
namespace {

using testing::Field;
using testing::MemTable;
using testing::MemView;
namespace fs = std::filesystem;

// Builds index files over rows held in memory and compares what the tags return with orders
// computed by the tests. A change to a row takes three steps in a fixed order: BeforeChange, the
// change itself, AfterChange; an append needs the last step alone. The index owns a small view of
// the rows, while the test keeps the table and must keep it alive longer. The damage tests share a
// fixture that builds one good file, and each case patches a fresh copy of its bytes.
class TempDir {
 public:
  TempDir() {
    // The name of the running test and a random number keep directories apart when several test
    // processes run at once.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ =
        fs::temp_directory_path() / ("orv_index_" + std::string(info->test_suite_name()) + "_" +
                                     info->name() + "_" + std::to_string(std::random_device{}()));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  // Declare the directory before any object that holds a file open in it. Destruction runs in
  // reverse, so those files are then closed before the directory is removed.
  ~TempDir() { fs::remove_all(path_); }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// Fields: NAME C(20), NUM I, A I, B I. Tags over them as the show sets use.
std::vector<TagSpec> FiveTags() {
  // NAME folds case and NAMEDESC does not, so the two differ in more than direction. ModelKey
  // tells the tags apart by these names, and one test takes the ID tag by its position, 2.
  return {{"NAME", "UPPER(name)", "", false, false},
          {"NUM", "num", "", false, false},
          {"ID", "STR(a,6)+STR(b,6)", "", false, false},
          {"DELETED", "DELETED()", "", false, false},
          {"NAMEDESC", "name", "", false, true}};
}

MemTable FourFields() {
  // The tests get and set values by these positions: 0 for NAME, 1 for NUM, 2 for A, 3 for B.
  return MemTable({Field("NAME", FieldType::kCharacter, 20), Field("NUM", FieldType::kInteger, 4),
                   Field("A", FieldType::kInteger, 4), Field("B", FieldType::kInteger, 4)});
}

// Keys computed by the test, independently of the expression evaluator.
std::string ModelKey(const MemTable& t, const std::string& tag, uint32_t r) {
  const std::string name = t.Get(r, 0).as_text();
  if (tag == "NAME") {
    std::string k = name;
    // The cast to unsigned char is needed because toupper is undefined for negative values, and
    // 0xE9 in one of the names is negative where char is signed.
    for (char& c : k) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return k;
  }
  if (tag == "NUM") return EncodeIntegerKey(static_cast<int32_t>(t.Get(r, 1).as_integer()));
  if (tag == "ID") {
    char b[32];
    // Each number is right-aligned in six characters as STR does it, so a = 1 and b = 3 give "
    // 1     3". The tests keep both numbers at 999999 or below, so neither grows wider.
    std::snprintf(b, sizeof b, "%6lld%6lld", static_cast<long long>(t.Get(r, 2).as_integer()),
                  static_cast<long long>(t.Get(r, 3).as_integer()));
    return b;
  }
  if (tag == "DELETED") return t.Deleted(r) ? "T" : "F";
  return name;  // NAMEDESC
}

// Record numbers in the tag's order as the model sees it.
std::vector<uint32_t> ModelOrder(const MemTable& t, const TagSpec& spec) {
  std::vector<std::pair<std::string, uint32_t>> v;
  for (uint32_t r = 1; r <= t.RecordCount(); ++r) v.push_back({ModelKey(t, spec.name, r), r});
  // Equal keys fall back on the record number. The reversal below therefore also turns ties round
  // in a descending tag, with the highest record first.
  std::sort(v.begin(), v.end());
  std::vector<uint32_t> out;
  for (auto& e : v) out.push_back(e.second);
  if (spec.descending) std::reverse(out.begin(), out.end());
  return out;
}

// A backward walk is turned round before it is returned, so both directions can be compared with
// the same expected list. The loop ends on an error or on record 0, and the check after it tells
// the two apart.
std::vector<uint32_t> Walk(StructuralIndex& index, const std::string& tag, bool backwards = false) {
  std::unique_ptr<RecordOrder> order;
  EXPECT_TRUE(index.OpenOrder(tag, &order).ok());
  std::vector<uint32_t> out;
  uint32_t r = 0;
  Status s = backwards ? order->Last(&r) : order->First(&r);
  while (s.ok() && r != 0) {
    out.push_back(r);
    s = backwards ? order->Prev(&r) : order->Next(&r);
  }
  EXPECT_TRUE(s.ok()) << s.ToString();
  if (backwards) std::reverse(out.begin(), out.end());
  return out;
}

std::string RandomName(std::mt19937& rng) {
  static const char* kStems[] = {"smith", "Smith", "SMITHSON", "jones",   "Jon",
                                 "",      "zz",    "a b",      "\xe9mile"};
  std::string s = kStems[rng() % 9];
  const int extra = static_cast<int>(rng() % 4);
  for (int i = 0; i < extra; ++i) s.push_back(static_cast<char>('a' + rng() % 3));
  // MemTable keeps a value just as it was given, so the blanks that fill a character field have to
  // be added here.
  s.resize(20, ' ');
  return s;
}

std::unique_ptr<CdxIndex> Reopen(const std::string& path, const MemTable& t) {
  std::unique_ptr<IndexFile> f;
  // The index file takes ownership of its source, so it is given a view; the rows stay with the
  // test. The result is null if the open fails, which callers check before use.
  const Status s = IndexFile::Open(path, std::make_unique<MemView>(t), &f);
  EXPECT_TRUE(s.ok()) << s.ToString();
  return f ? std::make_unique<CdxIndex>(std::move(f)) : nullptr;
}

TEST(IndexTreeTest, RandomOperationsMatchAModelAfterReopenAndRebuild) {
  TempDir dir;
  const std::string path = dir.File("t.cdx");
  MemTable t = FourFields();
  std::mt19937 rng(12345);
  // A small set of rows goes through the bulk build first, so the changes that follow work on a
  // tree that Build made and not on an empty one.
  for (int i = 0; i < 50; ++i) {
    t.Append({Value::text(RandomName(rng)), Value::integer(static_cast<int>(rng() % 1000) - 500),
              Value::integer(rng() % 20), Value::integer(rng() % 1000)});
  }
  ASSERT_TRUE(IndexFile::Build(path, MemView(t), FiveTags()).ok());
  std::unique_ptr<CdxIndex> index = Reopen(path, t);
  ASSERT_TRUE(index);
  for (int op = 0; op < 10000; ++op) {
    const int kind = static_cast<int>(rng() % 10);
    if (kind < 4 || t.RecordCount() == 0) {  // append
      // Four operations in ten append, so the table grows to several thousand rows and the trees
      // have to grow with it.
      const uint32_t r = t.Append({Value::text(RandomName(rng)),
                                   Value::integer(static_cast<int>(rng() % 100000) - 50000),
                                   Value::integer(rng() % 30), Value::integer(rng() % 999999)});
      // A new record has no earlier keys, so there is no BeforeChange for it.
      ASSERT_TRUE(index->AfterChange(r).ok());
      continue;
    }
    const uint32_t r = 1 + static_cast<uint32_t>(rng() % t.RecordCount());
    // Must come before the row changes: MemTable overwrites values in place, and afterwards the
    // old key could no longer be computed.
    ASSERT_TRUE(index->BeforeChange(r).ok());
    // Each kind touches different tags: a name moves entries in NAME and NAMEDESC, num in NUM, b
    // in ID, and the deletion mark in DELETED.
    switch (kind) {
      case 4:
      case 5:
        t.Set(r, 0, Value::text(RandomName(rng)));
        break;
      case 6:
        t.Set(r, 1, Value::integer(static_cast<int>(rng() % 100000) - 50000));
        break;
      case 7:
        t.Set(r, 3, Value::integer(rng() % 999999));
        break;
      default:
        t.SetDeleted(r, !t.Deleted(r));
        break;
    }
    const Status s = index->AfterChange(r);
    ASSERT_TRUE(s.ok()) << "op " << op << ": " << s.ToString();
  }
  // The index is let go before the file is opened again, so the comparison runs on what was
  // stored.
  index.reset();
  index = Reopen(path, t);
  ASSERT_TRUE(index);
  for (const TagSpec& spec : FiveTags()) {
    EXPECT_EQ(Walk(*index, spec.name), ModelOrder(t, spec)) << spec.name;
    EXPECT_EQ(Walk(*index, spec.name, true), ModelOrder(t, spec)) << spec.name << " backwards";
  }
  // The same after a rebuild from the records.
  index.reset();
  ASSERT_TRUE(IndexFile::Build(path, MemView(t), FiveTags()).ok());
  index = Reopen(path, t);
  for (const TagSpec& spec : FiveTags())
    EXPECT_EQ(Walk(*index, spec.name), ModelOrder(t, spec)) << spec.name;
}

TEST(IndexTreeTest, RemovingEveryRecordEmptiesTheTreeAndItGrowsAgain) {
  TempDir dir;
  const std::string path = dir.File("t.cdx");
  MemTable t = FourFields();
  std::mt19937 rng(7);
  // Column a takes the values 0 to 6 and b equals i, so the ID keys start out in seven groups
  // spread over the whole tree.
  for (int i = 0; i < 3000; ++i)
    t.Append({Value::text(RandomName(rng)), Value::integer(i), Value::integer(i % 7),
              Value::integer(i)});
  ASSERT_TRUE(IndexFile::Build(path, MemView(t), FiveTags()).ok());
  auto index = Reopen(path, t);
  for (uint32_t r = 1; r <= t.RecordCount(); ++r) {
    ASSERT_TRUE(index->BeforeChange(r).ok());
    // Each step takes one entry from its old place and adds one behind the others, since 999999 is
    // above the old values of 0 to 6. After the last step none of the original ID keys is left.
    // The new keys differ in b alone, so the expected order is simply records 1 to 3000.
    t.Set(r, 2, Value::integer(999999));  // every key of ID moves to the end...
    ASSERT_TRUE(index->AfterChange(r).ok());
  }
  const TagSpec id = FiveTags()[2];
  EXPECT_EQ(Walk(*index, "ID"), ModelOrder(t, id));
}

TEST(IndexTreeTest, SeeksExactAndPrefixInBothDirections) {
  TempDir dir;
  const std::string path = dir.File("t.cdx");
  MemTable t = FourFields();
  const char* names[] = {"beta", "alpha", "beta", "alphabet", "gamma", "beta"};
  // Record i + 1 gets name i, so "beta" is held by records 1, 3 and 6. NUM repeats 0, 10, 20,
  // which makes record 2 the first with 10 and record 3 the first with 20.
  for (int i = 0; i < 6; ++i) {
    std::string n = names[i];
    n.resize(20, ' ');
    t.Append({Value::text(n), Value::integer(10 * (i % 3)), Value::integer(1), Value::integer(i)});
  }
  ASSERT_TRUE(IndexFile::Build(path, MemView(t), FiveTags()).ok());
  auto index = Reopen(path, t);
  struct Case {
    const char* tag;
    Value key;
    bool exact;
    uint32_t want;  // 0: miss
  };
  // A search that is not exact matches the beginning of a key; an exact one matches the key with
  // its blanks. In the descending tag the records run 5, 6, 3, 1, 4, 2, so "beta" gives 6 and not
  // 1, and the prefix "alpha" meets "alphabet" first.
  const Case cases[] = {
      {"NAME", Value::text("BETA"), false, 1},  // first of three duplicates
      {"NAME", Value::text("ALPHA"), true, 2},  // exact: not "ALPHABET"
      {"NAME", Value::text("ALPHAB"), false, 4},
      {"NAME", Value::text("ALPHAB"), true, 0},
      {"NAME", Value::text("DELTA"), false, 0},
      {"NAME", Value::text("ZZZ"), false, 0},        // past the last key
      {"NAME", Value::text(""), false, 2},           // empty prefix: the first entry
      {"NAMEDESC", Value::text("beta"), false, 6},   // descending: last record first
      {"NAMEDESC", Value::text("alpha"), false, 4},  // "alphabet" comes before "alpha"
      {"NAMEDESC", Value::text("alpha"), true, 2},
      {"NAMEDESC", Value::text("gamma"), false, 5},
      {"NAMEDESC", Value::text("omega"), false, 0},
      {"NAMEDESC", Value::text("aaa"), false, 0},
      {"NUM", Value::integer(10), false, 2},
      {"NUM", Value::number(20), false, 3},
      {"NUM", Value::integer(15), false, 0},
      {"ID", Value::text("     1     3"), true, 4},
      {"ID", Value::text("     1"), false, 1},
      {"DELETED", Value::logical(true), false, 0},
      {"DELETED", Value::logical(false), false, 1},
  };
  for (const Case& c : cases) {
    std::unique_ptr<RecordOrder> order;
    ASSERT_TRUE(index->OpenOrder(c.tag, &order).ok());
    // Both variables start with values that are wrong for a miss, so Seek has to set them itself.
    uint32_t r = 99;
    bool found = true;
    ASSERT_TRUE(order->Seek(c.key, c.exact, &r, &found).ok());
    EXPECT_EQ(r, c.want) << c.tag << " " << (c.key.is_text() ? c.key.as_text() : "");
    EXPECT_EQ(found, c.want != 0) << c.tag;
    uint32_t next = 0;
    ASSERT_TRUE(order->Next(&next).ok());
    if (c.want == 0) {
      EXPECT_EQ(next, 0u) << "a miss leaves the order at its end";
    }
  }
  // After a hit the walk goes on from the found entry.
  std::unique_ptr<RecordOrder> order;
  // The BETA entries are records 1, 3 and 6, and "gamma" in record 5 follows them, which gives the
  // list expected below.
  ASSERT_TRUE(index->OpenOrder("name", &order).ok());  // names ignore case
  uint32_t r = 0;
  bool found = false;
  ASSERT_TRUE(order->Seek(Value::text("BETA"), false, &r, &found).ok());
  std::vector<uint32_t> rest = {r};
  while (order->Next(&r).ok() && r) rest.push_back(r);
  EXPECT_EQ(rest, (std::vector<uint32_t>{1, 3, 6, 5}));
  // Three entries have this key, so the place has to be found by record number as well as by key.
  // Going back from record 3 then gives record 1.
  ASSERT_TRUE(order->PositionAt(3).ok());
  ASSERT_TRUE(order->Prev(&r).ok());
  EXPECT_EQ(r, 1u);
}

TEST(IndexTreeTest, UniqueAndForTags) {
  TempDir dir;
  const std::string path = dir.File("t.cdx");
  MemTable t = FourFields();
  // Odd records are named "a" and even ones "b", so a unique tag keeps just the first of each,
  // records 1 and 2.
  for (int i = 0; i < 6; ++i)
    t.Append({Value::text(std::string(i % 2 ? "b" : "a") + std::string(19, ' ')), Value::integer(i),
              Value::integer(0), Value::integer(0)});
  t.SetDeleted(3, true);
  // U is unique. LIVE has a FOR condition that depends on the deletion mark, so changing the mark
  // must add or remove an entry and not only move one.
  const std::vector<TagSpec> specs = {{"U", "name", "", true, false},
                                      {"LIVE", "num", ".NOT.DELETED()", false, false}};
  ASSERT_TRUE(IndexFile::Build(path, MemView(t), specs).ok());
  auto index = Reopen(path, t);
  EXPECT_EQ(Walk(*index, "U"), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(Walk(*index, "LIVE"), (std::vector<uint32_t>{1, 2, 4, 5, 6}));
  ASSERT_TRUE(index->BeforeChange(3).ok());
  // Recalling record 3 makes its condition true, so an entry appears where none was. Deleting
  // record 5 does the reverse.
  t.SetDeleted(3, false);
  ASSERT_TRUE(index->AfterChange(3).ok());
  ASSERT_TRUE(index->BeforeChange(5).ok());
  t.SetDeleted(5, true);
  ASSERT_TRUE(index->AfterChange(5).ok());
  EXPECT_EQ(Walk(*index, "LIVE"), (std::vector<uint32_t>{1, 2, 3, 4, 6}));
  // The name "c" is new to the unique tag, so record 7 must get an entry there.
  const uint32_t r = t.Append({Value::text("c" + std::string(19, ' ')), Value::integer(9),
                               Value::integer(0), Value::integer(0)});
  ASSERT_TRUE(index->AfterChange(r).ok());
  EXPECT_EQ(Walk(*index, "U"), (std::vector<uint32_t>{1, 2, 7}));
}

// ---- damaged files

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
// Replaces the whole file. The stream closes on return, so an open that follows sees the complete
// bytes.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Builds an index of 2000 names and keeps its bytes as a clean starting point. Along with them it
// notes where the tag's header and root node lie, since the patches are made at offsets from those
// two.
class DamagedIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("t.cdx");
    for (int i = 0; i < 2000; ++i) {
      // 7919 has no common factor with 2000, so the numbers 0 to 1999 each occur once in a
      // scrambled order. No two names are equal, and "name1999" is certain to exist for the search
      // in OpenAndWalk.
      std::string n = "name" + std::to_string(i * 7919 % 2000);
      n.resize(20, ' ');
      t_.Append({Value::text(n), Value::integer(i), Value::integer(i % 9), Value::integer(i)});
    }
    ASSERT_TRUE(IndexFile::Build(path_, MemView(t_), {{"NAME", "name", "", false, false}}).ok());
    bytes_ = ReadBytes(path_);
    std::unique_ptr<IndexFile> f;
    ASSERT_TRUE(IndexFile::Open(path_, std::make_unique<MemView>(t_), &f).ok());
    tag_header_ = f->tags()[0].header_offset;
    root_ = f->tags()[0].header.root;
    // The patches overwrite child pointers in the root, which a root that is itself a leaf does
    // not have.
    ASSERT_EQ(GetU16(bytes_.data() + root_) & kAttrLeaf, 0) << "the tag needs interior nodes";
  }
  // The tag's root (interior) node and its first child (a leaf or interior).
  uint32_t FirstChild() const { return GetU32BE(bytes_.data() + root_ + 12 + 20 + 4); }
  uint32_t FirstLeaf() const {
    // Follows the first child of each node down until a node has the leaf bit set.
    uint32_t at = root_;
    while ((GetU16(bytes_.data() + at) & kAttrLeaf) == 0)
      at = GetU32BE(bytes_.data() + at + 12 + 20 + 4);
    return at;
  }
  // Opens the patched file and walks the tag; returns the first error.
  Status OpenAndWalk(const std::string& patched) {
    WriteBytes(path_, patched);
    std::unique_ptr<IndexFile> f;
    Status s = IndexFile::Open(path_, std::make_unique<MemView>(t_), &f);
    if (!s.ok()) return s;
    CdxIndex index(std::move(f));
    std::unique_ptr<RecordOrder> order;
    if (!(s = index.OpenOrder("NAME", &order)).ok()) return s;
    uint32_t r = 0;
    size_t steps = 0;
    for (s = order->First(&r); s.ok() && r != 0; s = order->Next(&r)) {
      // The tag has 2000 entries, so 100000 steps mean the chain goes round. Returning Ok then
      // fails the case, because each one expects an error code.
      if (++steps > 100000) return Status::Ok();  // would be endless
    }
    if (!s.ok()) return s;
    bool found = false;
    // A walk that met no error is followed by a search for a name the table holds, so damage that
    // shows only in a lookup is caught as well.
    return order->Seek(Value::text("name1999"), false, &r, &found);
  }

  // Declared first so that it is destroyed last, after the other members.
  TempDir dir_;
  std::string path_;
  MemTable t_ = FourFields();
  std::string bytes_;
  uint32_t tag_header_ = 0;
  uint32_t root_ = 0;
};

TEST_F(DamagedIndexTest, EachDamageIsAClearError) {
  struct Case {
    const char* what;
    std::function<void(std::string&)> patch;
    Code code;
    const char* says;
  };
  // Each patch damages one thing and names the code and the words expected for it. The offsets
  // 0x7FFFFE00 and 0x00FFFE00 are multiples of 512, so they fail for lying past the end, while the
  // first child plus 3 fails for its alignment. "nope" is as long as the "name" it replaces, so no
  // length has to change. A key length of 600 is too large for a node; 30 would fit one but
  // contradicts nodes written with 20.
  const Case cases[] = {
      {"root pointer outside the file",
       [&](std::string& b) { PutU32(b.data() + tag_header_, 0x7FFFFE00); }, Code::kCorrupt,
       "outside the file"},
      {"child pointer outside the file",
       [&](std::string& b) { PutU32BE(b.data() + root_ + 12 + 24, 0x00FFFE00); }, Code::kCorrupt,
       "outside the file"},
      {"child pointer not on a node boundary",
       [&](std::string& b) { PutU32BE(b.data() + root_ + 12 + 24, FirstChild() + 3); },
       Code::kCorrupt, "outside the file"},
      {"leaf chain loops back",
       [&](std::string& b) {
         // The second leaf's next link, 8 bytes into the node, is pointed back at the first leaf.
         // A walk would then go between the two for ever unless the reader notices.
         const uint32_t l = FirstLeaf();
         const uint32_t next = GetU32(b.data() + l + 8);
         PutU32(b.data() + next + 8, l);
       },
       Code::kCorrupt, "loop"},
      {"node is its own child",
       [&](std::string& b) { PutU32BE(b.data() + root_ + 12 + 24, root_); }, Code::kCorrupt,
       "own descendant"},
      {"key length does not fit a node",
       [&](std::string& b) { PutU16(b.data() + tag_header_ + 12, 600); }, Code::kCorrupt,
       "key length"},
      {"key length does not fit the nodes",
       [&](std::string& b) { PutU16(b.data() + tag_header_ + 12, 30); }, Code::kCorrupt,
       "do not fit the node"},
      {"unknown expression",
       [&](std::string& b) { std::memcpy(b.data() + tag_header_ + 512, "nope", 4); },
       Code::kUnsupported, "unknown field nope"},
      {"directory entry outside the file",
       [&](std::string& b) {
         // The directory is decoded, changed and encoded again, because the entries of a leaf are
         // packed and cannot be patched as plain numbers. The record number in a directory entry
         // is the offset of a tag's header.
         const uint32_t d = GetU32(b.data());
         Node dir;
         ASSERT_TRUE(DecodeNode(b.data() + d, kDirectoryKeyLength, ' ', "dir", &dir).ok());
         dir.entries[0].recno = 0xFFFF00;
         ASSERT_TRUE(EncodeNode(dir, kDirectoryKeyLength, ' ', b.data() + d));
       },
       Code::kCorrupt, "outside the file"},
      {"file cut short", [&](std::string& b) { b.resize(700); }, Code::kCorrupt, "too short"},
  };
  for (const Case& c : cases) {
    // Patches work on a copy, so damage from one case does not carry over into the next.
    std::string b = bytes_;
    c.patch(b);
    const Status s = OpenAndWalk(b);
    EXPECT_EQ(s.code(), c.code) << c.what << ": " << s.ToString();
    // The text is checked as well as the code, since several kinds of damage share kCorrupt and
    // the wrong check could otherwise pass for the right one.
    EXPECT_NE(s.text().find(c.says), std::string::npos) << c.what << ": " << s.ToString();
  }
  // Writing the original bytes back and walking them shows that the errors above came from the
  // patches and not from the file as it was built.
  EXPECT_TRUE(OpenAndWalk(bytes_).ok()) << "the undamaged file walks";
}

}  // namespace
}  // namespace orv::table::cdx
