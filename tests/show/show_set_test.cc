/*
 * Checks that a show set on disk opens into a table session, lists its shows, orders its frames
 * and reports the right reason when something is wrong with it. A test writes a set into a
 * temporary folder, calls OpenShowSet, then hands the same session to ListShows,
 * FramesInPlayingOrder or CheckOpenShowSet, which take no folder and work on the tables open
 * there. CheckShowSetFolder is given a folder instead and leaves its own alias closed afterwards.
 * Sets made with ShowSetWriter are complete only after Finish, so that call comes before any
 * opening. The tests that need python3-dbf skip themselves where it is not installed.
 */
#include "show/show_set.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <tuple>
#include <iterator>
#include <fstream>

#include "app/globals.h"
#include "show/show_set_model.h"
#include "show/show_set_writer.h"
#include "show/inspect.h"
#include "show/text_util.h"
#include "show/media_names.h"
#include "show_set_fixture.h"

namespace orv::show {
namespace {

using testing::TempFolder;
using testing::WriteFile;
using testing::WriteForeignSet;
using testing::WriteSmallSet;

// Turns record numbers into frame names, keeping their order, so that expectations can be read.
// The session must already hold an open set, because the frames cursor is used without a null
// check, and that cursor is left on the last record read.
std::vector<std::string> Names(table::Session& session, const std::vector<uint32_t>& recnos) {
  std::vector<std::string> out;
  table::Cursor* frames = session.Find(kFramesAlias);
  for (uint32_t r : recnos) {
    EXPECT_TRUE(frames->GoTo(r).ok());
    Value v;
    EXPECT_TRUE(frames->Get("xname", &v).ok());
    // xname is a fixed-width character field padded with blanks, so "one" equals the stored value
    // only after trimming.
    out.emplace_back(TrimBlanks(v.text_or_bytes()));
  }
  return out;
}

// One session serves all three openings. The last one therefore also shows that opening a set
// closes the tables of the set before it: the shows alias was in use after the second call and
// must be free after the third.
TEST(OpenShowSet, OpensBothTablesAndReportsFailures) {
  TempFolder tmp;
  WriteSmallSet(tmp.str());
  table::Session session;
  os::Os& os = os::SystemOs();
  std::string error;
  EXPECT_EQ(OpenShowSet(session, os, tmp.Sub("nothere"), &error), kShowSetDirNotFound);
  EXPECT_EQ(error, "Dir not found");

  error.clear();
  ASSERT_EQ(OpenShowSet(session, os, tmp.path().string(), &error), kShowSetOpened);
  EXPECT_EQ(error, "");
  EXPECT_TRUE(session.Used(kShowsAlias));
  EXPECT_TRUE(session.Used(kFramesAlias));
  // tmp.str() ends in a separator, and the folder reported for the open set has to end the same
  // way.
  EXPECT_EQ(OpenShowSetFolder(session), tmp.str());

  // Only the frames table: it stays open, the result is 2.
  TempFolder half;
  // The memo and index files are copied along with the table, so that the missing exp_sht.dbf is
  // the only thing wrong with this set.
  std::filesystem::copy_file(tmp.path() / "exp_shw.dbf", half.path() / "exp_shw.dbf");
  std::filesystem::copy_file(tmp.path() / "exp_shw.fpt", half.path() / "exp_shw.fpt");
  std::filesystem::copy_file(tmp.path() / "exp_shw.cdx", half.path() / "exp_shw.cdx");
  EXPECT_EQ(OpenShowSet(session, os, half.str(), &error), kShowSetNotOpen);
  EXPECT_EQ(error.rfind("Show not open: ", 0), 0u) << error;
  EXPECT_NE(error.find("exp_sht.dbf"), std::string::npos) << error;
  EXPECT_TRUE(session.Used(kFramesAlias));
  EXPECT_FALSE(session.Used(kShowsAlias));
}

// The engine's own reason reaches the caller, not just "Show not open".
TEST(OpenShowSet, ATableThatDoesNotOpenGivesTheEnginesReason) {
  TempFolder tmp;
  WriteSmallSet(tmp.str());
  // WriteFile truncates, so these three bytes replace the whole table, while its memo and index
  // files stay as they were.
  testing::WriteFile(tmp.Sub("exp_shw.dbf"), std::string("\x30\x01\x02", 3));  // cut short
  table::Session session;
  std::string error;
  ASSERT_EQ(OpenShowSet(session, os::SystemOs(), tmp.str(), &error), kShowSetNotOpen);
  // The prefix is 15 characters long, so a longer text proves that a reason follows it.
  ASSERT_GT(error.size(), std::string("Show not open: ").size()) << error;
  EXPECT_EQ(error.rfind("Show not open: ", 0), 0u) << error;
  EXPECT_NE(error.find("exp_shw.dbf"), std::string::npos) << error;
}

// python3-dbf renumbers the frames of a set with a ".cdx" and appends a new
// one without touching the index: the frames still play by show and frame
// number, the new one in its place, and the log says the index is stale.
TEST(FramesInPlayingOrder, AStaleIndexIsNotTrusted) {
  const std::string python = ORV_SYSTEM_PYTHON;
  if (python.empty() || std::system((python + " -c 'import dbf' 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "python3-dbf is not installed";
  }
  TempFolder tmp;
  ShowSetWriter w;
  ASSERT_TRUE(w.Create(tmp.str()).ok());
  ASSERT_TRUE(w.AddShow({.idshow = 1, .name = "Family"}).ok());
  ASSERT_TRUE(w.AddShow({.idshow = 2, .name = "Other"}).ok());
  // Only the first entry names std::tuple; the others take its type. Records are numbered in the
  // order written, so show 2's frame becomes record 3, between the frames of show 1.
  for (auto [show, frame, name] :
       {std::tuple{1, 1, "one"}, {1, 2, "two"}, {2, 1, "other"}, {1, 3, "three"}}) {
    ASSERT_TRUE(
        w.AddFrame({.idshow = show, .frame = frame, .xname = name, .property = "IFileName=a.jpg"})
            .ok());
  }
  ASSERT_TRUE(w.AddMediaFile("a.jpg", "picture").ok());
  ASSERT_TRUE(w.Finish().ok());
  const std::string script =
      std::string(ORV_SOURCE_DIR) + "/tests/platform/table/oracle/pydbf_renumber.py";
  ASSERT_EQ(
      std::system((python + " '" + script + "' '" + tmp.Sub("exp_shw.dbf") + "' 1 2 new").c_str()),
      0);

  // The log path is global to the process. It has to point into the temporary folder before the
  // set is opened and until the frames are ordered, so that a message from either call lands in
  // the file read below.
  const std::string saved_log = app::gclogfile;
  app::gclogfile = tmp.Sub("OrvSS.log");
  table::Session session;
  std::string error;
  ASSERT_EQ(OpenShowSet(session, os::SystemOs(), tmp.str(), &error), kShowSetOpened) << error;
  std::vector<uint32_t> order;
  // Sorted by their present numbers 1, 2, 3, 4, the frames of show 1 are records 1, 5, 2, 4. The
  // untouched index still knows only the old numbers and has no entry for record 5, so following
  // it would give 1, 2, 4 and lose the new frame.
  ASSERT_TRUE(FramesInPlayingOrder(session, 1, &order).ok());
  app::gclogfile = saved_log;
  // Records: 1 "one", 2 "two" (now 3), 3 "other", 4 "three" (now 4), 5 "new" (2).
  EXPECT_EQ(order, (std::vector<uint32_t>{1, 5, 2, 4}));
  std::ifstream log(tmp.Sub("OrvSS.log"));
  // Stream buffer iterators keep blanks and line ends. The parentheses around the first argument
  // stop the line from being parsed as a function declaration.
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("stale"), std::string::npos) << text;
  EXPECT_NE(text.find("exp_shw.dbf"), std::string::npos) << text;
}

// The frames are stored as 10, 2, 1, so plain record order would give "ten" first, and comparing
// the numbers as text would put 10 before 2.
TEST(FramesInPlayingOrder, TagOrderWithoutDeletedFrames) {
  TempFolder tmp;
  WriteSmallSet(tmp.str());
  table::Session session;
  std::string error;
  ASSERT_EQ(OpenShowSet(session, os::SystemOs(), tmp.str(), &error), 0);
  std::vector<uint32_t> order;
  ASSERT_TRUE(FramesInPlayingOrder(session, 3, &order).ok());
  // Frames 10, 2, 1 play as 1, 2, 10; frame 5 is deleted.
  EXPECT_EQ(Names(session, order), (std::vector<std::string>{"one", "two", "ten"}));
  ASSERT_TRUE(FramesInPlayingOrder(session, 7, &order).ok());
  EXPECT_EQ(Names(session, order), (std::vector<std::string>{"other"}));
  // A show without frames is a success with an empty list. The vector still holds show 7's record
  // from the call before, so this also shows that old contents are dropped.
  ASSERT_TRUE(FramesInPlayingOrder(session, 99, &order).ok());
  EXPECT_TRUE(order.empty());
}

TEST(FramesInPlayingOrder, WithoutIndexFromFields) {
  TempFolder tmp;
  WriteSmallSet(tmp.str(), /*with_index=*/false);
  // With an index file present this test would only repeat the one above.
  ASSERT_FALSE(std::filesystem::exists(tmp.path() / "exp_shw.cdx"));
  table::Session session;
  std::string error;
  ASSERT_EQ(OpenShowSet(session, os::SystemOs(), tmp.str(), &error), 0);
  std::vector<uint32_t> order;
  ASSERT_TRUE(FramesInPlayingOrder(session, 3, &order).ok());
  EXPECT_EQ(Names(session, order), (std::vector<std::string>{"one", "two", "ten"}));
}

// The ids stand in the file as 5, 1, 2, so sorting by id would put show 2 first. The deleted show
// is skipped but keeps its record number, which is why show 2 is still record 3.
TEST(ListShows, RecordOrderWithoutDeleted) {
  TempFolder tmp;
  ShowSetWriter w;
  ASSERT_TRUE(w.Create(tmp.str()).ok());
  ASSERT_TRUE(w.AddShow({.idshow = 5, .name = "Later", .order = 1}).ok());
  ASSERT_TRUE(w.AddShow({.idshow = 1, .name = "Gone", .deleted = true}).ok());
  ASSERT_TRUE(w.AddShow({.idshow = 2, .name = "First", .property = "BgrSound=a.mp3"}).ok());
  ASSERT_TRUE(w.AddMediaFile("a.mp3", "x").ok());
  ASSERT_TRUE(w.Finish().ok());
  table::Session session;
  std::string error;
  ASSERT_EQ(OpenShowSet(session, os::SystemOs(), tmp.str(), &error), 0);
  std::vector<ShowEntry> shows;
  ASSERT_TRUE(ListShows(session, &shows).ok());
  ASSERT_EQ(shows.size(), 2u);
  EXPECT_EQ(shows[0].idshow, 5);
  EXPECT_EQ(shows[0].name, "Later");
  EXPECT_EQ(shows[1].idshow, 2);
  EXPECT_EQ(shows[1].recno, 3u);
  EXPECT_EQ(shows[1].property, "BgrSound=a.mp3");
}

// Folders made to fail each check of mcheckshowset.
TEST(CheckShowSetFolder, EveryCode) {
  os::Os& os = os::SystemOs();
  struct Case {
    int code;
    const char* text;
    void (*make)(const TempFolder&);
  };
  // Code 6, the busy table, is not in this list because it needs a second holder of the lock;
  // LockedShowsTableIsBusy covers it.
  const Case cases[] = {
      {0, "", [](const TempFolder& t) { WriteSmallSet(t.str()); }},
      {1, "Directory not found",
       [](const TempFolder& t) { std::filesystem::remove_all(t.path()); }},
      {2, "SOURCES directory not found",
       [](const TempFolder& t) {
         WriteSmallSet(t.str());
         std::filesystem::remove_all(t.path() / "SOURCE");
       }},
      {3, "SOURCES directory is empty",
       [](const TempFolder& t) {
         WriteSmallSet(t.str());
         std::filesystem::remove_all(t.path() / "SOURCE");
         // The folder is there and not literally empty, but neither a dot file nor a file in a
         // subfolder counts as media.
         std::filesystem::create_directories(t.path() / "SOURCE" / "sub");
         WriteFile(t.path() / "SOURCE" / ".hidden", "x");
         WriteFile(t.path() / "SOURCE" / "sub" / "a.jpg", "x");
       }},
      {4, "Tables of show not found",
       [](const TempFolder& t) {
         WriteSmallSet(t.str());
         // One missing table is enough for this code; exp_sht.dbf is still in place.
         std::filesystem::remove(t.path() / "exp_shw.dbf");
       }},
      {5, "Table not open",
       [](const TempFolder& t) {
         WriteSmallSet(t.str());
         // The file exists, so the search for the tables succeeds and only the opening fails.
         WriteFile(t.path() / "exp_sht.dbf", "not a table");
       }},
      {7, "Table is empty",
       [](const TempFolder& t) {
         // The table does hold a record, but a deleted one does not count. The media file is there
         // so that the set cannot fail for an empty media folder instead.
         ShowSetWriter w;
         ASSERT_TRUE(w.Create(t.str()).ok());
         ASSERT_TRUE(w.AddShow({.idshow = 1, .name = "Gone", .deleted = true}).ok());
         ASSERT_TRUE(w.AddMediaFile("a.jpg", "x").ok());
         ASSERT_TRUE(w.Finish().ok());
       }},
  };
  for (const Case& c : cases) {
    TempFolder tmp;
    c.make(tmp);
    table::Session session;
    // Filled beforehand so that the passing case, which expects an empty text, proves that the
    // check overwrites it.
    std::string rcerror = "stale";
    EXPECT_EQ(CheckShowSetFolder(session, os, tmp.path().string(), &rcerror), c.code) << c.text;
    EXPECT_EQ(rcerror, c.text);
    EXPECT_FALSE(session.Used(kCheckAlias)) << c.text;
    // The inspector reports the same code and fails with status 1.
    table::Session inspect_session;
    std::string json, error;
    EXPECT_EQ(InspectShowSet(inspect_session, os, tmp.path().string(), std::nullopt, &json, &error),
              c.code == 0 ? kInspectUsable : kInspectFailsCheck);
    EXPECT_NE(json.find("\"check\":{\"code\":" + std::to_string(c.code) + ",\"text\":\"" + c.text +
                        "\"}"),
              std::string::npos)
        << json;
  }
}

TEST(CheckShowSetFolder, LockedShowsTableIsBusy) {
  TempFolder tmp;
  WriteSmallSet(tmp.str());
  std::unique_ptr<table::TableFile> other;
  // This handle is separate from the session, so its lock acts like that of another program.
  ASSERT_TRUE(table::TableFile::Open(tmp.str() + "exp_sht.dbf", {}, &other).ok());
  ASSERT_TRUE(other->LockTable().ok());
  table::Session session;
  std::string error;
  // The open set beside it does not stop the second opening.
  ASSERT_EQ(OpenShowSet(session, os::SystemOs(), tmp.str(), &error), 0);
  std::string rcerror;
  EXPECT_EQ(CheckShowSetFolder(session, os::SystemOs(), tmp.str(), &rcerror), kCheckTableBusy);
  EXPECT_EQ(rcerror, "Table is busy");
  EXPECT_FALSE(session.Used(kCheckAlias));
  std::string json;
  table::Session inspect_session;
  EXPECT_EQ(InspectShowSet(inspect_session, os::SystemOs(), tmp.str(), std::nullopt, &json, &error),
            kInspectFailsCheck);
  EXPECT_NE(json.find("\"check\":{\"code\":6,\"text\":\"Table is busy\"}"), std::string::npos);
  other->UnlockTable();
  // The same session gets a good result as soon as the lock is released, so a busy answer leaves
  // nothing behind that spoils the next check.
  EXPECT_EQ(CheckShowSetFolder(session, os::SystemOs(), tmp.str(), &rcerror), kCheckOk);
  // The check's lock is gone again: another holder can take it.
  EXPECT_TRUE(other->LockTable().ok());
  other->UnlockTable();
}

// The check runs on a set in use, so it must not disturb the caller's place: a cursor on a valid
// record stays there, and only one past the end is moved.
TEST(CheckOpenShowSet, CodesAndCurrentRecord) {
  os::Os& os = os::SystemOs();
  table::Session session;
  EXPECT_EQ(CheckOpenShowSet(session, os), kOpenSetNotOpen);

  TempFolder tmp;
  WriteSmallSet(tmp.str());
  std::string error;
  ASSERT_EQ(OpenShowSet(session, os, tmp.str(), &error), 0);
  table::Cursor* shows = session.Find(kShowsAlias);
  ASSERT_TRUE(shows->GoTo(2).ok());
  EXPECT_EQ(CheckOpenShowSet(session, os), kOpenSetUsable);
  EXPECT_EQ(shows->recno(), 2u);
  // Past the end: back to the first record.
  ASSERT_TRUE(shows->GoBottom().ok());
  ASSERT_TRUE(shows->Skip(1).ok());
  ASSERT_TRUE(shows->eof());
  EXPECT_EQ(CheckOpenShowSet(session, os), kOpenSetUsable);
  EXPECT_EQ(shows->recno(), 1u);

  for (const std::filesystem::directory_entry& e :
       std::filesystem::directory_iterator(tmp.path() / "SOURCE")) {
    std::filesystem::remove(e.path());
  }
  // The tables are still open in the session, yet the result changes, so the media folder is
  // looked at again on each call. It is emptied first and removed afterwards because the two
  // states have different codes.
  EXPECT_EQ(CheckOpenShowSet(session, os), kOpenSetMediaFolderEmpty);
  std::filesystem::remove_all(tmp.path() / "SOURCE");
  EXPECT_EQ(CheckOpenShowSet(session, os), kOpenSetNoMediaFolder);
}

TEST(CheckOpenShowSet, AllShowsDeleted) {
  TempFolder tmp;
  ShowSetWriter w;
  ASSERT_TRUE(w.Create(tmp.str()).ok());
  ASSERT_TRUE(w.AddShow({.idshow = 1, .deleted = true}).ok());
  ASSERT_TRUE(w.AddMediaFile("a.jpg", "x").ok());
  ASSERT_TRUE(w.Finish().ok());
  table::Session session;
  std::string error;
  // Opening does not look for a show that is left, so it succeeds here; only the check reports it.
  ASSERT_EQ(OpenShowSet(session, os::SystemOs(), tmp.str(), &error), 0);
  EXPECT_EQ(CheckOpenShowSet(session, os::SystemOs()), kOpenSetNoShows);
}

// A show set written by another program (python3-dbf), without ".cdx" files,
// still plays: the order comes from idshow and frame.
TEST(ForeignShowSet, PythonDbfWithoutIndex) {
  const std::string python = ORV_SYSTEM_PYTHON;
  if (python.empty()) GTEST_SKIP() << "python3 not found";
  if (std::system((python + " -c \"import dbf\" 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "python3-dbf is not installed";
  }
  TempFolder tmp;
  WriteForeignSet(python, tmp);
  // A failed ASSERT in the helper returns from the helper alone, so the test has to stop itself.
  // The leading colons reach GoogleTest's namespace, since plain testing means orv::show::testing
  // here.
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_FALSE(std::filesystem::exists(tmp.path() / "exp_shw.cdx"));

  table::Session session;
  os::Os& os = os::SystemOs();
  std::string error;
  EXPECT_EQ(CheckShowSetFolder(session, os, tmp.str(), &error), kCheckOk) << error;
  ASSERT_EQ(OpenShowSet(session, os, tmp.str(), &error), 0) << error;
  std::vector<uint32_t> order;
  ASSERT_TRUE(FramesInPlayingOrder(session, 4, &order).ok());
  EXPECT_EQ(Names(session, order), (std::vector<std::string>{"one", "two", "ten"}));

  // The read model orders and reads its frames the same way.
  std::unique_ptr<ShowSet> set;
  ASSERT_TRUE(ShowSet::Open(tmp.str(), os, &set).ok());
  std::vector<uint32_t> played;
  ASSERT_TRUE(set->FramesOf(4, false, &played).ok());
  EXPECT_EQ(played, order);
  Frame frame;
  // The records were written as frames 10, 2, 1, so the order is 3, 2, 1 and order[2] is record 1.
  // That is frame 10, whose DelayShow is 10.
  ASSERT_TRUE(set->ReadFrame(order[2], FrameDefaults{}, &frame).ok());
  EXPECT_EQ(frame.rcattribute, "I");
  EXPECT_EQ(frame.rndelayshow, 10);
  // The stored name is C:\x\B.JPG and the file is SOURCE/b.jpg, so it is found by its last part,
  // ignoring case.
  EXPECT_TRUE(set->ResolveMedia(frame.rcimgfile).exists);
}

}  // namespace
}  // namespace orv::show
