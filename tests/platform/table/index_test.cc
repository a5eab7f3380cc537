// The structural index through the engine: tables created with tags, kept
// up to date by every change, reread from fresh opens, rebuilt, damaged.
#include "platform/table/index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/table/cdx_format.h"
#include "platform/table/expr.h"
#include "platform/table/key.h"
#include "../../support/native_path.h"
#include "test_support.h"

namespace orv::table {
namespace {

using testing::ScratchDir;
namespace fs = std::filesystem;

// Creates real table files in a scratch directory, gives them tags, changes records and compares
// the order the index yields with an order known beforehand. Small helpers build the tables and
// walk a tag from its first entry to its last, returning record numbers. The randomized test works
// out its expected order from its own copy of the rows. To check what was stored, a test lets go
// of the table object and opens the path again. The damage tests patch the bytes of the index file
// between those two steps.
FieldDef F(const char* name, FieldType type, int width, int decimals = 0) {
  FieldDef f;
  f.name = name;
  f.type = type;
  f.width = width;
  f.decimals = decimals;
  return f;
}

// The frames table of a show set, as far as its tags need it.
TableSpec FramesSpec() {
  TableSpec spec;
  // The positions matter: AddFrame writes fields 0, 1 and 2 by number and leaves TT unset.
  spec.fields = {F("IDSHOW", FieldType::kInteger, 4), F("FRAME", FieldType::kInteger, 4),
                 F("XNAME", FieldType::kCharacter, 30), F("TT", FieldType::kCharacter, 1)};
  return spec;
}

// Each entry gives name, key expression, FOR condition, unique and descending. The id tag joins
// two numbers as right-aligned text of six characters each, so frame 2 ("     2") sorts before
// frame 10 ("    10") within a show.
std::vector<TagSpec> FramesTags() {
  return {{"idshow", "idshow", "", false, false},
          {"xname", "xname", "", false, false},
          {"frame", "frame", "", false, false},
          {"id", "STR(idshow,6)+STR(frame,6)", "", false, false},
          {"deleted", "DELETED()", "", false, false}};
}

// EXPECT is used in the helpers that return a value, because the ASSERT macros of GoogleTest
// compile only in functions returning void. A failure is recorded and the function still returns.
std::unique_ptr<TableFile> Create(const std::string& path, const TableSpec& spec) {
  std::unique_ptr<TableFile> t;
  const Status s = TableFile::Create(path, spec, &t);
  EXPECT_TRUE(s.ok()) << s.ToString();
  return t;
}

std::unique_ptr<TableFile> Open(const std::string& path, bool read_only = false) {
  OpenOptions o;
  o.read_only = read_only;
  std::unique_ptr<TableFile> t;
  const Status s = TableFile::Open(path, o, &t);
  EXPECT_TRUE(s.ok()) << s.ToString();
  return t;
}

// Returns the number the table gave the new record; the tests count on 1, 2, 3 in the order of the
// calls.
uint32_t AddFrame(TableFile& t, int show, int frame, const std::string& name) {
  uint32_t r = 0;
  const Status s =
      t.Append({{0, Value::integer(show)}, {1, Value::integer(frame)}, {2, Value::text(name)}}, &r);
  EXPECT_TRUE(s.ok()) << s.ToString();
  return r;
}

// Collects record numbers until the order reports 0, its end. Records marked deleted are included
// unless the tag's FOR condition leaves them out.
std::vector<uint32_t> Walk(TableFile& t, const std::string& tag) {
  std::vector<uint32_t> out;
  StructuralIndex* index = t.structural_index();
  EXPECT_NE(index, nullptr);
  if (!index) return out;
  std::unique_ptr<RecordOrder> order;
  EXPECT_TRUE(index->OpenOrder(tag, &order).ok()) << tag;
  if (!order) return out;
  uint32_t r = 0;
  for (Status s = order->First(&r); r != 0; s = order->Next(&r)) {
    EXPECT_TRUE(s.ok()) << s.ToString();
    out.push_back(r);
    // A tag holds at most one entry per record, so a longer list means the walk is going round.
    // Stopping here turns an endless loop into a failed comparison.
    if (out.size() > t.record_count() + 1) break;
  }
  return out;
}

TEST(IndexTest, FramesPlayByShowThenFrameNumber) {
  ScratchDir dir;
  const std::string path = dir.file("exp_shw.dbf");
  auto t = Create(path, FramesSpec());
  AddFrame(*t, 3, 10, "ten");
  AddFrame(*t, 3, 2, "two");
  AddFrame(*t, 1, 5, "other show");
  AddFrame(*t, 3, 1, "one");
  ASSERT_TRUE(CreateIndex(*t, FramesTags()).ok());
  EXPECT_TRUE(t->has_structural_index());
  // This record is added after the tags exist, so its entries come from upkeep and not from the
  // build. The deletion below likewise has to move record 2 within the deleted tag.
  AddFrame(*t, 12, 1, "after the index");
  ASSERT_TRUE(t->SetDeleted(2, true).ok());
  // The table object goes away before the session opens the same path, so the checks below read
  // what was stored.
  t.reset();

  Session session;
  Cursor* c = nullptr;
  ASSERT_TRUE(session.Use(path, "file_shw", OpenOptions{}, &c).ok());
  ASSERT_TRUE(c->SetOrder("ID").ok());
  bool found = false;
  // The value is 6 characters long while the id key has 12, so this is a search by prefix. It
  // lands on the lowest frame of show 3, which is record 4.
  ASSERT_TRUE(c->Seek(Value::text(FoxStr(3, 6)), &found).ok());
  ASSERT_TRUE(found);
  std::vector<uint32_t> played;
  while (!c->eof()) {
    Value show;
    ASSERT_TRUE(c->Get("idshow", &show).ok());
    // The order keeps a show's frames together, so the first record of another show ends the run.
    // Here the cursor passes records 4, 2 and 1 and stops at record 5, which belongs to show 12.
    if (show.as_integer() != 3) break;
    // Hiding of deleted records is not switched on in this session, so the loop has to leave out
    // record 2 itself.
    if (!c->Deleted()) played.push_back(c->recno());
    ASSERT_TRUE(c->Skip().ok());
  }
  EXPECT_EQ(played, (std::vector<uint32_t>{4, 1}));  // frames 1 and 10; frame 2 is deleted
  // Record 2 is still listed, since a deletion mark does not take an entry out of a tag without a
  // FOR condition. Equal keys follow record number: in the idshow tag the three records of show 3
  // come as 1, 2, 4.
  EXPECT_EQ(Walk(c->file(), "id"), (std::vector<uint32_t>{3, 4, 2, 1, 5}));
  EXPECT_EQ(Walk(c->file(), "deleted"), (std::vector<uint32_t>{1, 3, 4, 5, 2}));
  EXPECT_EQ(Walk(c->file(), "idshow"), (std::vector<uint32_t>{3, 1, 2, 4, 5}));

  // A miss leaves the cursor at end of file.
  ASSERT_TRUE(c->Seek(Value::text(FoxStr(7, 6)), &found).ok());
  EXPECT_FALSE(found);
  EXPECT_TRUE(c->eof());
}

TEST(IndexTest, CursorWalksTagOrderBothWaysHidingDeletedRecords) {
  ScratchDir dir;
  const std::string path = dir.file("t.dbf");
  {
    auto t = Create(path, FramesSpec());
    // Records 1 to 5 get these names in turn, so by name the records run 2, 4, 3, 1, 5. Without
    // the deleted record 4 that leaves 2, 3, 1, 5.
    for (const char* n : {"delta", "alpha", "charlie", "bravo", "echo"}) AddFrame(*t, 1, 1, n);
    ASSERT_TRUE(
        CreateIndex(*t, {{"xname", "xname", "", false, false}, {"back", "xname", "", false, true}})
            .ok());
    ASSERT_TRUE(t->SetDeleted(4, true).ok());  // bravo
  }
  Session session;
  session.set_hide_deleted(true);
  Cursor* c = nullptr;
  ASSERT_TRUE(session.Use(path, "t", OpenOptions{}, &c).ok());
  // Goes from one end to the other and notes each current record. The limit of 10 is twice the
  // number of records, so a cursor that never reaches its end gives a wrong list and not a hang.
  auto walk = [&](bool forward) {
    std::vector<uint32_t> seen;
    EXPECT_TRUE((forward ? c->GoTop() : c->GoBottom()).ok());
    while (!(forward ? c->eof() : c->bof()) && seen.size() < 10) {
      seen.push_back(c->recno());
      EXPECT_TRUE(c->Skip(forward ? 1 : -1).ok());
    }
    return seen;
  };
  ASSERT_TRUE(c->SetOrder("XNAME").ok());
  EXPECT_EQ(walk(true), (std::vector<uint32_t>{2, 3, 1, 5}));
  EXPECT_EQ(walk(false), (std::vector<uint32_t>{5, 1, 3, 2}));
  // This tag has the same key but is descending, so going forward through it must equal going
  // backward through xname.
  ASSERT_TRUE(c->SetOrder("back").ok());
  EXPECT_EQ(walk(true), (std::vector<uint32_t>{5, 1, 3, 2}));
  EXPECT_EQ(walk(false), (std::vector<uint32_t>{2, 3, 1, 5}));
  // The current record stays current when the order changes.
  ASSERT_TRUE(c->GoTo(3).ok());
  ASSERT_TRUE(c->SetOrder("xname").ok());
  ASSERT_TRUE(c->Skip(1).ok());
  EXPECT_EQ(c->recno(), 1u);
  ASSERT_TRUE(c->SetOrder("").ok());  // record order again
  EXPECT_EQ(walk(true), (std::vector<uint32_t>{1, 2, 3, 5}));
}

// ---- the randomized model: five tags kept through appends, replaces,
// deletes and recalls, reread from a fresh open and after a reindex.

struct ModelRow {
  // Held in the form the key has, already converted and padded, so that ModelKey can return it
  // unchanged.
  std::string name;  // C(12), blank padded
  int32_t num = 0;
  int32_t a = 0, b = 0;
  bool deleted = false;
};

// The tag number is the position in the test's tags list, so the two must be kept in step. Numbers
// 0 and 4 share a key, because a descending tag differs in direction and not in key.
std::string ModelKey(const ModelRow& row, int tag) {
  char buf[32];
  switch (tag) {
    case 0:
      return row.name;
    case 1:
      return EncodeIntegerKey(row.num);
    case 2:
      // Mirrors STR(a,6)+STR(b,6): a = 7 and b = 123 give "     7   123". Twelve characters result
      // as long as neither number needs more than six.
      std::snprintf(buf, sizeof buf, "%6d%6d", row.a, row.b);
      return buf;
    case 3:
      return row.deleted ? "T" : "F";
    default:
      return row.name;
  }
}

// Sorting pairs of key and record number puts equal keys in record order. For a descending tag the
// whole list is reversed, ties included: keys a, b, a for records 1 to 3 give 1, 3, 2 ascending
// and 2, 3, 1 descending.
std::vector<uint32_t> ModelOrder(const std::vector<ModelRow>& rows, int tag, bool descending) {
  std::vector<std::pair<std::string, uint32_t>> v;
  for (uint32_t r = 1; r <= rows.size(); ++r) v.push_back({ModelKey(rows[r - 1], tag), r});
  // std::string compares its bytes as unsigned values, so an accented letter such as 0xFC sorts
  // after the ASCII letters even where char is signed.
  std::sort(v.begin(), v.end());
  std::vector<uint32_t> out;
  for (auto& e : v) out.push_back(e.second);
  if (descending) std::reverse(out.begin(), out.end());
  return out;
}

TEST(IndexTest, TenThousandRandomChangesKeepEveryTagLikeTheModel) {
  ScratchDir dir;
  const std::string path = dir.file("model.dbf");
  TableSpec spec;
  spec.fields = {F("NAME", FieldType::kCharacter, 12), F("NUM", FieldType::kInteger, 4),
                 F("A", FieldType::kInteger, 4), F("B", FieldType::kInteger, 4)};
  const std::vector<TagSpec> tags = {{"NAME", "name", "", false, false},
                                     {"NUM", "num", "", false, false},
                                     {"AB", "STR(a,6)+STR(b,6)", "", false, false},
                                     {"DEL", "DELETED()", "", false, false},
                                     {"NAMEDESC", "name", "", false, true}};
  auto t = Create(path, spec);
  ASSERT_TRUE(CreateIndex(*t, tags).ok());
  std::vector<ModelRow> rows;
  // A fixed seed makes each run perform the same operations, so the operation number in a failure
  // message can be reproduced.
  std::mt19937 rng(2024);
  // Seven stems with up to three letters from a to d give many equal names and many with a common
  // beginning. The longest result takes 9 bytes in the table, so padding to 12 never cuts one.
  auto name = [&] {
    static const char* stems[] = {"Ann", "ann", "Bob", "", "Zed", "M\xc3\xbcller", "a b"};
    std::string s = stems[rng() % 7];
    for (int i = static_cast<int>(rng() % 4); i > 0; --i)
      s.push_back(static_cast<char>('a' + rng() % 4));
    return s;
  };
  auto padded = [](std::string s) {
    // The table keeps cp1252: "ü" is one byte there.
    std::string bytes;
    for (size_t i = 0; i < s.size(); ++i) {
      if (static_cast<unsigned char>(s[i]) == 0xC3) {
        // Characters written as 0xC3 plus one byte in UTF-8 have a cp1252 code 0x40 above that
        // second byte: "ü" is C3 BC, and BC + 40 gives FC. The extra step of i passes over the
        // byte just used. No other lead byte occurs among the stems.
        bytes.push_back(static_cast<char>(s[i + 1] + 0x40));
        ++i;
      } else
        bytes.push_back(s[i]);
    }
    bytes.resize(12, ' ');
    return bytes;
  };
  for (int op = 0; op < 10000; ++op) {
    const int kind = static_cast<int>(rng() % 10);
    // Three operations in ten append. An empty table forces an append too, because the choice of a
    // record below takes a remainder by the number of rows.
    if (kind < 3 || rows.empty()) {
      ModelRow row;
      const std::string n = name();
      row.name = padded(n);
      // The cast comes before the subtraction so that the result can be negative; the range is
      // -10000 to 10000.
      row.num = static_cast<int32_t>(rng() % 20001) - 10000;
      row.a = static_cast<int32_t>(rng() % 50);
      // At most 999998, which fits the six characters STR gives it in the key.
      row.b = static_cast<int32_t>(rng() % 999999);
      uint32_t r = 0;
      ASSERT_TRUE(t->Append({{0, Value::text(n)},
                             {1, Value::integer(row.num)},
                             {2, Value::integer(row.a)},
                             {3, Value::integer(row.b)}},
                            &r)
                      .ok());
      rows.push_back(row);
      // Model row i stands for record i + 1, which holds only while the table numbers its records
      // without gaps.
      ASSERT_EQ(r, rows.size());
      continue;
    }
    const uint32_t r = 1 + static_cast<uint32_t>(rng() % rows.size());
    // The reference stays valid because nothing on this path adds to the vector.
    ModelRow& row = rows[r - 1];
    Status s;
    switch (kind) {
      case 3:
      case 4: {
        // A new name has to move the record in two tags, the ascending and the descending one.
        const std::string n = name();
        row.name = padded(n);
        s = t->Write(r, 0, Value::text(n));
        break;
      }
      case 5:
        row.num = static_cast<int32_t>(rng() % 20001) - 10000;
        s = t->Write(r, 1, Value::integer(row.num));
        break;
      case 6:
        row.b = static_cast<int32_t>(rng() % 999999);
        s = t->Write(r, 3, Value::integer(row.b));
        break;
      case 7:
        // The value written is the one already there, so the record must keep exactly one entry in
        // the same place.
        s = t->Write(r, 2, Value::integer(row.a));  // a replace that keeps the key
        break;
      default:
        // The remaining kinds, 8 and 9, flip the mark, so records are recalled as well as deleted.
        row.deleted = !row.deleted;
        s = t->SetDeleted(r, row.deleted);
        break;
    }
    ASSERT_TRUE(s.ok()) << "op " << op << ": " << s.ToString();
  }
  // Both passes read the tags through a new open, not through the object that made the changes.
  t.reset();
  // The first pass checks the tags as the changes left them and then rebuilds them. The second
  // opens the table once more and holds the rebuilt tags to the same expected lists.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "fresh open" : "after reindex");
    auto fresh = Open(path);
    ASSERT_TRUE(fresh->index_status().ok()) << fresh->index_status().ToString();
    // Tag 4 is the descending one, hence the flag given to ModelOrder.
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(Walk(*fresh, tags[static_cast<size_t>(i)].name), ModelOrder(rows, i, i == 4))
          << tags[static_cast<size_t>(i)].name;
    if (pass == 0) {
      ASSERT_TRUE(Reindex(*fresh).ok());
    }
  }
}

// ---- tag management

TEST(IndexTest, AddReplaceAndDeleteTags) {
  ScratchDir dir;
  const std::string path = dir.file("t.dbf");
  auto t = Create(path, FramesSpec());
  // Shows are i % 4, so show 1 has five records (i = 1, 5, 9, 13, 17). Names are i % 7, so there
  // are seven different ones. The sizes checked below rest on these two counts.
  for (int i = 0; i < 20; ++i) AddFrame(*t, i % 4, 20 - i, "n" + std::to_string(i % 7));
  EXPECT_FALSE(t->has_structural_index());
  ASSERT_TRUE(AddTag(*t, {"frame", "frame", "", false, false}).ok());
  EXPECT_TRUE(t->has_structural_index());
  EXPECT_TRUE(fs::exists(dir.file("t.cdx")));
  ASSERT_TRUE(AddTag(*t, {"xname", "UPPER(xname)", "idshow = 1", false, false}).ok());
  EXPECT_EQ(t->structural_index()->TagNames(), (std::vector<std::string>{"FRAME", "XNAME"}));
  EXPECT_EQ(Walk(*t, "xname").size(), 5u);
  // Same name again: replaced, not added.
  ASSERT_TRUE(AddTag(*t, {"XNAME", "xname", "", true, true}).ok());
  std::vector<TagInfo> info;
  ASSERT_TRUE(ListTags(*t, &info).ok());
  ASSERT_EQ(info.size(), 2u);
  EXPECT_EQ(info[1].expression, "xname");
  EXPECT_TRUE(info[1].unique);
  EXPECT_TRUE(info[1].descending);
  EXPECT_EQ(Walk(*t, "xname").size(), 7u);  // one record per distinct name

  // A name no tag has is an error and not a silent success.
  EXPECT_EQ(DeleteTag(*t, "nosuch").code(), Code::kNotFound);
  ASSERT_TRUE(DeleteTag(*t, "Frame").ok());
  EXPECT_FALSE(HasTag(*t, "frame"));
  EXPECT_TRUE(HasTag(*t, "xname"));
  // Removing the last tag also removes the file and the table's mark that it has an index. A later
  // open therefore finds no index and reports no error, unlike an open with a damaged one.
  ASSERT_TRUE(DeleteTag(*t, "xname").ok());
  EXPECT_FALSE(t->has_structural_index());
  EXPECT_FALSE(fs::exists(dir.file("t.cdx")));
  t.reset();
  auto again = Open(path);
  EXPECT_EQ(again->structural_index(), nullptr);
  EXPECT_TRUE(again->index_status().ok());
}

TEST(IndexTest, BadTagSpecsAreRefusedAndKeepTheIndex) {
  ScratchDir dir;
  auto t = Create(dir.file("t.dbf"), FramesSpec());
  AddFrame(*t, 1, 1, "a");
  ASSERT_TRUE(CreateIndex(*t, FramesTags()).ok());
  // Each entry breaks one rule, and AddTag must refuse it before it touches the five tags already
  // there. The length of 241 is just past the 240 that the lookup key test has accepted.
  const TagSpec bad[] = {{"toolongname1", "frame", "", false, false},
                         {"x y", "frame", "", false, false},
                         {"ok", "nosuchfield", "", false, false},
                         {"ok", "frame", "xname", false, false},        // FOR not logical
                         {"ok", "PADR(xname,241)", "", false, false}};  // key too long
  for (const TagSpec& spec : bad) {
    const Status s = AddTag(*t, spec);
    EXPECT_EQ(s.code(), Code::kInvalidArgument) << spec.name << " " << spec.expression;
    EXPECT_EQ(t->structural_index()->TagNames().size(), 5u) << "the old index stays";
  }
  // Tag names ignore case, so "a" and "A" are the same name given twice. The walk afterwards shows
  // that a refused CreateIndex leaves the earlier tags working too.
  EXPECT_EQ(
      CreateIndex(*t, {{"a", "frame", "", false, false}, {"A", "idshow", "", false, false}}).code(),
      Code::kInvalidArgument);
  EXPECT_EQ(Walk(*t, "id").size(), 1u);
}

// The key is worked out twice, by the tag's expression for stored texts and by LookupKey for the
// text searched for. The two must agree byte for byte or an exact search misses.
TEST(IndexTest, TranslationTableLookupKeyTags) {
  ScratchDir dir;
  TableSpec spec;
  spec.fields = {F("CORIGINAL", FieldType::kCharacter, 120),
                 F("CFRENCH", FieldType::kCharacter, 240)};
  auto t = Create(dir.file("strings.dbf"), spec);
  // Records 1 to 5 in this order; the numbers wanted below refer to it.
  const char* texts[] = {"\\<Open", "Cancel", "Name:", "\\<Save as=", "Caf\xc3\xa9"};
  for (const char* text : texts) {
    uint32_t r = 0;
    ASSERT_TRUE(t->Append({{0, Value::text(text)}}, &r).ok());
  }
  ASSERT_TRUE(
      CreateIndex(*t, {{"cOriginal", LookupKeyExpression("cOriginal", 240), "", false, false},
                       {"cFrench", LookupKeyExpression("cFrench", 119), "", false, false}})
          .ok());
  std::vector<TagInfo> info;
  ASSERT_TRUE(ListTags(*t, &info).ok());
  // The key length follows the number given to LookupKeyExpression and not the field width:
  // cOriginal is 120 wide and its key has 240.
  EXPECT_EQ(info[0].key_length, 240);
  EXPECT_EQ(info[1].key_length, 119);
  std::unique_ptr<RecordOrder> order;
  ASSERT_TRUE(t->structural_index()->OpenOrder("CORIGINAL", &order).ok());
  struct Case {
    const char* text;
    uint32_t want;
  };
  // The marker "\<" and a closing ":" or "=" do not count, so "Open" finds "\<Open" and "Save as"
  // finds "\<Save as=". Other punctuation does count: "Cancel!" finds nothing and leaves r at 0.
  for (const Case& c : {Case{"Open", 1}, Case{"\\<Open", 1}, Case{"Name", 3}, Case{"Name:", 3},
                        Case{"Save as", 4}, Case{"Caf\xc3\xa9", 5}, Case{"Cancel!", 0}}) {
    uint32_t r = 0;
    bool found = false;
    ASSERT_TRUE(order->Seek(Value::text(LookupKey(c.text)), true, &r, &found).ok());
    EXPECT_EQ(r, c.want) << c.text;
  }
}

// ---- damaged and missing index files

std::string ReadAll(const std::string& path) {
  // Binary mode keeps the bytes as they are on Windows too, where text mode would translate line
  // ends.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(IndexTest, ADamagedIndexLeavesTheTableUsableInRecordOrder) {
  ScratchDir dir;
  const std::string path = dir.file("t.dbf");
  {
    auto t = Create(path, FramesSpec());
    for (int i = 0; i < 5; ++i) AddFrame(*t, 1, i, "x");
    ASSERT_TRUE(CreateIndex(*t, FramesTags()).ok());
  }
  std::string bytes = ReadAll(dir.file("t.cdx"));
  // The first four bytes of the file hold the offset of the directory's root. The new value is a
  // multiple of 512, so it is wrong for lying past the end and not for being misaligned.
  cdx::PutU32(bytes.data(), 0x7FFFFE00);  // directory root outside the file
  {
    // The inner block closes the stream, which writes the bytes out before the session opens the
    // file.
    std::ofstream out(dir.file("t.cdx"), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  Session session;
  Cursor* c = nullptr;
  ASSERT_TRUE(session.Use(path, "t", OpenOptions{}, &c).ok());
  // Opening the table succeeds all the same; the reason the index is unusable is kept in
  // index_status, and SetOrder reports it again when a tag is asked for.
  EXPECT_EQ(c->file().index_status().code(), Code::kCorrupt);
  EXPECT_NE(c->file().index_status().text().find("outside the file"), std::string::npos);
  const Status order = c->SetOrder("id");
  EXPECT_FALSE(order.ok());
  EXPECT_NE(order.text().find("outside the file"), std::string::npos) << order.text();
  ASSERT_TRUE(c->GoTop().ok());
  uint32_t seen = 0;
  while (!c->eof()) {
    ++seen;
    ASSERT_TRUE(c->Skip().ok());
  }
  EXPECT_EQ(seen, 5u);
  // An index that exists but cannot be read is never dropped unseen.
  EXPECT_EQ(AddTag(c->file(), {"more", "frame", "", false, false}).code(), Code::kCorrupt);
  // CreateIndex replaces it.
  ASSERT_TRUE(CreateIndex(c->file(), FramesTags()).ok());
  EXPECT_TRUE(c->SetOrder("id").ok());
}

TEST(IndexTest, AnUnknownExpressionLeavesTheTableUsableInRecordOrder) {
  ScratchDir dir;
  const std::string path = dir.file("t.dbf");
  {
    auto t = Create(path, FramesSpec());
    for (int i = 0; i < 3; ++i) AddFrame(*t, 1, 3 - i, "x");
    ASSERT_TRUE(CreateIndex(*t, {{"frame", "frame", "", false, false}}).ok());
  }
  std::string bytes = ReadAll(dir.file("t.cdx"));
  cdx::Node directory;
  // The directory is itself a node, found through the offset at the start of the file. In its
  // entries the record number field holds the file offset of a tag's header.
  ASSERT_TRUE(cdx::DecodeNode(bytes.data() + cdx::GetU32(bytes.data()), cdx::kDirectoryKeyLength,
                              ' ', "dir", &directory)
                  .ok());
  const uint32_t header = directory.entries.at(0).recno;
  // Ten characters are copied to the expression's place 512 bytes into the tag's header. The words
  // at 510 and 504 both get 11, one more than the text.
  std::memcpy(bytes.data() + header + 512, "SOUNDEX(x)", 10);
  cdx::PutU16(bytes.data() + header + 510, 11);
  cdx::PutU16(bytes.data() + header + 504, 11);
  {
    std::ofstream out(dir.file("t.cdx"), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  Session session;
  Cursor* c = nullptr;
  ASSERT_TRUE(session.Use(path, "t", OpenOptions{}, &c).ok());
  // An expression the engine does not know is reported as unsupported and not as corrupt, with the
  // name in the message.
  EXPECT_EQ(c->file().index_status().code(), Code::kUnsupported);
  EXPECT_NE(c->file().index_status().text().find("SOUNDEX"), std::string::npos)
      << c->file().index_status().text();
  EXPECT_FALSE(c->SetOrder("frame").ok());
  ASSERT_TRUE(c->GoTop().ok());
  // Frames were added as 3, 2, 1, so a walk by frame would begin at record 3 and end at record 1.
  // Starting at 1 and reaching 3 shows that record order is used.
  EXPECT_EQ(c->recno(), 1u);
  ASSERT_TRUE(c->Skip(2).ok());
  EXPECT_EQ(c->recno(), 3u);
}

TEST(IndexTest, AMissingIndexOpensInRecordOrder) {
  ScratchDir dir;
  const std::string path = dir.file("t.dbf");
  {
    auto t = Create(path, FramesSpec());
    AddFrame(*t, 1, 1, "x");
    ASSERT_TRUE(CreateIndex(*t, FramesTags()).ok());
  }
  fs::remove(dir.file("t.cdx"));
  auto t = Open(path);
  // The table still says it has an index, yet there is none to use, and appending must work
  // without one.
  EXPECT_TRUE(t->has_structural_index());
  EXPECT_EQ(t->structural_index(), nullptr);
  uint32_t r = 0;
  EXPECT_TRUE(t->Append({{0, Value::integer(2)}}, &r).ok());
}

// Keys that share a prefix ending in blanks ("Be" then "Be a") are written
// so that a reader rebuilding the previous key without its blanks decodes
// them: an independent reader, written from the documented leaf layout,
// reads back every key of the tag in order.
TEST(IndexTest, LeavesReadRightByAReaderThatDropsTheFillOfThePreviousKey) {
#ifdef _WIN32
  GTEST_SKIP() << "the independent reader is a Python script run with Linux's Python";
#endif
  const std::string python = testing::SystemPython();
  if (python.empty()) GTEST_SKIP() << "no python for the independent reader";
  ScratchDir dir;
  const std::string path = dir.file("beach.dbf");
  TableSpec spec;
  spec.fields = {F("NAME", FieldType::kCharacter, 12)};
  auto t = Create(path, spec);
  ASSERT_TRUE(CreateIndex(*t, {{"NAME", "name", "", false, false}}).ok());
  // "Beach again!" fills the 12 characters exactly, so it differs from the padded "Beach again" in
  // the last byte alone. "Be" occurs twice, as records 4 and 7, which must come out in that order.
  const std::vector<std::string> names = {"Beach again", "Beach", "Be a", "Be",          "Beachy",
                                          "Beach  x",    "Be",    "B",    "Beach again!"};
  for (const std::string& n : names) {
    uint32_t r = 0;
    ASSERT_TRUE(t->Append({{0, Value::text(n)}}, &r).ok());
  }
  // The script reads the index from disk as a separate process, so the table is closed first.
  t.reset();
  // A starting value other than 0 keeps a command that never reported a status from passing.
  int status = -1;
  const std::string out = testing::RunCommand(
      python + " " + testing::Quote(testing::OracleScript("cdx_naive_reader.py")) + " " +
          testing::Quote(dir.file("beach.cdx")) + " NAME",
      &status);
  ASSERT_EQ(status, 0) << out;
  std::vector<std::pair<std::string, uint32_t>> expected;
  for (size_t i = 0; i < names.size(); ++i) {
    std::string key = names[i];
    // Keys in the index have the full field width, so the expected ones are padded the same way
    // before sorting. The list then starts with "B", "Be", "Be", "Be a", which are records 8, 4, 7
    // and 3.
    key.resize(12, ' ');
    expected.emplace_back(key, static_cast<uint32_t>(i + 1));
  }
  std::sort(expected.begin(), expected.end());
  std::string want;
  for (const auto& [key, recno] : expected) want += std::to_string(recno) + "\t" + key + "\n";
  EXPECT_EQ(out, want);
}

// A leaf whose duplicate count reaches into the previous key's blanks (as
// older writers made them) still reads right.
TEST(IndexTest, LeavesWhoseSharedPrefixReachesIntoTheFillStillRead) {
  char block[cdx::kNodeSize] = {};
  block[0] = 3;  // root and leaf
  block[2] = 2;  // two keys
  std::memset(block + 4, 0xFF, 8);
  // An entry packs three numbers into one byte: 2 bits of record number, then 3 bits of duplicate
  // count and 3 bits of trailing count. The masks, the bit widths and the entry size must describe
  // the same split.
  block[14] = 3;                                           // record number mask
  block[18] = 7;                                           // duplicate count mask
  block[19] = 7;                                           // trailing count mask
  block[20] = 2;                                           // record number bits
  block[21] = 3;                                           // duplicate count bits
  block[22] = 3;                                           // trailing count bits
  block[23] = 1;                                           // bytes per entry
  block[24] = static_cast<char>(1 | (0 << 2) | (4 << 5));  // "Be    ": 2 bytes kept
  // Six characters less 3 shared and 2 trailing blanks leave one stored byte, "a". The third
  // shared character is a blank that the first key did not store, so the decoder has to restore
  // that key's blanks before it copies from it.
  block[25] = static_cast<char>(2 | (3 << 2) | (2 << 5));  // "Be a  ": shares "Be "
  // Key bytes are stored from the end of the node backwards: "Be" takes the last two bytes and the
  // "a" of the second key sits just before them.
  std::memcpy(block + cdx::kNodeSize - 2, "Be", 2);
  block[cdx::kNodeSize - 3] = 'a';
  cdx::Node node;
  ASSERT_TRUE(cdx::DecodeNode(block, 6, ' ', "test leaf", &node).ok());
  ASSERT_EQ(node.entries.size(), 2u);
  EXPECT_EQ(node.entries[0].key, "Be    ");
  EXPECT_EQ(node.entries[1].key, "Be a  ");
  EXPECT_EQ(node.entries[1].recno, 2u);
}

TEST(IndexTest, StructuralIndexPathFindsAnyLetterCase) {
  ScratchDir dir;
  std::ofstream(dir.file("A.CDX")).put('x');
  std::ofstream(dir.file("b.Cdx")).put('x');
  std::ofstream(dir.file("c.dcx")).put('x');
  EXPECT_TRUE(orv::testing::NamesFile(StructuralIndexPath(dir.file("a.dbf")), dir.file("A.CDX")));
  EXPECT_TRUE(orv::testing::NamesFile(StructuralIndexPath(dir.file("A.DBF")), dir.file("A.CDX")));
  EXPECT_TRUE(orv::testing::NamesFile(StructuralIndexPath(dir.file("b.dbf")), dir.file("b.Cdx")));
  // A table with the extension dbc has its index under dcx, not cdx.
  EXPECT_EQ(StructuralIndexPath(dir.file("c.dbc")), dir.file("c.dcx"));
  // With no index file on disk, the extension of the new name follows the letter case of the
  // table's own extension.
  EXPECT_EQ(StructuralIndexPath(dir.file("new.dbf")), dir.file("new.cdx"));
  EXPECT_EQ(StructuralIndexPath(dir.file("NEW.DBF")), dir.file("NEW.CDX"));
}

}  // namespace
}  // namespace orv::table
