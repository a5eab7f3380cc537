/*
 * Runs the slideshow export on real table files and media in a temporary folder and reads the
 * result back with the viewer's own lookup code. The Export fixture prepares folders and
 * placeholder pictures; a test then fills SST and SHW, has mcreatedirexport open the target set,
 * and calls mexportshow22 to copy a show into it. That order matters, because the export writes
 * into tables the earlier steps opened. Fixture and holder share one table session, so the aliases
 * a test opens and the record it selects are what the holder works on. AddToShow builds on the
 * same fixture to test the step before an export, turning exhibits into frames of SHW. The
 * remaining tests cover copying, extraction, free names and settings.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "app/presenter.h"
#include "platform/os/file_store.h"
#include "platform/table/index.h"
#include "show/media_names.h"
#include "show/property_string.h"
#include "show/show_set.h"
#include "show/show_set_writer.h"
#include "show/text_util.h"
#include "studio/exhibits/cusprop.h"
#include "studio/exhibits/export.h"
#include "show_set_fixture.h"

namespace orv::show {
namespace {

namespace fs = std::filesystem;
using table::FieldType;
using testing::TempFolder;
using testing::WriteFile;

// A failed read is recorded as a test failure but does not stop the test; the caller then compares
// whatever was read.
std::string Read(const std::string& path) {
  std::string bytes;
  EXPECT_TRUE(os::ReadWholeFile(path, &bytes)) << path;
  return bytes;
}

// The binary flag separates memo fields that hold raw bytes, such as IMAGE, from those that hold
// text. Members not set here keep the defaults of FieldDef.
table::FieldDef Def(const char* name, FieldType type, int width, bool binary = false) {
  table::FieldDef f;
  f.name = name;
  f.type = type;
  f.width = width;
  f.binary = binary;
  return f;
}

table::TagSpec Tag(const char* name, const char* expression) {
  table::TagSpec t;
  t.name = name;
  t.expression = expression;
  return t;
}

using Values = std::vector<std::pair<std::string, Value>>;

// Turns field names into indexes before anything is written, so a misspelled name ends the append
// with no record added. The ASSERT macros leave just this helper; the calling test is marked as
// failed but goes on.
void Append(table::TableFile& file, const Values& values, bool deleted = false) {
  std::vector<std::pair<int, Value>> by_index;
  for (const auto& [name, value] : values) {
    const int i = file.FieldIndex(name);
    ASSERT_GE(i, 0) << name;
    by_index.emplace_back(i, value);
  }
  uint32_t recno = 0;
  ASSERT_TRUE(file.Append(by_index, &recno).ok());
  // Deleting sets a mark on a record that stays in the file, so the record is written first and
  // then marked through the number Append returned.
  if (deleted) {
    ASSERT_TRUE(file.SetDeleted(recno, true).ok());
  }
}

Value T(const std::string& s) { return Value::text(s); }
Value N(int64_t n) { return Value::integer(n); }

// The genealogy application's exhibits table, with the fields the export
// reads.
table::TableSpec ExhibitsSpec() {
  table::TableSpec spec;
  // Each media kind has two fields: a memo for a file name and a binary memo for embedded data,
  // for example AFILENAME and AUDIO. OLE_OBJECT has no file name beside it.
  spec.fields = {Def("IDEXHIBIT", FieldType::kInteger, 4),  Def("IDREF", FieldType::kInteger, 4),
                 Def("XNAME", FieldType::kCharacter, 30),   Def("RLTYPE", FieldType::kCharacter, 1),
                 Def("CAPTION", FieldType::kMemo, 4),       Def("DESCRIPT", FieldType::kMemo, 4),
                 Def("IFILENAME", FieldType::kMemo, 4),     Def("AFILENAME", FieldType::kMemo, 4),
                 Def("VFILENAME", FieldType::kMemo, 4),     Def("TFILENAME", FieldType::kMemo, 4),
                 Def("IMAGE", FieldType::kMemo, 4, true),   Def("AUDIO", FieldType::kMemo, 4, true),
                 Def("VIDEO", FieldType::kMemo, 4, true),   Def("TEXT", FieldType::kMemo, 4, true),
                 Def("OLE_OBJECT", FieldType::kGeneral, 4), Def("PROPERTY", FieldType::kMemo, 4)};
  return spec;
}

// An Os that reports no free space and a chosen current folder.
class TestOs : public os::Os {
 public:
  // When false, FreeSpace fails outright and leaves the byte count untouched, which differs from
  // reporting zero bytes free.
  bool free_space = true;
  // Empty means the real current folder.
  std::string current;
  // What a test does not change is forwarded here, so files and folders behave as on the running
  // machine.
  os::Os& real = os::SystemOs();
  std::string SystemDescription() override { return real.SystemDescription(); }
  int MajorVersion() override { return real.MajorVersion(); }
  std::string SystemFolder() override { return real.SystemFolder(); }
  std::string TempFolder() override { return real.TempFolder(); }
  std::string SystemDriveRoot() override { return real.SystemDriveRoot(); }
  bool FreeSpace(const std::string& path, uint64_t* bytes) override {
    if (!free_space) return false;
    return real.FreeSpace(path, bytes);
  }
  uint64_t MemoryAvailable() override { return real.MemoryAvailable(); }
  std::string CurrentFolder() override { return current.empty() ? real.CurrentFolder() : current; }
  // Refuses the change, so code under test cannot move the whole test process to another folder.
  bool SetCurrentFolder(const std::string&) override { return false; }
  bool FolderExists(const std::string& p) override { return real.FolderExists(p); }
  bool FileExists(const std::string& p) override { return real.FileExists(p); }
  std::vector<std::string> ListFiles(const std::string& f) override { return real.ListFiles(f); }
  os::CopyResult CopyFileNoOverwrite(const std::string& a, const std::string& b) override {
    return real.CopyFileNoOverwrite(a, b);
  }
  bool CanCreateControl(const std::string& id) override { return real.CanCreateControl(id); }
  os::RegisterResult RegisterControlLibrary(const std::string& l) override {
    return real.RegisterControlLibrary(l);
  }
};

// The show manager's world: working tables SST/SHW in a temporary folder,
// media in album folders, placeholder pictures, the show manager's folder
// and a target folder for the show set.
class Export : public ::testing::Test {
 protected:
  void SetUp() override {
    // The presenter is shared by the whole application. The previous one is kept for TearDown,
    // since otherwise the application would go on pointing at presenter_ after this fixture is
    // destroyed.
    previous_presenter_ = app::install_presenter(&presenter_);
    work_ = tmp_.Sub("work") + "/";
    album_ = tmp_.Sub("album") + "/";
    album2_ = tmp_.Sub("album2") + "/";
    graphics_ = tmp_.Sub("graphics") + "/";
    ssm_ = tmp_.Sub("ssm") + "/";
    session_folder_ = tmp_.Sub("session") + "/";
    target_ = tmp_.Sub("set") + "/";
    // The manager's folder and the target folder are not in this list; they are left to the tests
    // and to the code they call.
    for (const std::string* f : {&work_, &album_, &album2_, &graphics_, &session_folder_}) {
      fs::create_directories(*f);
    }
    // Each placeholder contains its own name, so a test can tell from the bytes which picture
    // arrived in the set.
    for (const char* p : {"sound.bmp", "video.bmp", "Text.bmp", "OLE0.bmp", "Face040.bmp"}) {
      WriteFile(graphics_ + p, std::string("placeholder ") + p);
    }
    WriteFile(album_ + "grandma.jpg", "grandma from album");
    // Same name as the picture in the first album but other bytes: the clash that the export has
    // to solve without losing either picture.
    WriteFile(album2_ + "grandma.jpg", "another grandma, same name");
    WriteFile(album_ + "song.wav", "RIFF song");
    WriteFile(album_ + "film.avi", "RIFF film");
    WriteFile(album_ + "letter.rtf", "{\\rtf1 letter}");

    // Sets the holder up as the show manager, reading from the working tables. Play configures a
    // second holder the opposite way, as a viewer reading from the set.
    holder_.rlshow = false;
    holder_.rntypearr = SourceTable::kWorkingFrames;
    holder_.rcimgpath = graphics_;
    holder_.rcpathsourcessm = ssm_;
    holder_.rctmpexhibit = session_folder_;
    holder_.export_env.temp_path = work_;
    holder_.export_env.tmp_session = session_folder_;
    holder_.export_env.caption = "Slideshow Viewer 1.0";
    holder_.export_env.path_graphics = graphics_;
    holder_.export_env.path_slideshow = ssm_;
    // A fixed clock makes the time stamp in new frames predictable. The time is given in
    // milliseconds since midnight: 14:05:09 is 50709 seconds, so 50709000.
    holder_.export_env.now = [] {
      return DateTime{Date{2026, 12, 22}, ((14 * 60 + 5) * 60 + 9) * 1000};
    };
  }
  void TearDown() override {
    // The tables are closed while the temporary folder still exists, before the members are
    // destroyed.
    session_.CloseAll();
    app::install_presenter(previous_presenter_);
  }

  // SST and SHW; show 1 "Family" with five frames of every kind (and a
  // deleted one), show 2 "Other" with a picture of the same name from
  // another album, show 3 "Empty" without frames; frames of show 9, which
  // SST lacks.
  void WriteWorkingTables(bool open = true) {
    {
      // The table belongs to this block and is closed at its end, before the session opens the
      // same file. The frames table below is handled the same way.
      std::unique_ptr<table::TableFile> sst;
      ASSERT_TRUE(table::TableFile::Create(work_ + "SST.dbf", ShowsTableSpec(), &sst).ok());
      // No file theme.mp3 is written by the fixture, so the name passes through an export
      // unchanged unless a test supplies the music.
      Append(*sst, {{"IDSHOW", N(1)},
                    {"NAME", T("Family")},
                    {"DESCRIPT", T("Our family")},
                    {"PROPERTY", T("AFileName=theme.mp3")},
                    {"ORDER", N(1)}});
      Append(*sst, {{"IDSHOW", N(2)}, {"NAME", T("Other")}, {"ORDER", N(2)}});
      Append(*sst, {{"IDSHOW", N(3)}, {"NAME", T("Empty")}, {"ORDER", N(3)}});
      ASSERT_TRUE(table::CreateIndex(*sst, {Tag("IDSHOW", "idshow")}).ok());
    }
    {
      std::unique_ptr<table::TableFile> shw;
      ASSERT_TRUE(table::TableFile::Create(work_ + "SHW.dbf", FramesTableSpec(), &shw).ok());
      // The frames are appended as 3, 1, 2, 10, 4, so a correct playing order cannot come from the
      // record order. This one also names an old path in PROPERTY that differs from IFILENAME, to
      // show which of the two wins.
      Append(*shw, {{"IDSHOW", N(1)},
                    {"FRAME", N(3)},
                    {"XNAME", T("picture")},
                    {"IFILENAME", T(album_ + "grandma.jpg")},
                    {"PROPERTY", T("IFileName=C:\\old\\grandma.jpg\r\nDelayShow=4000")}});
      Append(*shw, {{"IDSHOW", N(1)},
                    {"FRAME", N(1)},
                    {"XNAME", T("song")},
                    {"AFILENAME", T(album_ + "song.wav")},
                    {"PROPERTY", T("SoundOn=Yes")}});
      // Has both a video and an image file, to show that the video decides which picture is
      // displayed.
      Append(*shw, {{"IDSHOW", N(1)},
                    {"FRAME", N(2)},
                    {"XNAME", T("film")},
                    {"VFILENAME", T(album_ + "film.avi")},
                    {"IFILENAME", T(album_ + "grandma.jpg")}});
      Append(*shw, {{"IDSHOW", N(1)},
                    {"FRAME", N(10)},
                    {"XNAME", T("letter")},
                    {"TFILENAME", T(album_ + "letter.rtf")}});
      // Carries just an embedded document and no file name, so its picture has to come from a
      // placeholder.
      Append(*shw, {{"IDSHOW", N(1)},
                    {"FRAME", N(4)},
                    {"XNAME", T("document")},
                    {"OLE_OBJECT", Value::binary("OLEDATA")}});
      // Show 1 thus has six records but five live frames; a count of 6 from the export would mean
      // that the deletion mark was ignored.
      Append(*shw, {{"IDSHOW", N(1)}, {"FRAME", N(5)}, {"XNAME", T("gone")}}, /*deleted=*/true);
      Append(*shw, {{"IDSHOW", N(2)},
                    {"FRAME", N(1)},
                    {"XNAME", T("other grandma")},
                    {"IFILENAME", T(album2_ + "grandma.jpg")}});
      Append(*shw, {{"IDSHOW", N(9)},
                    {"FRAME", N(1)},
                    {"XNAME", T("orphan")},
                    {"IFILENAME", T(album_ + "grandma.jpg")}});
      // STR pads on the left to six places, so the text key sorts like the numbers: frame 10
      // becomes "    10" and follows "     4". Unpadded, "10" would sort before "2".
      ASSERT_TRUE(table::CreateIndex(
                      *shw, {Tag("IDSHOW", "idshow"), Tag("ID", "STR(idshow,6)+STR(frame,6)")})
                      .ok());
    }
    if (open) OpenWorkingTables();
  }
  void OpenWorkingTables() {
    // The aliases matter as much as the files: the holder finds its working tables in the shared
    // session under SST and SHW.
    ASSERT_TRUE(session_.Use(work_ + "SST.dbf", "SST", {}).ok());
    ASSERT_TRUE(session_.Use(work_ + "SHW.dbf", "SHW", {}).ok());
  }

  // What the viewer sees of show `idshow` in the set: per frame in playing
  // order, its number and the holder's media values.
  struct Played {
    int64_t frame;
    std::string rcattribute, rcimgfile, rcaudiofile, rcvideofile, rctextfile, property;
  };
  // Uses a session of its own, so the set is read from its files and not through the tables the
  // export still has open. A second holder in viewer mode then resolves the media of each frame in
  // turn.
  std::vector<Played> Play(int64_t idshow) {
    std::vector<Played> out;
    table::Session viewer;
    std::string error;
    // Both calls return 0 for success; otherwise the error text is added to the failure message.
    EXPECT_EQ(CheckShowSetFolder(viewer, os::SystemOs(), target_, &error), 0) << error;
    EXPECT_EQ(OpenShowSet(viewer, os::SystemOs(), target_, &error), 0) << error;
    std::vector<uint32_t> recnos;
    EXPECT_TRUE(FramesInPlayingOrder(viewer, idshow, &recnos).ok());
    cusprop player(viewer, os::SystemOs());
    player.rlshow = true;
    player.rntypearr = SourceTable::kShowSetFrames;
    for (uint32_t r : recnos) {
      // Fills the player's media values for record r. The frame number below is read from the
      // viewer's cursor, which has to stand on that same record.
      player.mgetprop(r);
      table::Cursor* frames = viewer.Find(kFramesAlias);
      Value frame;
      EXPECT_TRUE(frames->Get("frame", &frame).ok());
      out.push_back({frame.as_integer(), player.rcattribute, player.rcimgfile, player.rcaudiofile,
                     player.rcvideofile, player.rctextfile, player.rcproperty});
    }
    return out;
  }

  // The content of a stored media name, looked up as the viewer does.
  std::string Media(const std::string& stored) {
    MediaFolder folder(FindMediaFolder(target_, os::SystemOs()), os::SystemOs());
    const ResolvedMedia found = folder.Resolve(stored);
    EXPECT_TRUE(found.exists) << stored;
    return found.exists ? Read(found.path) : std::string();
  }

  // Deleted records count too, which is why an overwritten show of five frames gives 10. The alias
  // must be open, as the result of Find is used directly.
  size_t Records(const char* alias) { return session_.Find(alias)->record_count(); }

  // The order of these members matters. The folder is declared first and so destroyed last, after
  // the session whose files lie in it, and holder_ is built from session_ and must follow it.
  TempFolder tmp_;
  std::string work_, album_, album2_, graphics_, ssm_, session_folder_, target_;
  table::Session session_;
  cusprop holder_{session_, os::SystemOs()};
  // Records the messages shown and replies from message_answers, so no test waits for a user.
  app::ScriptedPresenter presenter_;
  app::Presenter* previous_presenter_ = nullptr;
};

// The full round trip: two shows are exported into one set, and the set is then compared with what
// the viewer plays from it.
TEST_F(Export, ExportedSetPlaysInTheViewer) {
  WriteWorkingTables();
  std::vector<int> progress;
  holder_.export_env.progress = [&](int percent) { progress.push_back(percent); };
  std::vector<std::string> logged;
  holder_.export_env.log = [&](const std::string& line) { logged.push_back(line); };
  ASSERT_TRUE(holder_.mcreatedirexport(target_)) << holder_.rcerror;
  // Without a show number: the show of the first SHW record, show 1.
  EXPECT_EQ(holder_.mexportshow22(), 5);
  // Progress is reported after each frame as a percentage of the show's frames: with five frames,
  // 1 of 5 is 20 and 5 of 5 is 100.
  EXPECT_EQ(progress, (std::vector<int>{20, 40, 60, 80, 100}));
  // A second show goes into the same set without a question, since show 2 is not in it yet.
  EXPECT_EQ(holder_.mexportshow22(N(2)), 1);
  EXPECT_TRUE(presenter_.messages.empty());
  // The message part is evaluated when the check fails, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(logged.empty()) << logged.front();
  EXPECT_EQ(Read(target_ + "slideshow.ssv"), "slideshow");

  const std::vector<Played> family = Play(1);
  // Stops the test on a wrong count, because the checks below index family and expected side by
  // side.
  ASSERT_EQ(family.size(), 5u);
  const struct {
    int64_t frame;
    const char *attribute, *image, *audio, *video, *text;
  } expected[] = {
      // An audio-only frame shows the sound picture while it plays.
      {1, "AI", "sound.bmp", "song.wav", "", ""},
      // A video frame gets the video picture, not its image file.
      {2, "VI", "video.bmp", "", "film.avi", ""},
      {3, "I", "grandma.jpg", "", "", ""},
      {4, "IO", "OLE0.bmp", "", "", ""},
      {10, "TI", "Text.bmp", "", "", "letter.rtf"},
  };
  for (size_t i = 0; i < family.size(); ++i) {
    SCOPED_TRACE(family[i].frame);
    EXPECT_EQ(family[i].frame, expected[i].frame);
    EXPECT_EQ(family[i].rcattribute, expected[i].attribute);
    EXPECT_EQ(family[i].rcimgfile, expected[i].image);
    EXPECT_EQ(family[i].rcaudiofile, expected[i].audio);
    EXPECT_EQ(family[i].rcvideofile, expected[i].video);
    EXPECT_EQ(family[i].rctextfile, expected[i].text);
    // Whatever name the viewer is given must also lead to a file with content; a correct name
    // without its file would leave the frame blank.
    for (const std::string* name : {&family[i].rcimgfile, &family[i].rcaudiofile,
                                    &family[i].rcvideofile, &family[i].rctextfile}) {
      if (!name->empty()) {
        EXPECT_FALSE(Media(*name).empty()) << *name;
      }
    }
  }
  EXPECT_EQ(Media("grandma.jpg"), "grandma from album");
  EXPECT_EQ(Media("song.wav"), "RIFF song");
  EXPECT_EQ(Media("sound.bmp"), "placeholder sound.bmp");
  EXPECT_EQ(Media("Text.bmp"), "placeholder Text.bmp");
  // The stale full path is replaced by the bare name; the string is sorted.
  EXPECT_EQ(family[2].property, "DelayShow=4000\r\nIFileName=grandma.jpg\r\n");

  // Another picture under the same name does not replace the first one.
  const std::vector<Played> other = Play(2);
  ASSERT_EQ(other.size(), 1u);
  // The new name itself is left open. What counts is that it differs from the taken one and leads
  // to the right bytes.
  EXPECT_NE(other[0].rcimgfile, "grandma.jpg");
  EXPECT_EQ(Media(other[0].rcimgfile), "another grandma, same name");
  EXPECT_EQ(Media("grandma.jpg"), "grandma from album");

  // The shows table has both shows, copied from SST.
  table::Session viewer;
  std::string error;
  ASSERT_EQ(OpenShowSet(viewer, os::SystemOs(), target_, &error), 0);
  std::vector<ShowEntry> shows;
  ASSERT_TRUE(ListShows(viewer, &shows).ok());
  // Two entries, because a show enters the set when it is exported; show 3 stays in SST alone.
  ASSERT_EQ(shows.size(), 2u);
  EXPECT_EQ(shows[0].name, "Family");
  // The music file does not exist in this test, so the entry keeps the spelling it had in SST.
  EXPECT_EQ(shows[0].property, "AFileName=theme.mp3");
  // The set carries every tag the viewer and the export use.
  for (const char* tag : {"idshow", "xname", "frame", "id", "deleted"}) {
    EXPECT_TRUE(table::HasTag(viewer.Find(kFramesAlias)->file(), tag)) << tag;
  }
  EXPECT_TRUE(table::HasTag(viewer.Find(kShowsAlias)->file(), "idshow"));
}

// A file the export cannot write is logged and the export goes on: here the
// marker's name is taken by a folder and the document placeholder is gone.
TEST_F(Export, FailedWritesReachTheLog) {
  WriteWorkingTables();
  std::vector<std::string> logged;
  holder_.export_env.log = [&](const std::string& line) { logged.push_back(line); };
  ASSERT_TRUE(holder_.mcreatedirexport(target_)) << holder_.rcerror;
  // Done after the set is prepared, so that the preparation succeeds and the failure falls into
  // the export itself. A file cannot be created where a folder has the same name.
  fs::create_directories(target_ + "slideshow.ssv");
  fs::remove(graphics_ + "OLE0.bmp");

  // The document frame still counts although its placeholder could not be copied: a lost picture
  // costs a log line, not the frame.
  EXPECT_EQ(holder_.mexportshow22(N(1)), 5);
  // The order shows the sequence of work: media are copied along with the frames, and the marker
  // is written after them.
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_NE(logged[0].find("OLE0.bmp"), std::string::npos) << logged[0];
  EXPECT_NE(logged[1].find("slideshow.ssv"), std::string::npos) << logged[1];
  // Searching backwards from position 0 can match at the very start alone, so this tests for a
  // prefix.
  for (const std::string& line : logged) EXPECT_EQ(line.rfind("Could not write ", 0), 0u) << line;
  EXPECT_EQ(Media("grandma.jpg"), "grandma from album");
}

// The show's background music goes into the set with the frames' media,
// found in the manager's folder in any letter case; the show names the copy.
TEST_F(Export, TheShowsMusicIsCopiedIntoTheSet) {
  WriteWorkingTables();
  // The show asks for theme.mp3, so an exact comparison of names would miss this file on a system
  // that distinguishes letter case.
  WriteFile(ssm_ + "Theme.MP3", "ID3 theme");
  ASSERT_TRUE(holder_.mcreatedirexport(target_)) << holder_.rcerror;
  ASSERT_EQ(holder_.mexportshow22(N(1)), 5);
  EXPECT_EQ(Media("Theme.MP3"), "ID3 theme");

  table::Session viewer;
  std::string error;
  ASSERT_EQ(OpenShowSet(viewer, os::SystemOs(), target_, &error), 0) << error;
  std::vector<ShowEntry> shows;
  ASSERT_TRUE(ListShows(viewer, &shows).ok());
  ASSERT_EQ(shows.size(), 1u);
  // The entry was theme.mp3 in SST; the set takes over the spelling of the file that was found.
  EXPECT_EQ(GetPrExh("AFileName", shows[0].property), "Theme.MP3");
  // The viewer's lookup finds it where the set says it is.
  MediaFolder media(FindMediaFolder(target_, os::SystemOs()), os::SystemOs());
  EXPECT_TRUE(media.Resolve(GetPrExh("AFileName", shows[0].property)).exists);
}

TEST_F(Export, SecondExportAsksBeforeReplacing) {
  WriteWorkingTables();
  ASSERT_TRUE(holder_.mcreatedirexport(target_));
  ASSERT_EQ(holder_.mexportshow22(N(1)), 5);
  // Counts the bytes copied by an export. The check for 0 further down relies on each export
  // starting the count anew.
  const uint64_t first_copy = holder_.rnsizecopyfiles;
  EXPECT_GT(first_copy, 0u);

  // Answering No must leave the set untouched: the export returns 0 and the five records remain.
  presenter_.message_answers = {app::mb::kIdNo};
  EXPECT_EQ(holder_.mexportshow22(N(1)), 0);
  ASSERT_EQ(presenter_.messages.size(), 1u);
  EXPECT_EQ(presenter_.messages[0].text,
            "The slideshow already exists\rDo you want to overwrite existing slideshow?");
  EXPECT_EQ(presenter_.messages[0].title, "Export for \"Family\"");
  // The second button, No, is the default, so pressing Enter by habit does not overwrite a show.
  EXPECT_EQ(presenter_.messages[0].type,
            app::mb::kYesNo | app::mb::kIconQuestion | app::mb::kDefault2);
  EXPECT_EQ(Records("exp_shw"), 5u);

  presenter_.message_answers = {app::mb::kIdYes};
  EXPECT_EQ(holder_.mexportshow22(N(1)), 5);
  // Overwriting marks the five old frames as deleted and appends five new ones, 5 + 5 = 10
  // records, while the show keeps a single record in the shows table.
  EXPECT_EQ(Records("exp_shw"), 10u);
  EXPECT_EQ(Records("exp_sht"), 1u);
  // Identical media are not copied again, nor under new names.
  EXPECT_EQ(holder_.rnsizecopyfiles, 0u);
  // A file grandma_1.jpg would mean that the identical picture had been taken for a name clash and
  // stored twice.
  EXPECT_FALSE(fs::exists(target_ + "SOURCE/grandma_1.jpg"));
  table::TableFile& frames = session_.Find("exp_shw")->file();
  for (uint32_t r = 1; r <= 10; ++r) {
    bool deleted = false;
    ASSERT_TRUE(frames.IsDeleted(r, &deleted).ok());
    // Record numbers start at 1: records 1 to 5 come from the first export, 6 to 10 from the
    // second.
    EXPECT_EQ(deleted, r <= 5) << r;
  }
  const std::vector<Played> family = Play(1);
  // The viewer passes over the deleted records, so the show still has five frames and not ten.
  ASSERT_EQ(family.size(), 5u);
  EXPECT_EQ(family[0].frame, 1);
  EXPECT_EQ(family[4].frame, 10);
}

TEST_F(Export, RefusalsAreReported) {
  WriteWorkingTables();
  // The brackets make it visible that a text went through the lookup; a text shown directly would
  // lack them.
  holder_.export_env.lookup = [](const std::string& t) { return "<" + t + ">"; };
  ASSERT_TRUE(holder_.mcreatedirexport(target_));
  // The two refusals differ: show 3 is in SST but has no frames, while show 9 has a frame but no
  // record in SST.
  EXPECT_EQ(holder_.mexportshow22(N(3)), 0);
  EXPECT_EQ(holder_.mexportshow22(N(9)), 0);
  ASSERT_EQ(presenter_.messages.size(), 2u);
  EXPECT_EQ(presenter_.messages[0].text, "<Nothing to export>");
  EXPECT_EQ(presenter_.messages[0].title, "<Export for \"Empty\">");
  EXPECT_EQ(presenter_.messages[0].type, app::mb::kIconStop);
  EXPECT_EQ(presenter_.messages[1].text, "<The slideshow is not found>");
  EXPECT_EQ(presenter_.messages[1].type, app::mb::kIconStop);
  // A refused export leaves nothing behind, neither records nor the marker file.
  EXPECT_EQ(Records("exp_shw"), 0u);
  EXPECT_EQ(Records("exp_sht"), 0u);
  EXPECT_FALSE(fs::exists(target_ + "slideshow.ssv"));
  // Without the working tables and the set's tables open there is nothing
  // to write from or into.
  table::Session empty;
  cusprop fresh(empty, os::SystemOs());
  EXPECT_EQ(fresh.mexportshow22(N(1)), 0);
}

TEST_F(Export, TargetFolderIsPreparedOrRefused) {
  WriteWorkingTables();
  EXPECT_FALSE(holder_.mcreatedirexport(""));

  // Part of another set: refused, whether SOURCE exists or not, and the file
  // stays as it was.
  for (bool with_source : {true, false}) {
    // Names the folder variant in any failure inside the loop.
    SCOPED_TRACE(with_source);
    const std::string folder = tmp_.Sub(with_source ? "part1" : "part2") + "/";
    if (with_source) fs::create_directories(folder + "SOURCE");
    // Just one of the set's two tables is present, so the folder is neither free nor a complete
    // set that could be opened.
    WriteFile(folder + "exp_shw.dbf", "someone's table");
    // Cleared so that the message checked below must come from this call and not from the previous
    // round.
    holder_.rcerror.clear();
    EXPECT_FALSE(holder_.mcreatedirexport(folder));
    EXPECT_EQ(holder_.rcerror, "This set already exists");
    EXPECT_EQ(Read(folder + "exp_shw.dbf"), "someone's table");
    EXPECT_FALSE(fs::exists(folder + "exp_sht.dbf"));
  }

  // A complete set is opened, also when the aliases were open elsewhere.
  ASSERT_TRUE(holder_.mcreatedirexport(target_));
  ASSERT_EQ(holder_.mexportshow22(N(2)), 1);
  // One alias is closed and the other left open, so the next call meets a half-open set.
  session_.Close("exp_shw").ok();
  const std::string other = tmp_.Sub("other") + "/";
  ASSERT_TRUE(holder_.mcreatedirexport(other));
  ASSERT_TRUE(holder_.mcreatedirexport(target_));
  // The other set is empty, so a count of 1 proves that both aliases lead back to the first set
  // and that its tables were opened and not created afresh.
  EXPECT_EQ(Records("exp_shw"), 1u);
  EXPECT_EQ(Records("exp_sht"), 1u);
  EXPECT_EQ(holder_.rcpathexport, target_);

  // A drive without room: the text through the lookup.
  TestOs no_room;
  no_room.free_space = false;
  cusprop holder(session_, no_room);
  holder.export_env.lookup = [](const std::string& t) { return "<" + t + ">"; };
  // The refusal comes before any table is created, as the check for exp_shw.dbf below confirms.
  EXPECT_FALSE(holder.mcreatedirexport(tmp_.Sub("cdrom")));
  EXPECT_EQ(holder.rcerror, "<CD-ROM or not defined drive>");
  EXPECT_FALSE(fs::exists(tmp_.Sub("cdrom") + "/exp_shw.dbf"));
}

// The genealogy application's exhibits, SHW with show 1 frames 1, 2, 3.
class AddToShow : public Export {
 protected:
  void SetUp() override {
    // The folders and the holder's settings come from the base fixture and must exist before the
    // tables are written.
    Export::SetUp();
    {
      // Both tables are closed at the end of the block and stay out of the session, so each test
      // decides whether the holder has to open them itself.
      std::unique_ptr<table::TableFile> sst, shw;
      ASSERT_TRUE(table::TableFile::Create(work_ + "SST.dbf", ShowsTableSpec(), &sst).ok());
      Append(*sst, {{"IDSHOW", N(1)}, {"NAME", T("Family")}});
      Append(*sst, {{"IDSHOW", N(4)}, {"NAME", T("Fourth")}});
      ASSERT_TRUE(table::TableFile::Create(work_ + "SHW.dbf", FramesTableSpec(), &shw).ok());
      for (int f = 1; f <= 3; ++f) {
        Append(*shw, {{"IDSHOW", N(1)}, {"FRAME", N(f)}, {"XNAME", T("old" + std::to_string(f))}});
      }
      Append(*shw, {{"IDSHOW", N(4)}, {"FRAME", N(1)}});
    }
    exhibits_path_ = tmp_.Sub("proj") + "/Smith_I.dbf";
    fs::create_directories(tmp_.Sub("proj"));
    std::unique_ptr<table::TableFile> exhibits;
    ASSERT_TRUE(table::TableFile::Create(exhibits_path_, ExhibitsSpec(), &exhibits).ok());
    // CAPTION and DESCRIPT differ, so a test can tell which of them became the frame's
    // description. The image and the sound both exist in the album.
    Append(*exhibits, {{"IDEXHIBIT", N(7)},
                       {"IDREF", N(3)},
                       {"XNAME", T("Grandma")},
                       {"RLTYPE", T("P")},
                       {"CAPTION", T("Grandma in 1950")},
                       {"DESCRIPT", T("long text")},
                       {"IFILENAME", T(album_ + "grandma.jpg")},
                       {"AFILENAME", T(album_ + "song.wav")},
                       {"PROPERTY", T("ShowEffect=5")}});
    // An image that is gone, a text in a format a show cannot play.
    Append(*exhibits,
           {{"IDEXHIBIT", N(8)}, {"XNAME", T("Lost")}, {"IFILENAME", T(album_ + "lost.jpg")}});
    Append(*exhibits,
           {{"IDEXHIBIT", N(9)}, {"XNAME", T("Doc")}, {"TFILENAME", T(album_ + "story.doc")}});
    // Closes the table before the session opens the same file.
    exhibits.reset();
    // The alias under which the holder looks for the current exhibit.
    ASSERT_TRUE(session_.Use(exhibits_path_, "file_i", {}).ok());
    // A registry where only rtf is a text format.
    std::unique_ptr<table::TableFile> formats;
    table::TableSpec spec;
    spec.fields = {Def("EXTENSION", FieldType::kCharacter, 5),
                   Def("TYPE", FieldType::kCharacter, 1), Def("ADDED", FieldType::kLogical, 1)};
    ASSERT_TRUE(table::TableFile::Create(tmp_.Sub("formats.dbf"), spec, &formats).ok());
    Append(*formats, {{"EXTENSION", T("rtf")}, {"TYPE", T("t")}, {"ADDED", Value::logical(true)}});
    // Texts are checked against this table, so doc is refused while rtf would pass.
    holder_.export_env.formats_table = tmp_.Sub("formats.dbf");
  }

  // The methods that add a frame take no exhibit as an argument; they use the record this cursor
  // stands on. Record 1 is Grandma, 2 is Lost and 3 is Doc.
  void GoToExhibit(uint32_t recno) { ASSERT_TRUE(session_.Find("file_i")->GoTo(recno).ok()); }

  // Frames of show 1 of SHW: xname -> frame.
  std::map<std::string, int64_t> FramesOfShow1() {
    // A session of its own reads the file whether or not the holder has SHW open. Frames with
    // equal names fall together in the map, and the later record wins.
    table::Session s;
    table::Cursor* shw = nullptr;
    EXPECT_TRUE(s.Use(work_ + "SHW.dbf", "SHW", {}, &shw).ok());
    std::map<std::string, int64_t> out;
    for (uint32_t r = 1; r <= shw->record_count(); ++r) {
      EXPECT_TRUE(shw->GoTo(r).ok());
      Value id, frame, xname;
      EXPECT_TRUE(shw->Get("idshow", &id).ok());
      EXPECT_TRUE(shw->Get("frame", &frame).ok());
      EXPECT_TRUE(shw->Get("xname", &xname).ok());
      // Character fields are padded with blanks to their width, so the names are trimmed before
      // they serve as keys.
      if (id.as_integer() == 1) out[std::string(TrimBlanks(xname.as_text()))] = frame.as_integer();
    }
    return out;
  }

  // Reads a field of the last record in the file, which is the frame added most recently, as new
  // frames are appended whatever their number. The table must not be empty.
  std::string Last(const char* field) {
    table::Session s;
    table::Cursor* shw = nullptr;
    EXPECT_TRUE(s.Use(work_ + "SHW.dbf", "SHW", {}, &shw).ok());
    EXPECT_TRUE(shw->GoTo(shw->record_count()).ok());
    Value v;
    EXPECT_TRUE(shw->Get(field, &v).ok());
    return v.text_or_bytes();
  }

  std::string exhibits_path_;
};

TEST_F(AddToShow, InsertAndAppendNumberTheFrames) {
  // The working tables are opened from the temporary folder and closed again.
  GoToExhibit(1);
  // Position 2 is taken, so old2 and old3 move up to 3 and 4 to make room.
  ASSERT_TRUE(holder_.mexhibittoshow(N(1), 2));
  // Tables the method opened itself are closed again. Further down, where the test opened them
  // beforehand, SST is still in use after the calls.
  EXPECT_FALSE(session_.Used("SST"));
  EXPECT_FALSE(session_.Used("SHW"));
  EXPECT_EQ(FramesOfShow1(), (std::map<std::string, int64_t>{
                                 {"old1", 1}, {"Grandma", 2}, {"old2", 3}, {"old3", 4}}));
  EXPECT_EQ(holder_.rntypearr, SourceTable::kExhibits);

  OpenWorkingTables();
  GoToExhibit(2);
  ASSERT_TRUE(holder_.mexhibittoshow(N(1), 0));  // at the end
  GoToExhibit(1);
  ASSERT_TRUE(holder_.mexhibittoshow(N(1), 99));  // beyond the end: appended
  EXPECT_TRUE(session_.Used("SST"));
  // Closed first, since the frames are read through another session next.
  session_.Close("SST").ok();
  session_.Close("SHW").ok();
  const auto frames = FramesOfShow1();
  // Four frames were present, so position 0 gave number 5; the Grandma added after it comes last,
  // as a sixth record.
  EXPECT_EQ(frames.at("Lost"), 5);
  EXPECT_EQ(frames.size(), 5u);  // the last Grandma replaced the key of the first
  // Show 4 kept its frame; show 2 is not in SST: nothing is added.
  EXPECT_FALSE(holder_.mexhibittoshow(N(2), 0));
}

TEST_F(AddToShow, NewFrameCarriesTheExhibit) {
  WriteFile(tmp_.Sub("proj") + "/smith__.pjc", "project");
  GoToExhibit(1);
  ASSERT_TRUE(holder_.mexhibittoshow(T("not a number"), 0));  // show 1
  EXPECT_EQ(TrimBlanks(Last("xname")), "Grandma");
  // This form takes the description from CAPTION; mexhibittoshow2 below takes it from DESCRIPT.
  EXPECT_EQ(Last("descript"), "Grandma in 1950");
  const std::string property = Last("property");
  // Entries from the exhibit's own PROPERTY are carried over, and the new ones are added beside
  // them.
  EXPECT_EQ(GetPrExh("ShowEffect", property), "5");
  // Set because the exhibit has a sound; the frame made from Lost, which has none, gets no such
  // entry.
  EXPECT_EQ(GetPrExh("SoundOn", property), "Yes");
  // The exhibit's IDEXHIBIT and IDREF joined by a comma, 7 and 3 here, which ties the frame to its
  // source.
  EXPECT_EQ(GetPrExh("idExhSSM", property), "7,3");
  EXPECT_EQ(GetPrExh("dtSSM", property), PrintedForm(Value::datetime(holder_.export_env.now())));
  // The plain form finds the project through ss1, which is not open.
  EXPECT_EQ(GetPrExh("SourcePJC", property), "");

  // A picture that is gone: the thumbnail in the session folder stands in.
  WriteFile(session_folder_ + "Th000008.jpg", "thumb");
  GoToExhibit(2);
  ASSERT_TRUE(holder_.mexhibittoshow(N(1), 0));
  EXPECT_EQ(Last("ifilename"), session_folder_ + "Th000008.jpg");
  EXPECT_EQ(GetPrExh("SoundOn", Last("property")), "");

  // The variant: the exhibit's own description, the project beside the
  // exhibits table, the source selection kept.
  holder_.rntypearr = SourceTable::kShowSetFrames;
  GoToExhibit(1);
  ASSERT_TRUE(holder_.mexhibittoshow2());
  EXPECT_EQ(holder_.rntypearr, SourceTable::kShowSetFrames);
  EXPECT_EQ(Last("descript"), "long text");
  EXPECT_EQ(GetPrExh("SourcePJC", Last("property")), tmp_.Sub("proj") + "/smith__.pjc");
}

TEST_F(AddToShow, UnsupportedTextFormatIsRefused) {
  GoToExhibit(3);
  // The message below names the extension, and the frame count after it shows that nothing was
  // added.
  EXPECT_FALSE(holder_.mexhibittoshow(N(1), 0));
  ASSERT_EQ(presenter_.messages.size(), 1u);
  EXPECT_EQ(presenter_.messages[0].text,
            "Files with an extension of doc are not supported in a slideshow.");
  EXPECT_EQ(presenter_.messages[0].title, "Slideshow Viewer 1.0");
  EXPECT_EQ(presenter_.messages[0].type, app::mb::kIconStop);
  EXPECT_EQ(FramesOfShow1().size(), 3u);
  // The variant does not look at the text format.
  GoToExhibit(3);
  EXPECT_TRUE(holder_.mexhibittoshow2(N(1)));
  EXPECT_EQ(FramesOfShow1().size(), 4u);
}

TEST_F(Export, ChangeStorageMovesMediaIntoTheManagersFolder) {
  fs::create_directories(ssm_);
  // Takes the name that the album's picture would get, so the copy has to find another one.
  WriteFile(ssm_ + "grandma.jpg", "an unrelated picture");
  {
    std::unique_ptr<table::TableFile> shw;
    ASSERT_TRUE(table::TableFile::Create(work_ + "SHW.dbf", FramesTableSpec(), &shw).ok());
    // One frame with both forms of storage: a picture linked by path and a sound embedded in the
    // record. The sound's stored name climbs out of its folder, and just the last part may be used
    // as a file name.
    Append(*shw, {{"IDSHOW", N(1)},
                  {"FRAME", N(1)},
                  {"IFILENAME", T(album_ + "grandma.jpg")},
                  {"AUDIO", Value::binary("embedded sound")},
                  {"PROPERTY", T("AFileName=..\\..\\evil.wav\r\nDelayShow=3")}});
  }
  ASSERT_TRUE(session_.Use(work_ + "SHW.dbf", "SHW", {}).ok());
  holder_.mchangestorage(0);  // another mode does nothing
  EXPECT_FALSE(fs::exists(ssm_ + "evil.wav"));
  holder_.mchangestorage();
  table::Cursor* shw = session_.Find("SHW");
  ASSERT_TRUE(shw->GoTo(1).ok());
  Value v;
  ASSERT_TRUE(shw->Get("property", &v).ok());
  const std::string property = v.as_text();
  // The original path is kept in the property string, so the origin of the picture is not lost.
  EXPECT_EQ(GetPrExh("Isource", property), album_ + "grandma.jpg");
  // The entry has served its purpose once the sound is a file of its own; unrelated entries such
  // as DelayShow survive.
  EXPECT_EQ(GetPrExh("AFileName", property), "");
  EXPECT_EQ(GetPrExh("DelayShow", property), "3");
  // The embedded sound lands in the folder under the bare name.
  ASSERT_TRUE(shw->Get("afilename", &v).ok());
  EXPECT_EQ(v.as_text(), ssm_ + "evil.wav");
  EXPECT_EQ(Read(ssm_ + "evil.wav"), "embedded sound");
  ASSERT_TRUE(shw->Get("audio", &v).ok());
  // The embedded copy is emptied after the file is written, so the sound is not stored twice.
  EXPECT_TRUE(v.text_or_bytes().empty());
  // The picture is copied beside the unrelated one of the same name.
  EXPECT_EQ(Read(ssm_ + "grandma.jpg"), "an unrelated picture");
  EXPECT_EQ(Read(ssm_ + "grandma_1.jpg"), "grandma from album");
  ASSERT_TRUE(shw->Get("ifilename", &v).ok());
  // Unlike the extracted sound, the linked picture keeps its path to the album in the record.
  EXPECT_EQ(v.as_text(), album_ + "grandma.jpg");
}

TEST_F(Export, CopiesNeverReplaceADifferentFile) {
  const std::string dest = tmp_.Sub("copy.jpg");
  const std::string source = album_ + "grandma.jpg";
  const uint64_t size = fs::file_size(source);
  const struct {
    const char* what;
    // Content of the destination before the copy. The written member is the path that must be
    // reported afterwards, and copied is the number of bytes added to the holder's counter.
    std::string existing;  // "" none
    bool ok;
    std::string written;
    uint64_t copied;
  } cases[] = {
      {"missing destination", "", true, dest, size},
      {"identical file", "grandma from album", true, dest, 0},
      {"different file", "someone else", true, tmp_.Sub("copy_1.jpg"), size},
      // Same size, other bytes: still a different file.
      {"same size", std::string(size, 'x'), true, tmp_.Sub("copy_1.jpg"), size},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both possible results are removed, so no case sees files left by the one before.
    fs::remove(dest);
    fs::remove(tmp_.Sub("copy_1.jpg"));
    if (!c.existing.empty()) WriteFile(dest, c.existing);
    // mcopyfile adds to this counter, so it is set back before each case.
    holder_.rnsizecopyfiles = 0;
    std::string written;
    EXPECT_EQ(holder_.mcopyfile(source, dest, &written), c.ok);
    // On a clash the caller learns the name really used, copy_1.jpg, and must refer to that one.
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(holder_.rnsizecopyfiles, c.copied);
    EXPECT_EQ(Read(written), "grandma from album");
    if (!c.existing.empty()) {
      // Whatever stood at the destination beforehand has to be there unchanged, even when the
      // sizes were equal.
      EXPECT_EQ(Read(dest), c.existing);
    }
  }
  // The third argument may be left out when the caller does not need the final name.
  EXPECT_FALSE(holder_.mcopyfile(album_ + "none.jpg", dest));
  // Reports failure by an empty string where mcopyfile returns false; on success the result is the
  // path of the copy.
  EXPECT_EQ(holder_.mcopytosource(album_ + "none.jpg", dest), "");
  fs::remove(dest);
  EXPECT_EQ(holder_.mcopytosource(source, dest), dest);
  EXPECT_EQ(holder_.mcopytosource(source, dest), dest);  // identical: left as it is
}

TEST_F(Export, EmbeddedMediaExtractedIntoTheSessionFolder) {
  {
    std::unique_ptr<table::TableFile> exhibits;
    ASSERT_TRUE(table::TableFile::Create(work_ + "ex.dbf", ExhibitsSpec(), &exhibits).ok());
    // The data has no file name field of its own here; the last part of the path in PROPERTY,
    // clip.wav, names the extracted file.
    Append(*exhibits, {{"AUDIO", Value::binary("sound bytes")},
                       {"PROPERTY", T("AFileName=C:\\music\\clip.wav")}});
    Append(*exhibits, {{"VIDEO", Value::binary("film bytes")}});
    Append(*exhibits, {{"IFILENAME", T("x.jpg")}});
  }
  ASSERT_TRUE(session_.Use(work_ + "ex.dbf", "file_i", {}).ok());
  // Makes the holder read from the exhibits under file_i and not from SHW.
  holder_.rntypearr = SourceTable::kExhibits;
  table::Cursor* ex = session_.Find("file_i");
  // An existing file of the data's size is taken as the extracted one.
  WriteFile(session_folder_ + "clip.wav", "11 bytes...");
  ASSERT_TRUE(ex->GoTo(1).ok());
  EXPECT_EQ(holder_.mextractinternalfile(), session_folder_ + "clip.wav");
  EXPECT_EQ(Read(session_folder_ + "clip.wav"), "11 bytes...");
  // One of another size stays; the data goes to a free name.
  WriteFile(session_folder_ + "clip.wav", "short");
  EXPECT_EQ(holder_.mextractinternalfile(), session_folder_ + "clip_1.wav");
  // The path is also left in the holder's audio value, not just returned.
  EXPECT_EQ(holder_.rcaudiofile, session_folder_ + "clip_1.wav");
  EXPECT_EQ(Read(session_folder_ + "clip_1.wav"), "sound bytes");
  EXPECT_EQ(Read(session_folder_ + "clip.wav"), "short");
  // Video without a name: a unique one with ".avi".
  ASSERT_TRUE(ex->GoTo(2).ok());
  const std::string video = holder_.mextractinternalfile();
  // The generated name starts with an underscore, as UniqueName makes it.
  EXPECT_EQ(video.rfind(session_folder_ + "_", 0), 0u);
  EXPECT_EQ(video.substr(video.size() - 4), ".avi");
  EXPECT_EQ(Read(video), "film bytes");
  ASSERT_TRUE(ex->GoTo(3).ok());
  // This exhibit has a file name but no embedded data, so there is nothing to extract.
  EXPECT_EQ(holder_.mextractinternalfile(), "");
}

TEST_F(Export, KindsOfTheCurrentExhibit) {
  {
    std::unique_ptr<table::TableFile> exhibits;
    ASSERT_TRUE(table::TableFile::Create(work_ + "ex.dbf", ExhibitsSpec(), &exhibits).ok());
    // A kind counts as present through a file name or through embedded data. No file a.wav is
    // created, so the name alone is enough.
    Append(*exhibits, {{"AFILENAME", T("a.wav")}, {"TEXT", Value::binary("t")}});
    Append(*exhibits,
           {{"IDREF", N(4)}, {"VIDEO", Value::binary("v")}, {"OLE_OBJECT", Value::binary("o")}});
  }
  ASSERT_TRUE(session_.Use(work_ + "ex.dbf", "file_i", {}).ok());
  const struct {
    uint32_t recno;
    const char* present;
  } cases[] = {{1, "AT"}, {2, "VIO"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(session_.Find("file_i")->GoTo(c.recno).ok());
    // Beside the five kinds, an unknown letter, a lower case one and an empty string are tried;
    // each must give false.
    for (const char* letter : {"A", "V", "T", "I", "O", "X", "a", ""}) {
      // The first condition is needed because searching for an empty string succeeds at position
      // 0, which would make "" count as present.
      const bool expected =
          *letter != 0 && std::string(c.present).find(letter) != std::string::npos;
      EXPECT_EQ(holder_.msys1(letter), expected) << c.recno << " " << letter;
    }
  }
}

TEST_F(Export, PlaceholdersAndManagerTables) {
  // Placeholder pictures come from the current folder into a new graphics
  // folder; one already there is kept.
  TestOs os_here;
  os_here.current = tmp_.Sub("program") + "/";
  // Two of the placeholders are supplied. The others are simply not created in the graphics
  // folder, as the check for Text.bmp shows.
  WriteFile(os_here.current + "sound.bmp", "program sound");
  WriteFile(os_here.current + "OLE0.bmp", "program ole");
  const std::string graphics = tmp_.Sub("newgraphics") + "/";
  // Has other content than the program's OLE0.bmp, so replacing it would be noticed.
  WriteFile(graphics + "OLE0.bmp", "kept");
  cusprop holder(session_, os_here);
  holder.export_env.path_graphics = graphics;
  holder.mextractpicture();
  EXPECT_EQ(Read(graphics + "sound.bmp"), "program sound");
  EXPECT_EQ(Read(graphics + "OLE0.bmp"), "kept");
  EXPECT_FALSE(fs::exists(graphics + "Text.bmp"));

  // The show manager's tables: created with their tags, or their lost
  // index rebuilt.
  holder_.mcreatessm();
  EXPECT_EQ(holder_.rcpathsourcessm, ssm_);
  ASSERT_TRUE(session_.Used("slidest"));
  ASSERT_TRUE(session_.Used("slideshw"));
  EXPECT_TRUE(table::HasTag(session_.Find("slideshw")->file(), "id"));
  EXPECT_TRUE(table::HasTag(session_.Find("slidest")->file(), "order"));
  // The index file is removed while no table is open, so the next call finds the tables without
  // their tags.
  session_.CloseAll();
  fs::remove(table::StructuralIndexPath(ssm_ + "SlideSHW.dbf"));
  // The tables exist this time, so the same call must restore the tags and open them.
  holder_.mcreatessm();
  ASSERT_TRUE(session_.Used("slideshw"));
  EXPECT_TRUE(table::HasTag(session_.Find("slideshw")->file(), "deleted"));
}

TEST_F(Export, EmbeddedImageTakesItsDetectedExtension) {
  // Takes the place of the image control and reports format code 5 for any file, so the test needs
  // no real pictures.
  class ImageListHost : public CuspropHost {
   public:
    bool has_image_list_control() const override { return true; }
    int ImageFormatCode(const std::string&) override { return 5; }
  } host;
  {
    table::TableSpec spec;
    spec.fields = {Def("KODE", FieldType::kInteger, 4), Def("EXTENSION", FieldType::kCharacter, 5)};
    std::unique_ptr<table::TableFile> formats;
    ASSERT_TRUE(table::TableFile::Create(tmp_.Sub("formats.dbf"), spec, &formats).ok());
    // Translates code 5 into png; the tag on KODE below goes with looking up a format by its code.
    Append(*formats, {{"KODE", N(5)}, {"EXTENSION", T("png")}});
    ASSERT_TRUE(table::CreateIndex(*formats, {Tag("kode", "kode")}).ok());
    std::unique_ptr<table::TableFile> shw;
    ASSERT_TRUE(table::TableFile::Create(work_ + "SHW.dbf", FramesTableSpec(), &shw).ok());
    // The stored name ends in jpg while the detected format is png, so the file must become
    // face.png.
    Append(*shw, {{"IDSHOW", N(1)},
                  {"FRAME", N(1)},
                  {"IMAGE", Value::binary("PNG data")},
                  {"PROPERTY", T("IFileName=C:\\scans\\face.jpg")}});
    // Asks for the same name with other data; after the change of extension it would land on
    // face.png as well.
    Append(*shw, {{"IDSHOW", N(1)},
                  {"FRAME", N(2)},
                  {"IMAGE", Value::binary("other data")},
                  {"PROPERTY", T("IFileName=face.jpg")}});
  }
  holder_.export_env.formats_table = tmp_.Sub("formats.dbf");
  holder_.set_host(&host);
  ASSERT_TRUE(session_.Use(work_ + "SHW.dbf", "SHW", {}).ok());
  table::Cursor* shw = session_.Find("SHW");
  Value v;
  for (uint32_t r : {1u, 2u}) {
    ASSERT_TRUE(shw->GoTo(r).ok());
    // Called with the cursor on each record in turn.
    holder_.mchangestorage();
  }
  // The second picture of the same name neither replaces the first nor
  // takes its place under the detected extension.
  ASSERT_TRUE(shw->GoTo(1).ok());
  ASSERT_TRUE(shw->Get("ifilename", &v).ok());
  EXPECT_EQ(v.as_text(), ssm_ + "face.png");
  EXPECT_EQ(Read(ssm_ + "face.png"), "PNG data");
  ASSERT_TRUE(shw->Get("image", &v).ok());
  // The embedded picture is emptied once it has its own file.
  EXPECT_TRUE(v.text_or_bytes().empty());
  ASSERT_TRUE(shw->GoTo(2).ok());
  ASSERT_TRUE(shw->Get("ifilename", &v).ok());
  // The second name is left open; what matters is that it leads to its own data and is not
  // face.png.
  EXPECT_EQ(Read(v.as_text()), "other data");
  EXPECT_NE(v.as_text(), ssm_ + "face.png");
}

TEST(FreeFileName, NumberGoesBeforeTheExtension) {
  TempFolder tmp;
  const std::string dir = tmp.str();
  // With a.jpg and a_1.jpg both taken, the next free number is 2. For x.tar.gz the number goes
  // before the last dot, and the leading dot of .hidden does not start an extension.
  for (const char* f : {"a.jpg", "a_1.jpg", "noext", ".hidden", "x.tar.gz"})
    WriteFile(dir + f, "x");
  // A folder occupies a name just as a file does.
  fs::create_directories(dir + "folder.d");
  const struct {
    const char* name;
    const char* free;
  } cases[] = {
      {"new.jpg", "new.jpg"},   {"a.jpg", "a_2.jpg"},       {"noext", "noext_1"},
      {".hidden", ".hidden_1"}, {"x.tar.gz", "x.tar_1.gz"}, {"folder.d", "folder_1.d"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FreeFileName(dir + c.name, os::SystemOs()), dir + c.free) << c.name;
  }
}

TEST(ExportEnvironment, TakenFromTheApplicationObject) {
  // Starts without an application object, whose absence must give empty settings and not a crash.
  app::ResetGlobals();
  EXPECT_EQ(ExportEnvironmentFromApp().caption, "");
  app::goapp = std::make_unique<app::cusForgeryApp>();
  app::goapp->ctmp_path = "/tmp/work/";
  app::goapp->rctmpsession = "/tmp/session/";
  app::goapp->ccaption = "Caption";
  app::gcpathgraphics = "/graphics/";
  // Gathers values from two places: the application object and the separate global for the
  // graphics folder.
  const ExportEnvironment env = ExportEnvironmentFromApp();
  EXPECT_EQ(env.temp_path, "/tmp/work/");
  EXPECT_EQ(env.tmp_session, "/tmp/session/");
  EXPECT_EQ(env.caption, "Caption");
  EXPECT_EQ(env.path_graphics, "/graphics/");
  EXPECT_EQ(env.I("text"), "text");  // no lookup set: the text itself
  EXPECT_EQ(FillPlaceholder("Export for \"%##%\"", "Family"), "Export for \"Family\"");
  // The application object and the path are global, so they are cleared for the tests that follow.
  app::ResetGlobals();
}

TEST(UniqueName, DistinctAcrossManyCalls) {
  std::set<std::string> names;
  // The calls follow each other so quickly that a name made from a coarse clock alone would
  // repeat.
  for (int i = 0; i < 2000; ++i) {
    const std::string name = UniqueName();
    // An underscore and nine more characters.
    ASSERT_EQ(name.size(), 10u);
    ASSERT_EQ(name[0], '_');
    names.insert(name);
  }
  // The set drops duplicates, so its size equals the number of calls just when all names differ.
  EXPECT_EQ(names.size(), 2000u);
}

}  // namespace
}  // namespace orv::show
