// The read model of a show set: what it lists and reads, and the reason it
// gives for a set only half there, a damaged table and a show none of
// whose frames can be read; the inspector names the same reasons.
#include "show/show_set_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os/json_text.h"
#include "show/inspect.h"
#include "show/show_set.h"
#include "show_set_fixture.h"

namespace orv::show {
namespace {

using testing::TempFolder;
using testing::WriteSmallSet;

std::unique_ptr<ShowSet> OpenOk(const std::string& folder) {
  std::unique_ptr<ShowSet> set;
  const Status s = ShowSet::Open(folder, os::SystemOs(), &set);
  EXPECT_TRUE(s.ok()) << s.ToString();
  return set;
}

// Writes `bytes` over the file at `offset`.
void Patch(const std::filesystem::path& file, std::streamoff offset, const std::string& bytes) {
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  ASSERT_TRUE(f.good()) << file;
  f.seekp(offset);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

uint32_t RecordCount(const std::filesystem::path& dbf) {
  std::ifstream f(dbf, std::ios::binary);
  unsigned char b[8] = {};
  f.read(reinterpret_cast<char*>(b), 8);
  return b[4] | b[5] << 8 | b[6] << 16 | static_cast<uint32_t>(b[7]) << 24;
}

std::string Le32(uint32_t n) {
  return {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8 & 0xFF),
          static_cast<char>(n >> 16 & 0xFF), static_cast<char>(n >> 24 & 0xFF)};
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Records of the small set: 1 show 3 frame 10, 2 show 3 frame 2, 3 show 7
// frame 1, 4 show 3 frame 1, 5 show 3 frame 5 (deleted).
TEST(ShowSetModelTest, ShowsMusicAndFramesInPlayingOrder) {
  for (bool with_index : {true, false}) {
    SCOPED_TRACE(with_index ? "tag id" : "no index");
    TempFolder tmp;
    WriteSmallSet(tmp.str(), with_index);
    std::unique_ptr<ShowSet> set = OpenOk(tmp.str());
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->folder(), tmp.str());
    EXPECT_EQ(set->media_folder(), tmp.str() + "SOURCE" + os::kSeparator);
    EXPECT_TRUE(set->CheckUsable().ok());
    std::vector<ShowEntry> shows;
    ASSERT_TRUE(set->Shows(&shows).ok());
    ASSERT_EQ(shows.size(), 2u);
    EXPECT_EQ(shows[0].name, "Family");
    EXPECT_EQ(shows[1].idshow, 7);
    ShowMusic music;
    ASSERT_TRUE(set->Music(3, &music).ok());
    EXPECT_EQ(music, (ShowMusic{true, "C:\\Music\\Theme.MP3", -1500}));
    ASSERT_TRUE(set->Music(99, &music).ok());
    EXPECT_FALSE(music.exists);
    int64_t first = 0;
    ASSERT_TRUE(set->FirstFrameShow(&first).ok());
    EXPECT_EQ(first, 3);

    std::vector<uint32_t> frames;
    ASSERT_TRUE(set->FramesOf(3, false, &frames).ok());
    EXPECT_EQ(frames, (std::vector<uint32_t>{4, 2, 1}));
    ASSERT_TRUE(set->FramesOf(3, true, &frames).ok());
    EXPECT_EQ(frames, (std::vector<uint32_t>{4, 2, 5, 1}));
    ASSERT_TRUE(set->FramesOf(8, false, &frames).ok());
    EXPECT_TRUE(frames.empty());

    Frame frame;
    ASSERT_TRUE(set->ReadFrame(1, {}, &frame).ok());
    EXPECT_EQ(frame.rcimgfile, "C:\\Photos\\Grandma.JPG");
    EXPECT_EQ(frame.rndelayshow, 4000);
    EXPECT_EQ(frame.rcdescription, "[BOLD:]Ten[:BOLD]");
    EXPECT_TRUE(set->ResolveMedia(frame.rcimgfile).exists);
    ASSERT_TRUE(set->ReadFrame(4, {}, &frame).ok());
    EXPECT_EQ(frame.rcattribute, "TO");
    EXPECT_EQ(frame.ole_object, std::string("\x01\x02", 2));
    const Status beyond = set->ReadFrame(6, {}, &frame);
    EXPECT_TRUE(Has(beyond.text(), "exp_shw.dbf: record 6 is out of range 1..5")) << beyond.text();
    const MediaCount count = set->CountMediaJob(3)(std::atomic<bool>(false));
    EXPECT_EQ(count.missing.size(), 2u);  // missing.jpg and song.wav
  }
}

// Each frame is read afresh: an edit made by another program after the
// set was opened is seen, and so are frames appended meanwhile.
TEST(ShowSetModelTest, FramesAreReadAfreshEachTime) {
  TempFolder tmp;
  WriteSmallSet(tmp.str());
  std::unique_ptr<ShowSet> set = OpenOk(tmp.str());
  ASSERT_NE(set, nullptr);
  Frame frame;
  ASSERT_TRUE(set->ReadFrame(2, {}, &frame).ok());
  EXPECT_EQ(frame.rcimgfile, "missing.jpg");
  {
    std::unique_ptr<table::TableFile> writer;
    ASSERT_TRUE(table::TableFile::Open(tmp.str() + "exp_shw.dbf", {}, &writer).ok());
    ASSERT_TRUE(
        writer->Write(2, writer->FieldIndex("property"), Value::text("IFileName=new.jpg")).ok());
    uint32_t added = 0;
    ASSERT_TRUE(writer
                    ->Append({{writer->FieldIndex("idshow"), Value::integer(7)},
                              {writer->FieldIndex("frame"), Value::integer(2)}},
                             &added)
                    .ok());
  }
  ASSERT_TRUE(set->ReadFrame(2, {}, &frame).ok());
  EXPECT_EQ(frame.rcimgfile, "new.jpg");
  std::vector<uint32_t> frames;
  ASSERT_TRUE(set->FramesOf(7, false, &frames).ok());
  EXPECT_EQ(frames, (std::vector<uint32_t>{3, 6}));
}

// A set only half there or with a table the engine cannot open: the
// opening fails, naming the file, with the engine's numbers.
TEST(ShowSetModelTest, ASetThatDoesNotOpenSaysWhy) {
  const struct {
    const char* name;
    void (*damage)(const TempFolder&);
    std::vector<std::string> reason;  // parts of the text
  } cases[] = {
      {"no folder",
       [](const TempFolder& t) { std::filesystem::remove_all(t.path()); },
       {"the show set's folder does not exist"}},
      {"no shows table",
       [](const TempFolder& t) { std::filesystem::remove(t.path() / "exp_sht.dbf"); },
       {"exp_sht.dbf: file not found"}},
      {"no tables",
       [](const TempFolder& t) {
         std::filesystem::remove(t.path() / "exp_sht.dbf");
         std::filesystem::remove(t.path() / "exp_shw.dbf");
       },
       {"exp_shw.dbf: file not found; ", "exp_sht.dbf: file not found"}},
      {"more records claimed than held",
       [](const TempFolder& t) {
         const std::filesystem::path dbf = t.path() / "exp_shw.dbf";
         Patch(dbf, 4, Le32(RecordCount(dbf) + 40));
       },
       {"exp_shw.dbf: the header says 45 records", "but the file holds only"}},
      {"no table at all",
       [](const TempFolder& t) { testing::WriteFile(t.path() / "exp_shw.dbf", "\x30\x01"); },
       {"exp_shw.dbf: the file is 2 bytes, shorter than a table header"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder tmp;
    WriteSmallSet(tmp.str());
    c.damage(tmp);
    std::unique_ptr<ShowSet> set;
    const Status s = ShowSet::Open(tmp.str(), os::SystemOs(), &set);
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(set, nullptr);
    for (const std::string& part : c.reason) EXPECT_TRUE(Has(s.text(), part)) << s.text();
    // The inspector names the same reason.
    table::Session session;
    std::string json, error;
    EXPECT_EQ(InspectShowSet(session, os::SystemOs(), tmp.str(), std::nullopt, &json, &error),
              kInspectFailsCheck);
    if (std::string(c.name) != "no folder") {
      EXPECT_TRUE(Has(error, s.text())) << error << " / " << s.text();
    }
  }
}

// The media folder missing or empty, or no show left: the set opens (its
// shows can be listed) but is not usable, and says why.
TEST(ShowSetModelTest, ASetWithoutMediaOrShowsIsNotUsable) {
  const struct {
    const char* name;
    void (*damage)(const TempFolder&);
    std::string reason;
  } cases[] = {
      {"no media folder",
       [](const TempFolder& t) { std::filesystem::remove_all(t.path() / "SOURCE"); },
       "SOURCES directory not found: "},
      {"empty media folder",
       [](const TempFolder& t) {
         for (const char* name : {"grandma.jpg", "theme.mp3", "story.rtf"})
           std::filesystem::remove(t.path() / "SOURCE" / name);
       },
       "SOURCES directory is empty: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder tmp;
    WriteSmallSet(tmp.str());
    c.damage(tmp);
    std::unique_ptr<ShowSet> set = OpenOk(tmp.str());
    ASSERT_NE(set, nullptr);
    const Status s = set->CheckUsable();
    EXPECT_EQ(s.text().rfind(c.reason, 0), 0u) << s.text();
    EXPECT_TRUE(Has(s.text(), tmp.str())) << s.text();
    std::vector<ShowEntry> shows;
    EXPECT_TRUE(set->Shows(&shows).ok());
    EXPECT_EQ(shows.size(), 2u);
  }
  TempFolder tmp;
  ShowSetWriter w;
  ASSERT_TRUE(w.Create(tmp.str()).ok());
  ASSERT_TRUE(w.AddShow({.idshow = 1, .name = "Gone", .deleted = true}).ok());
  ASSERT_TRUE(w.AddMediaFile("a.jpg", "x").ok());
  ASSERT_TRUE(w.Finish().ok());
  std::unique_ptr<ShowSet> set = OpenOk(tmp.str());
  ASSERT_NE(set, nullptr);
  const Status s = set->CheckUsable();
  EXPECT_TRUE(Has(s.text(), "Table is empty: ")) << s.text();
  EXPECT_TRUE(Has(s.text(), "exp_sht.dbf holds no show")) << s.text();
  ShowEntry first;
  EXPECT_EQ(set->FirstShow(&first).code(), Status::Code::kNotFound);
}

// A show none of whose frames can be read (the memo file cut short): the
// frames are listed, each read fails naming the table, the record and the
// memo file; a frame whose memo alone is cut fails alone. The inspector
// gives each frame the same reason.
TEST(ShowSetModelTest, FramesThatCannotBeReadSayWhy) {
  TempFolder tmp;
  {
    ShowSetWriter w;
    ASSERT_TRUE(w.Create(tmp.str()).ok());
    ASSERT_TRUE(w.AddShow({.idshow = 1, .name = "Cut"}).ok());
    for (int32_t i = 1; i <= 3; ++i)
      ASSERT_TRUE(
          w.AddFrame({.idshow = 1, .frame = i, .property = std::string(900, 'x') + "\r\nA=1"})
              .ok());
    ASSERT_TRUE(w.AddMediaFile("a.jpg", "x").ok());
    ASSERT_TRUE(w.Finish().ok());
  }
  const std::filesystem::path memo = tmp.path() / "exp_shw.fpt";
  const uintmax_t whole = std::filesystem::file_size(memo);
  std::unique_ptr<ShowSet> set = OpenOk(tmp.str());
  ASSERT_NE(set, nullptr);
  for (const uintmax_t size : {whole - 100, uintmax_t{512}}) {
    SCOPED_TRACE(size);
    std::filesystem::resize_file(memo, size);
    std::vector<uint32_t> frames;
    ASSERT_TRUE(set->FramesOf(1, false, &frames).ok());
    ASSERT_EQ(frames, (std::vector<uint32_t>{1, 2, 3}));
    // The set open while the file shrank, and one opened afterwards as the
    // inspector opens it, fail the same frames.
    std::unique_ptr<ShowSet> fresh = OpenOk(tmp.str());
    ASSERT_NE(fresh, nullptr);
    std::vector<std::string> reasons;
    for (uint32_t recno : frames) {
      Frame frame;
      const Status s = set->ReadFrame(recno, {}, &frame);
      const Status again = fresh->ReadFrame(recno, {}, &frame);
      EXPECT_EQ(s.ok(), again.ok()) << s.ToString() << " / " << again.ToString();
      if (again.ok()) continue;
      for (const Status* failed : {&s, &again}) {
        EXPECT_TRUE(
            Has(failed->text(), "exp_shw.dbf, record " + std::to_string(recno) + " cannot be read"))
            << failed->text();
        EXPECT_TRUE(Has(failed->text(), "exp_shw.fpt")) << failed->text();
      }
      reasons.push_back(again.ToString());
    }
    EXPECT_EQ(reasons.size(), size == 512 ? 3u : 1u);
    table::Session session;
    std::string json, error;
    EXPECT_EQ(InspectShowSet(session, os::SystemOs(), tmp.str(), std::nullopt, &json, &error),
              kInspectFailsCheck);
    EXPECT_EQ(error, "a table of the show set cannot be read");
    for (const std::string& reason : reasons) {
      std::string in_json;
      os::AppendJsonString(reason, &in_json);
      EXPECT_TRUE(Has(json, "\"error\":" + in_json)) << in_json << " in " << json;
    }
  }
}

// The frames table cut short while the set is open: the list is an error
// with the engine's numbers, never an empty show.
TEST(ShowSetModelTest, AFramesTableCutShortIsAnErrorNotAnEmptyShow) {
  TempFolder tmp;
  WriteSmallSet(tmp.str());
  std::unique_ptr<ShowSet> set = OpenOk(tmp.str());
  ASSERT_NE(set, nullptr);
  const std::filesystem::path dbf = tmp.path() / "exp_shw.dbf";
  std::filesystem::resize_file(dbf, std::filesystem::file_size(dbf) - 200);
  for (bool include_hidden : {false, true}) {
    std::vector<uint32_t> frames{99};
    const Status s = set->FramesOf(3, include_hidden, &frames);
    EXPECT_EQ(s.code(), Status::Code::kCorrupt);
    EXPECT_TRUE(Has(s.text(), "exp_shw.dbf: the header now says 5 records")) << s.text();
    EXPECT_TRUE(frames.empty());
  }
  Frame frame;
  EXPECT_FALSE(set->ReadFrame(1, {}, &frame).ok());
}

// A damaged index: the set still plays, in the same order from the
// fields, and the reason names the index file.
TEST(ShowSetModelTest, ADamagedIndexIsToldAndTheFramesKeepTheirOrder) {
  TempFolder tmp;
  WriteSmallSet(tmp.str());
  Patch(tmp.path() / "exp_shw.cdx", 0, std::string(64, '\xFF'));
  std::unique_ptr<ShowSet> set = OpenOk(tmp.str());
  ASSERT_NE(set, nullptr);
  const Status& index = set->frames_index_status();
  EXPECT_FALSE(index.ok());
  EXPECT_TRUE(Has(index.text(), "exp_shw.cdx")) << index.text();
  std::vector<uint32_t> frames;
  ASSERT_TRUE(set->FramesOf(3, false, &frames).ok());
  EXPECT_EQ(frames, (std::vector<uint32_t>{4, 2, 1}));
  table::Session session;
  std::string json, error;
  EXPECT_EQ(InspectShowSet(session, os::SystemOs(), tmp.str(), std::nullopt, &json, &error),
            kInspectUsable)
      << error;
  std::string in_json;
  os::AppendJsonString(index.ToString(), &in_json);
  EXPECT_TRUE(Has(json, "\"index_error\":" + in_json)) << json;
}

}  // namespace
}  // namespace orv::show
