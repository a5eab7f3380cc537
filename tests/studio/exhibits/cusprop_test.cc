/*
 * Loads single records of freshly written tables through a cusprop holder and compares the
 * properties it fills with expected values. Two fixtures supply the data: one writes and opens a
 * complete show set, the other builds an exhibits table field by field. In both, the holder shares
 * a table session with the test, so Build must open the table before a load, and the tests can
 * then move the same cursor and check where a load leaves it. Records are numbered from 1 in the
 * order given to Build. Later tests cover the folder checks, the format lookup and frames that
 * take their media from an exhibit.
 */
#include "studio/exhibits/cusprop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/table/index.h"
#include "show/media_names.h"
#include "show/show_set.h"
#include "show/text_util.h"
#include "../support/native_path.h"
#include "show_set_fixture.h"

namespace orv::show {
namespace {

using testing::TempFolder;
using testing::WriteFile;

// Answers the holder's questions from plain members, so a test can change an answer between two
// loads of the same record. format_code does two jobs: 0 also reports that there is no image list
// control, and any other value is returned as the code of the image, such as 5 for the "png" row
// written by WriteFormats.
class Host : public CuspropHost {
 public:
  bool use_for_all = false;
  std::string focus;
  int format_code = 0;
  bool rluseforall() const override { return use_for_all; }
  std::string rcfocus() const override { return focus; }
  bool has_image_list_control() const override { return format_code != 0; }
  int ImageFormatCode(const std::string&) override { return format_code; }
};

// A show set whose frames carry the given property strings (show 1, frame
// numbers 1..n) and, for the frames named in `ole`, an embedded document.
class ShowSetMode : public ::testing::Test {
 protected:
  // The length of properties sets the number of frames. The other two lists may be shorter or left
  // out: a frame past their end gets no embedded document or no description. Call it once per
  // test, before the first load, because it also opens the set and switches the holder to it.
  void Build(const std::vector<std::string>& properties, const std::vector<bool>& ole = {},
             const std::vector<std::string>& descripts = {}) {
    ShowSetWriter w;
    ASSERT_TRUE(w.Create(tmp_.str()).ok());
    ASSERT_TRUE(w.AddShow({.idshow = 1, .name = "S"}).ok());
    for (size_t i = 0; i < properties.size(); ++i) {
      // Frame numbers start at 1 and the frames are added in list order, so properties[i] ends up
      // in record i + 1. The tests rely on this when they pass i + 1 to mgetprop, which takes a
      // record number.
      FrameRecord f{.idshow = 1, .frame = static_cast<int32_t>(i + 1)};
      f.property = properties[i];
      if (i < ole.size() && ole[i]) f.ole_object = "OLE";
      if (i < descripts.size()) f.descript = descripts[i];
      ASSERT_TRUE(w.AddFrame(f).ok());
    }
    // The set holds this one media file, while tests below store names such as p.jpg or v.avi and
    // still expect their letters. In this mode the letters follow the stored names, not the files
    // on disk.
    ASSERT_TRUE(w.AddMediaFile("a.jpg", "x").ok());
    ASSERT_TRUE(w.Finish().ok());
    std::string error;
    ASSERT_EQ(OpenShowSet(session_, os::SystemOs(), tmp_.str(), &error), 0);
    // A new holder starts with rlshow false and the exhibits table as its source, as
    // CuspropDefaults checks. Both values have to change for a load to read the frames of the set
    // just opened.
    holder_.rlshow = true;
    holder_.rntypearr = SourceTable::kShowSetFrames;
    holder_.set_host(&host_);
  }

  // Members are destroyed in reverse order, so the holder goes first, then the host and the
  // session it refers to, and the temporary folder last, after the session with its open tables.
  TempFolder tmp_;
  table::Session session_;
  Host host_;
  cusprop holder_{session_, os::SystemOs()};
};

// These are the values of a holder that has loaded nothing. They differ from what a load gives for
// an absent key: the delay is 2 here but 0 after a load, the sound value -600 against -1500, the
// font size 10 against 15, and the largest increment 0 against 1. Keep the two sets of defaults
// apart when changing either.
TEST(CuspropDefaults, BeforeFirstLoad) {
  table::Session session;
  cusprop h(session, os::SystemOs());
  EXPECT_EQ(h.rndelayshow, 2);
  EXPECT_EQ(h.rnpainteffect, 1000);
  EXPECT_EQ(h.rnsoundvalue, -600);
  EXPECT_EQ(h.rneffectgrain, 20);
  EXPECT_EQ(h.rneffectdelay, 6000);
  EXPECT_EQ(h.rndescriptionfontsize, 10);
  EXPECT_EQ(h.rnforecolor, 65535);
  EXPECT_EQ(h.rnbackcolor, 0);
  EXPECT_EQ(h.rntypesize, PictureFit::kNone);
  EXPECT_EQ(h.rnmaxincr, 0);
  EXPECT_EQ(h.rcattribute, "");
  EXPECT_FALSE(h.rlshow);
  EXPECT_EQ(h.rntypearr, SourceTable::kExhibits);
  EXPECT_EQ(h.rn_backcolor, 0);
  EXPECT_EQ(h.rn_forecolor, 65535);
  EXPECT_EQ(h.rn_descriptionfontsize, 15);
  EXPECT_EQ(h.rc_descriptionfontname, "Arial");
  EXPECT_EQ(h.rcimgface, "Face040.bmp");

  h.rn_backcolor = 5;
  // With true, Init adds the closing separator to both folders and puts the show-wide background
  // colour back from 5 to 0. With false, it leaves rcimgpath as it was, which the value "keep"
  // shows below.
  h.Init(true, "/media/x", "/gfx");
  EXPECT_EQ(h.rcimagedirectory, std::string("/media/x") + os::kSeparator);
  EXPECT_EQ(h.rcimgpath, std::string("/gfx") + os::kSeparator);
  EXPECT_EQ(h.rn_backcolor, 0);
  h.rcimgpath = "keep";
  h.Init(false, "/other", "/other");
  EXPECT_EQ(h.rcimgpath, "keep");
}

// Every option rule of msprop, one frame per case.
TEST_F(ShowSetMode, OptionRules) {
  // Each getter returns a double, so numbers, the fit setting and yes/no options fit into one
  // table. The exact comparison is sound because whole numbers of this size and 22.5 have exact
  // double forms.
  struct Case {
    std::string property;
    std::function<double(const cusprop&)> get;
    double expected;
    const char* what;
  };
  auto effect = [](const cusprop& h) { return double(h.rnpainteffect); };
  auto grain = [](const cusprop& h) { return double(h.rneffectgrain); };
  auto incr = [](const cusprop& h) { return double(h.rnmaxincr); };
  auto size = [](const cusprop& h) { return double(h.rntypesize); };
  auto sound = [](const cusprop& h) { return double(h.rnsoundvalue); };
  auto font = [](const cusprop& h) { return h.rndescriptionfontsize; };
  auto delay = [](const cusprop& h) { return h.rndelayshow; };
  auto edelay = [](const cusprop& h) { return double(h.rneffectdelay); };
  // Builds a getter from a pointer to a bool member. The inner lambda copies m, so it stays valid
  // after flag has returned, and it reports true as 1 and false as 0.
  auto flag = [](bool cusprop::*m) { return [m](const cusprop& h) { return (h.*m) ? 1.0 : 0.0; }; };
  // A number out of range falls back to the default, not to the nearest limit: MaxIncr=11 gives 1
  // although 10 is accepted, and SoundValue=5 gives -1500 although 0 is accepted. An empty value
  // counts as absent. Yes and No must match in case; blanks after the word are ignored, but a
  // blank before it makes the value fail. Options that are on by default go off with "No", so "no"
  // leaves DelayAsSound on.
  const std::vector<Case> cases = {
      {"ShowEffect=0", effect, 1000, "ShowEffect 0"},
      {"", effect, 1000, "ShowEffect absent"},
      {"ShowEffect=5", effect, 5, "ShowEffect 5"},
      {"EffectGrain=0", grain, 20, "EffectGrain 0"},
      {"EffectGrain=-4", grain, 20, "EffectGrain negative"},
      {"EffectGrain=7", grain, 7, "EffectGrain 7"},
      {"EffectDelay=30", edelay, 30, "EffectDelay"},
      {"", edelay, 0, "EffectDelay absent"},
      {"MaxIncr=11", incr, 1, "MaxIncr 11"},
      {"MaxIncr=0", incr, 1, "MaxIncr 0"},
      {"MaxIncr=10", incr, 10, "MaxIncr 10"},
      {"MaxIncr=1", incr, 1, "MaxIncr 1"},
      {"TypeSize=3", size, 1, "TypeSize 3"},
      {"TypeSize=2", size, 2, "TypeSize 2"},
      {"", size, 1, "TypeSize absent"},
      {"SoundValue=-3000", sound, -1500, "SoundValue -3000"},
      {"SoundValue=5", sound, -1500, "SoundValue 5"},
      {"", sound, -1500, "SoundValue absent"},
      {"SoundValue=-2500", sound, -2500, "SoundValue -2500"},
      {"SoundValue=0", sound, 0, "SoundValue 0"},
      {"SoundValue=", sound, -1500, "SoundValue empty"},
      {"DFontSize=0", font, 15, "DFontSize 0"},
      {"", font, 15, "DFontSize absent"},
      {"DFontSize=22.5", font, 22.5, "DFontSize 22.5"},
      {"DelayShow=4500", delay, 4500, "DelayShow"},
      {"", delay, 0, "DelayShow absent"},
      {"BlinkFrame=Yes", flag(&cusprop::rlblframe), 1, "BlinkFrame Yes"},
      {"BlinkFrame=yes", flag(&cusprop::rlblframe), 0, "BlinkFrame lower case"},
      {"SoundOn=Yes  ", flag(&cusprop::rlsoundon), 1, "SoundOn trailing blanks"},
      {"SoundOn= Yes", flag(&cusprop::rlsoundon), 0, "SoundOn leading blank"},
      {"NotStop=Yes", flag(&cusprop::rlnotstop), 1, "NotStop"},
      {"", flag(&cusprop::rldelayassound), 1, "DelayAsSound absent"},
      {"DelayAsSound=No", flag(&cusprop::rldelayassound), 0, "DelayAsSound No"},
      {"DelayAsSound=no", flag(&cusprop::rldelayassound), 1, "DelayAsSound lower no"},
      {"", flag(&cusprop::rldescriptionon), 1, "DescriptionOn absent"},
      {"DescriptionOn=No", flag(&cusprop::rldescriptionon), 0, "DescriptionOn No"},
      {"DItalic=Yes", flag(&cusprop::rldescriptionitalic), 1, "DItalic"},
      {"DBold=Yes", flag(&cusprop::rldescriptionbold), 1, "DBold"},
  };
  std::vector<std::string> properties;
  for (const Case& c : cases) properties.push_back(c.property);
  Build(properties);
  for (size_t i = 0; i < cases.size(); ++i) {
    // One holder serves all rows, so a row without its key also proves that a load resets the
    // option: EffectDelay is 30 after one record and must be 0 after the next, whose property is
    // empty.
    holder_.mgetprop(static_cast<uint32_t>(i + 1));
    EXPECT_EQ(cases[i].get(holder_), cases[i].expected) << cases[i].what;
  }
}

// The keys frame, TypeFrame, AFrame and Vframe end alike, and each value must still reach its own
// property. The second record is loaded into the same holder to show that the font name returns to
// its default, that the rectangle is emptied, and that outer blanks are cut from the property text
// as well as from the description.
TEST_F(ShowSetMode, TextOptionsAndDefaults) {
  Build({"frame=10,20,30,40\r\nTypeFrame=1\r\nAFrame=1,5\r\nVframe=2,3\r\nDFontName=Times",
         "  IFileName=a.jpg  "},
        {}, {"  Described  ", ""});
  holder_.mgetprop(1);
  EXPECT_EQ(holder_.rcframe, "10,20,30,40");
  EXPECT_EQ(holder_.rctypeframe, "1");
  EXPECT_EQ(holder_.rcaudioframe, "1,5");
  EXPECT_EQ(holder_.rcvideoframe, "2,3");
  EXPECT_EQ(holder_.rcdescriptionfontname, "Times");
  EXPECT_EQ(holder_.rcdescription, "Described");
  EXPECT_EQ(holder_.rccaption, "");
  holder_.mgetprop(2);
  EXPECT_EQ(holder_.rcdescriptionfontname, "Arial");
  EXPECT_EQ(holder_.rcframe, "");
  EXPECT_EQ(holder_.rcproperty, "IFileName=a.jpg");
  EXPECT_EQ(holder_.rcdescription, "");
}

TEST_F(ShowSetMode, ColoursAndUseForAll) {
  Build({"BackColor=255\r\nForeColor=16711680", "", "BackColor=\r\nForeColor=0"});
  holder_.rn_backcolor = 111;
  holder_.rn_forecolor = 222;
  holder_.mgetprop(1);
  EXPECT_EQ(holder_.rnbackcolor, 255);
  EXPECT_EQ(holder_.rnforecolor, 16711680);
  holder_.mgetprop(2);  // no keys: the show-wide colours
  EXPECT_EQ(holder_.rnbackcolor, 111);
  EXPECT_EQ(holder_.rnforecolor, 222);
  holder_.mgetprop(3);  // empty BackColor: show-wide; ForeColor 0 is a colour
  EXPECT_EQ(holder_.rnbackcolor, 111);
  EXPECT_EQ(holder_.rnforecolor, 0);
  // The host is asked again at each load. Record 1 gave its own colours, 255 and 16711680, a
  // moment ago; with the flag set, the same record gives the show-wide 111 and 222.
  host_.use_for_all = true;
  holder_.mgetprop(1);
  EXPECT_EQ(holder_.rnbackcolor, 111);
  EXPECT_EQ(holder_.rnforecolor, 222);
}

// The letters come in the fixed order A, V, T, I, O, whatever the order of the lines in the
// property. The first case stores the image before the sound and has an embedded document, and
// gives "AIO". A single E stands for a frame with no media. The image name is kept exactly as
// stored, drive and case included; finding the file is left to MediaFolder.
TEST_F(ShowSetMode, MediaLettersInOrder) {
  struct Case {
    std::string property;
    bool ole;
    const char* letters;
    const char* image;
  };
  const std::vector<Case> cases = {
      {"IFileName=p.jpg\r\nAFileName=s.wav", true, "AIO", "p.jpg"},
      {"", false, "E", ""},
      {"", true, "O", ""},
      {"TFileName=t.rtf\r\nVFileName=v.avi\r\nAFileName=a.wav\r\nIFileName=i.jpg", false, "AVTI",
       "i.jpg"},
      {"VFileName=v.avi", false, "V", ""},
      {"IFileName=C:\\x\\Grandma.JPG", false, "I", "C:\\x\\Grandma.JPG"},
  };
  std::vector<std::string> props;
  std::vector<bool> ole;
  for (const Case& c : cases) {
    props.push_back(c.property);
    ole.push_back(c.ole);
  }
  Build(props, ole);
  for (size_t i = 0; i < cases.size(); ++i) {
    holder_.mgetprop(static_cast<uint32_t>(i + 1));
    EXPECT_EQ(holder_.rcattribute, cases[i].letters) << i;
    EXPECT_EQ(holder_.rcimgfile, cases[i].image) << i;
  }
  holder_.mgetprop(4);
  EXPECT_EQ(holder_.rcaudiofile, "a.wav");
  EXPECT_EQ(holder_.rcvideofile, "v.avi");
  EXPECT_EQ(holder_.rctextfile, "t.rtf");
}

// A load from a show set does not write these four properties, whereas a load from the exhibits
// table does. After a change of source they can therefore still hold values of an earlier load,
// and a caller must not read them as results of a show-set load.
TEST_F(ShowSetMode, LeavesOtherPropertiesAlone) {
  Build({"IFileName=a.jpg"});
  holder_.rcstring = "kept";
  holder_.load_error = "kept";
  holder_.rnrecnoi = 77;
  holder_.rcfilenotfound = "kept";
  holder_.mgetprop(1);
  EXPECT_EQ(holder_.rcstring, "kept");
  EXPECT_EQ(holder_.load_error, "kept");
  EXPECT_EQ(holder_.rnrecnoi, 77u);
  EXPECT_EQ(holder_.rcfilenotfound, "kept");
}

// A record that can no longer be read (the memo file was cut short after
// the set was opened) is a failure naming the files and the record; so is
// a record beyond the table's end.
TEST_F(ShowSetMode, ARecordThatCannotBeReadIsAFailureNamingTheFile) {
  Build({"IFileName=a.jpg\r\nDelayShow=900", "IFileName=b.jpg\r\nDelayShow=800"}, {},
        {"One", "Two"});
  holder_.mgetprop(1);
  EXPECT_EQ(holder_.frame_read_error, "");
  EXPECT_EQ(holder_.rcdescription, "One");
  // The descriptions and properties are stored in the memo file, whose header takes the first 512
  // bytes. Cutting it there keeps the header and drops the texts, while the .dbf stays whole:
  // record 2 still exists, but its memos cannot be read.
  std::filesystem::resize_file(std::filesystem::path(tmp_.str()) / "exp_shw.fpt", 512);
  // The engine's caches are dropped, as the player does for each frame.
  ASSERT_TRUE(session_.Find(kFramesAlias)->file().Refresh().ok());
  holder_.mgetprop(2);
  EXPECT_NE(holder_.frame_read_error.find("exp_shw.dbf, record 2 cannot be read"),
            std::string::npos)
      << holder_.frame_read_error;
  EXPECT_NE(holder_.frame_read_error.find("exp_shw.fpt"), std::string::npos)
      << holder_.frame_read_error;
  holder_.mgetprop(9);
  EXPECT_NE(holder_.frame_read_error.find("record 9"), std::string::npos)
      << holder_.frame_read_error;
}

TEST_F(ShowSetMode, QuickModeReadsOnlyMedia) {
  Build({"IFileName=a.jpg\r\nDelayShow=900", "DelayShow=100"});
  holder_.mgetprop(2);
  EXPECT_EQ(holder_.rndelayshow, 100);
  // A quick load replaces the letters and leaves the options. Afterwards the holder mixes two
  // records: the "I" comes from record 1 and the delay of 100 from record 2, although record 1
  // stores 900. A full load is needed before the options can be used.
  holder_.mgetprop(1, /*quick=*/true);
  EXPECT_EQ(holder_.rcattribute, "I");
  EXPECT_EQ(holder_.rndelayshow, 100);  // options untouched
  holder_.mgetprop(1);
  EXPECT_EQ(holder_.rndelayshow, 900);
}

TEST_F(ShowSetMode, DefaultRecordIsCurrentOrFirst) {
  Build({"DelayShow=1", "DelayShow=2"});
  table::Cursor* frames = session_.Find(kFramesAlias);
  ASSERT_TRUE(frames->GoTo(2).ok());
  holder_.mgetprop();
  EXPECT_EQ(holder_.rndelayshow, 2);
  ASSERT_TRUE(frames->GoBottom().ok());
  // One step past the last record leaves the cursor without a current record. The load without an
  // argument then falls back to record 1, and it moves the cursor there and leaves the frames
  // table selected.
  ASSERT_TRUE(frames->Skip(1).ok());
  holder_.mgetprop();
  EXPECT_EQ(holder_.rndelayshow, 1);
  EXPECT_EQ(frames->recno(), 1u);
  EXPECT_TRUE(EqualsIgnoreCase(session_.Selected()->alias(), kFramesAlias));
}

// The holder's checks of a folder and of the open set give the show layer's
// codes, and the folder check its text in rcerror.
TEST(ShowSetChecks, HolderGivesTheShowLayersCodesAndTexts) {
  os::Os& os = os::SystemOs();
  TempFolder tmp;
  table::Session session;
  cusprop holder(session, os);
  // Text left from before shows that each check sets rcerror itself: the failing check replaces it
  // with its message, and the passing one below empties it.
  holder.rcerror = "stale";
  EXPECT_EQ(holder.mcheckshowset(tmp.Sub("absent")), kCheckDirectoryNotFound);
  EXPECT_EQ(holder.rcerror, "Directory not found");
  EXPECT_EQ(holder.mgetshowset(), kOpenSetNotOpen);

  testing::WriteSmallSet(tmp.str());
  EXPECT_EQ(holder.mcheckshowset(tmp.str()), kCheckOk);
  EXPECT_EQ(holder.rcerror, "");
  // The check must release the alias it uses, so that checking a folder leaves no table of that
  // folder open in the session.
  EXPECT_FALSE(session.Used(kCheckAlias));
  std::string error;
  ASSERT_EQ(OpenShowSet(session, os, tmp.str(), &error), 0) << error;
  EXPECT_EQ(holder.mgetshowset(), kOpenSetUsable);
  // The folder is removed while the set stays open. The changed result shows that mgetshowset
  // looks at the disk at each call and does not rely on what was found when the set was opened.
  std::filesystem::remove_all(tmp.path() / "SOURCE");
  EXPECT_EQ(holder.mgetshowset(), kOpenSetNoMediaFolder);
}

// A show set written by another program (python3-dbf), without ".cdx" files:
// the holder reads its frames as the viewer's read model does.
TEST(ForeignShowSet, HolderReadsAFrameOfASetWithoutIndex) {
  const std::string python = ORV_SYSTEM_PYTHON;
  if (python.empty()) GTEST_SKIP() << "python3 not found";
  // The command ends with a non-zero status when Python cannot import the module. The test is then
  // skipped, not failed, since the set can't be written without it.
  if (std::system((python + " -c \"import dbf\" 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "python3-dbf is not installed";
  }
  TempFolder tmp;
  testing::WriteForeignSet(python, tmp);
  // A failed ASSERT inside a helper leaves only that helper. Without this test for a fatal
  // failure, the code below would go on with a set that was not fully written.
  if (::testing::Test::HasFatalFailure()) return;
  table::Session session;
  os::Os& os = os::SystemOs();
  cusprop holder(session, os);
  EXPECT_EQ(holder.mcheckshowset(tmp.str()), kCheckOk) << holder.rcerror;
  std::string error;
  ASSERT_EQ(OpenShowSet(session, os, tmp.str(), &error), 0) << error;
  std::vector<uint32_t> order;
  ASSERT_TRUE(FramesInPlayingOrder(session, 4, &order).ok());
  ASSERT_EQ(order.size(), 3u);

  holder.rlshow = true;
  holder.rntypearr = SourceTable::kShowSetFrames;
  // order lists record numbers in playing order, so order[2] is the record of the third frame of
  // show 4. mgetprop needs that record number, which need not equal the frame number.
  holder.mgetprop(order[2]);
  EXPECT_EQ(holder.rcattribute, "I");
  EXPECT_EQ(holder.rndelayshow, 10);
  MediaFolder media(FindMediaFolder(OpenShowSetFolder(session), os), os);
  EXPECT_TRUE(media.Resolve(holder.rcimgfile).exists);
}

// ---- exhibit mode --------------------------------------------------------

table::FieldDef F(const char* name, table::FieldType type, int width, bool binary = false) {
  table::FieldDef f;
  f.name = name;
  f.type = type;
  f.width = width;
  f.binary = binary;
  return f;
}

// One row for the exhibits table. The defaults let a test name only the fields it is about, in the
// order declared here, as designated initializers require. The type letter also becomes part of
// the names of extracted files, as in "WP000001".
struct Exhibit {
  int32_t idexhibit = 0;
  std::string rltype = "P";
  bool primary = false;
  std::string xname, caption, reference;
  int32_t idref = 0;
  std::string ifilename, afilename, vfilename, tfilename;
  std::string image, audio, video, text, ole_object;
  std::string descript, property;
};

// An exhibits table `file_i` with exactly the fields the loader reads.
class ExhibitMode : public ::testing::Test {
 protected:
  void SetUp() override {
    // The paths are set straight into the holder without Init, so they must already end in a
    // separator: the holder puts file names directly behind them. No test puts a file into the
    // graphics folder, so the placeholder names expected later do not depend on such files
    // existing.
    graphics_ = tmp_.str() + "gfx" + os::kSeparator;
    extract_ = tmp_.str() + "tmp" + os::kSeparator;
    media_ = tmp_.str() + "SOURCE" + os::kSeparator;
    std::filesystem::create_directories(graphics_);
    std::filesystem::create_directories(extract_);
    std::filesystem::create_directories(media_);
    holder_.rlshow = false;
    holder_.rntypearr = SourceTable::kExhibits;
    holder_.rcimgpath = graphics_;
    holder_.rctmpexhibit = extract_;
    holder_.rcimagedirectory = media_;
    holder_.set_host(&host_);
  }

  void Build(const std::vector<Exhibit>& exhibits) {
    using table::FieldType;
    table::TableSpec spec;
    // The file name fields hold paths as text; IMAGE, AUDIO, VIDEO and TEXT are marked binary
    // because they hold the media themselves. Rows are written by field name, so the order here
    // can change. The width of REFERENCE matters: a load returns that field with its padding, so
    // "R1" comes back 10 characters long.
    spec.fields = {
        F("IDEXHIBIT", FieldType::kInteger, 4),  F("RLTYPE", FieldType::kCharacter, 1),
        F("PRIMARY", FieldType::kLogical, 1),    F("XNAME", FieldType::kCharacter, 30),
        F("CAPTION", FieldType::kCharacter, 40), F("REFERENCE", FieldType::kCharacter, 10),
        F("IDREF", FieldType::kInteger, 4),      F("IFILENAME", FieldType::kMemo, 4),
        F("AFILENAME", FieldType::kMemo, 4),     F("VFILENAME", FieldType::kMemo, 4),
        F("TFILENAME", FieldType::kMemo, 4),     F("IMAGE", FieldType::kMemo, 4, true),
        F("AUDIO", FieldType::kMemo, 4, true),   F("VIDEO", FieldType::kMemo, 4, true),
        F("TEXT", FieldType::kMemo, 4, true),    F("OLE_OBJECT", FieldType::kGeneral, 4),
        F("DESCRIPT", FieldType::kMemo, 4),      F("PROPERTY", FieldType::kMemo, 4)};
    const std::string path = tmp_.str() + "exhibits.dbf";
    std::unique_ptr<table::TableFile> file;
    ASSERT_TRUE(table::TableFile::Create(path, spec, &file).ok());
    for (const Exhibit& e : exhibits) {
      uint32_t r = 0;
      ASSERT_TRUE(file->AppendBlank(&r).ok());
      auto put = [&](const char* name, const Value& v) {
        ASSERT_TRUE(file->Write(r, file->FieldIndex(name), v).ok()) << name;
      };
      put("IDEXHIBIT", Value::integer(e.idexhibit));
      put("RLTYPE", Value::text(e.rltype));
      put("PRIMARY", Value::logical(e.primary));
      put("XNAME", Value::text(e.xname));
      put("CAPTION", Value::text(e.caption));
      put("REFERENCE", Value::text(e.reference));
      put("IDREF", Value::integer(e.idref));
      put("IFILENAME", Value::text(e.ifilename));
      put("AFILENAME", Value::text(e.afilename));
      put("VFILENAME", Value::text(e.vfilename));
      put("TFILENAME", Value::text(e.tfilename));
      // Empty media are not written, so the field stays as AppendBlank left it and the exhibit
      // counts as having nothing embedded.
      if (!e.image.empty()) put("IMAGE", Value::binary(e.image));
      if (!e.audio.empty()) put("AUDIO", Value::binary(e.audio));
      if (!e.video.empty()) put("VIDEO", Value::binary(e.video));
      if (!e.text.empty()) put("TEXT", Value::binary(e.text));
      if (!e.ole_object.empty()) put("OLE_OBJECT", Value::binary(e.ole_object));
      put("DESCRIPT", Value::text(e.descript));
      put("PROPERTY", Value::text(e.property));
    }
    // The tag orders the table by exhibit number, the number by which idref and the frames'
    // IDEXHIBIT refer to an exhibit. It is a different number from the record number: in the
    // reference test below, exhibit 50 is record 1.
    table::TagSpec tag;
    tag.name = "IDexhibit";
    tag.expression = "idexhibit";
    ASSERT_TRUE(table::CreateIndex(*file, {tag}).ok());
    // Closes the table before the session opens the same path, so that there is only one open copy
    // and the session reads the finished file and index.
    file.reset();
    ASSERT_TRUE(session_.Use(path, std::string(kExhibitsAlias), {}).ok());
  }

  std::string File(const std::string& name, const std::string& bytes = "x") {
    WriteFile(std::filesystem::u8path(name), bytes);
    return name;
  }

  TempFolder tmp_;
  std::string graphics_, extract_, media_;
  table::Session session_;
  Host host_;
  cusprop holder_{session_, os::SystemOs()};
};

TEST_F(ExhibitMode, ImageRules) {
  const std::string photo = File(tmp_.str() + "photos" + os::kSeparator + "p.jpg");
  File(media_ + "moved.jpg");
  const std::string video = File(tmp_.str() + "v.avi");
  Build({
      // 1: embedded image and an existing image file: the file wins, X not I.
      {.idexhibit = 1, .ifilename = photo, .image = "JPEGDATA", .property = "frame=1,2,3,4"},
      // 2: the stored path is gone, the bare name is in the media folder: x.
      {.idexhibit = 2, .ifilename = "C:\\old\\MOVED.JPG"},
      // 3: a video file and an image file: the video placeholder, no X.
      {.idexhibit = 3, .ifilename = photo, .vfilename = video},
      // 4: only an embedded image: written out as E + type + number.
      {.idexhibit = 4, .rltype = "D", .image = "JPEGDATA"},
      // 5: nothing at all: the face placeholder, E twice.
      {.idexhibit = 5},
      // 6: an image file that is nowhere.
      {.idexhibit = 6, .ifilename = "C:\\gone\\lost.jpg"},
      // 7: an embedded document.
      {.idexhibit = 7, .ole_object = "OLE"},
  });
  holder_.mgetprop(1);
  EXPECT_EQ(holder_.rcattribute, "X");
  EXPECT_EQ(holder_.rcimgfile, photo);
  EXPECT_EQ(holder_.rcframe, "1,2,3,4");
  EXPECT_EQ(holder_.rcinotfound, "");

  // The stored name is in upper case and the file in lower case, so the search by bare name
  // ignores case. The folder part C:\old plays no role in it.
  holder_.mgetprop(2);
  EXPECT_EQ(holder_.rcattribute, "x");
  EXPECT_TRUE(orv::testing::NamesFile(holder_.rcimgfile, media_ + "moved.jpg"));

  holder_.mgetprop(3);
  EXPECT_EQ(holder_.rcattribute, "VE");
  EXPECT_EQ(holder_.rcvideofile, video);
  EXPECT_EQ(holder_.rcimgfile, graphics_ + "video.bmp");

  holder_.mgetprop(4);
  EXPECT_EQ(holder_.rcattribute, "I");
  EXPECT_EQ(holder_.rcimgfile, extract_ + "ED000004.jpg");
  std::string bytes;
  ASSERT_TRUE(os::SystemOs().FileExists(holder_.rcimgfile));

  holder_.mgetprop(5);
  EXPECT_EQ(holder_.rcattribute, "EE");
  EXPECT_EQ(holder_.rcimgfile, graphics_ + "Face040.bmp");

  holder_.mgetprop(6);
  EXPECT_EQ(holder_.rcattribute, "EE");
  // The missing path is kept in two places: rcinotfound is for images alone, while rcfilenotfound
  // is shared by the kinds of media. The load still completes, with the face placeholder as its
  // picture.
  EXPECT_EQ(holder_.rcfilenotfound, "C:\\gone\\lost.jpg");
  EXPECT_EQ(holder_.rcinotfound, "C:\\gone\\lost.jpg");
  EXPECT_EQ(holder_.rcimgfile, graphics_ + "Face040.bmp");

  holder_.mgetprop(7);
  EXPECT_EQ(holder_.rcattribute, "OE");
  EXPECT_EQ(holder_.rcimgfile, graphics_ + "OLE0.bmp");
}

TEST_F(ExhibitMode, EmbeddedMediaWrittenUnderGeneratedNames) {
  File(extract_ + "VP000002.avi", "older");
  Build({
      {.idexhibit = 10, .audio = "RIFFWAVE", .property = "FormatAudio=wav"},
      {.idexhibit = 11, .video = "new video", .property = "FormatVideo=avi"},
      {.idexhibit = 12, .text = "{\\rtf1}"},
  });
  holder_.mgetprop(1);
  EXPECT_EQ(holder_.rcattribute, "aE");
  // Extracted sounds, videos and texts are named after the record number, not the exhibit number:
  // exhibit 10 is record 1 and gives WP000001. Extracted images use the exhibit number, as
  // EP000008 for record 1 shows in a later test. The small letter in "aE" marks embedded sound,
  // where "AE" marks a sound file.
  EXPECT_EQ(holder_.rcaudiofile, extract_ + "WP000001.wav");
  EXPECT_EQ(holder_.rcimgfile, graphics_ + "sound.bmp");
  std::string bytes;
  std::ifstream in(holder_.rcaudiofile, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(bytes, "RIFFWAVE");

  // A file of that name exists already: it is kept as it is.
  holder_.mgetprop(2);
  EXPECT_EQ(holder_.rcattribute, "vE");
  EXPECT_EQ(holder_.rcvideofile, extract_ + "VP000002.avi");
  std::ifstream in2(holder_.rcvideofile, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in2), {});
  EXPECT_EQ(bytes, "older");
  EXPECT_EQ(holder_.rcimgfile, graphics_ + "video.bmp");

  holder_.mgetprop(3);
  EXPECT_EQ(holder_.rcattribute, "tE");
  // This exhibit has no format key for its text, so the name gets no extension. The sound and the
  // video above took theirs from FormatAudio and FormatVideo.
  EXPECT_EQ(holder_.rctextfile, extract_ + "TP000003");
  EXPECT_EQ(holder_.rcimgfile, graphics_ + "Text.bmp");

  // Quick mode: the letters without writing anything.
  holder_.mgetprop(1, /*quick=*/true);
  EXPECT_EQ(holder_.rcattribute, "aE");
  EXPECT_EQ(holder_.rcaudiofile, "");
}

TEST_F(ExhibitMode, MissingFilesAndErrors) {
  const std::string song = File(tmp_.str() + "song.wav");
  Build({
      {.idexhibit = 1,
       .afilename = "C:\\nowhere\\a.wav",
       .vfilename = "v.avi",
       .tfilename = "t.rtf"},
      {.idexhibit = 2,
       .xname = " Name ",
       .caption = "  Cap  ",
       .reference = "R1",
       .afilename = song,
       .descript = " D "},
  });
  holder_.mgetprop(1);
  EXPECT_EQ(holder_.rcanotfound, "C:\\nowhere\\a.wav");
  EXPECT_EQ(holder_.rcvnotfound, "v.avi");
  EXPECT_EQ(holder_.rctnotfound, "t.rtf");
  // The shared property holds a single name, and a later missing file replaces an earlier one:
  // sound, then video, then text. To learn of all three, read the separate properties checked
  // above.
  EXPECT_EQ(holder_.rcfilenotfound, "t.rtf");
  EXPECT_EQ(holder_.rcattribute, "EE");

  holder_.mgetprop(2);
  EXPECT_EQ(holder_.rcattribute, "AE");
  EXPECT_EQ(holder_.rcaudiofile, song);
  EXPECT_EQ(holder_.rcimgfile, graphics_ + "sound.bmp");
  EXPECT_EQ(holder_.rcanotfound, "");
  EXPECT_EQ(holder_.rccaption, "Cap");
  EXPECT_EQ(holder_.rcstring, "Name");
  EXPECT_EQ(holder_.rcdescription, "D");
  EXPECT_EQ(holder_.rcreference, "R1        ");  // the field as stored, 10 wide
  EXPECT_EQ(holder_.rnidexhibit, 2);
  EXPECT_EQ(holder_.rnrecnoi, 2u);
  EXPECT_EQ(holder_.rctypeexhibit, "P");
  EXPECT_TRUE(holder_.rlshowon);

  // mgetproperty reports a bad record number as text in load_error. Zero is refused here, unlike a
  // call of mgetprop without an argument, which takes the current record. The 3 below is one past
  // the two records of this table and gets a message of its own.
  holder_.mgetproperty(0);
  EXPECT_EQ(holder_.load_error, "empty tnRecNoI");
  holder_.mgetproperty(3);
  EXPECT_EQ(holder_.load_error, "Error count of records");
}

TEST_F(ExhibitMode, ReferenceToParentExhibit) {
  const std::string photo = File(tmp_.str() + "parent.jpg");
  Build({
      {.idexhibit = 50, .ifilename = photo, .property = "frame=9,9,9,9"},
      {.idexhibit = 51, .idref = 50, .property = "frame=1,1,1,1\r\nDelayShow=7"},
      {.idexhibit = 52, .idref = 99},
  });
  holder_.mgetprop(2);
  EXPECT_EQ(holder_.rnidref, 50);
  EXPECT_EQ(holder_.rcimgfile, photo);
  EXPECT_EQ(holder_.rcattribute, "X");
  // The picture comes from the parent; the rectangle from the loaded record.
  EXPECT_EQ(holder_.rcframe, "1,1,1,1");
  EXPECT_EQ(holder_.rndelayshow, 7);
  // Reading the parent takes the load to exhibit 50 in record 1 of the same table, so the cursor
  // has to be brought back to record 2. Otherwise the caller's position would change with each
  // exhibit that refers to another.
  EXPECT_EQ(session_.Find(kExhibitsAlias)->recno(), 2u);
  EXPECT_EQ(holder_.load_error, "");

  // No exhibit has the number 99. The load notes the error but carries on: the cursor is back on
  // record 3 and the holder shows the face placeholder, so callers must check load_error and not
  // just the picture.
  holder_.mgetprop(3);
  EXPECT_EQ(holder_.load_error, "not found parent exhibit");
  EXPECT_EQ(session_.Find(kExhibitsAlias)->recno(), 3u);
  EXPECT_EQ(holder_.rcattribute, "EE");
}

TEST_F(ExhibitMode, PrimaryMarkAndPosition) {
  Build({{.idexhibit = 1, .primary = true}, {.idexhibit = 2}});
  // The mark depends on the record and on the focus the host reports during the load. Record 1 is
  // primary both times, yet "* " appears only with the focus "_", so a change of focus shows after
  // the next load.
  host_.focus = "_";
  holder_.mgetprop(1);
  EXPECT_EQ(holder_.primary_mark, "* ");
  host_.focus = "x";
  holder_.mgetprop(1);
  EXPECT_EQ(holder_.primary_mark, "");
  table::Cursor* exhibits = session_.Find(kExhibitsAlias);
  ASSERT_TRUE(exhibits->GoTo(2).ok());
  // mposition returns the cursor to the record of the last load. The test has moved it to record 2
  // in between, and the holder still remembers record 1.
  holder_.mposition();
  EXPECT_EQ(exhibits->recno(), 1u);
}

}  // namespace
}  // namespace orv::show

namespace orv::show {
namespace {

// A formats table `formats` with its tag `kode`, as the format registry keeps it.
void WriteFormats(const std::string& path) {
  using table::FieldType;
  table::TableSpec spec;
  spec.fields = {F("KODE", FieldType::kInteger, 4), F("EXTENSION", FieldType::kCharacter, 5),
                 F("FORMAT", FieldType::kCharacter, 40)};
  std::unique_ptr<table::TableFile> file;
  ASSERT_TRUE(table::TableFile::Create(path, spec, &file).ok());
  const struct {
    int code;
    const char* extension;
    const char* format;
  } rows[] = {{10, "jpg", "JPEG File Interchange"}, {5, "png", "Portable Network Graphics"}};
  for (const auto& r : rows) {
    uint32_t recno = 0;
    ASSERT_TRUE(file->AppendBlank(&recno).ok());
    ASSERT_TRUE(file->Write(recno, 0, Value::integer(r.code)).ok());
    ASSERT_TRUE(file->Write(recno, 1, Value::text(r.extension)).ok());
    ASSERT_TRUE(file->Write(recno, 2, Value::text(r.format)).ok());
  }
  // The rows are stored with code 10 first and 5 second, so a code does not tell the record
  // number, and the tag provides the order by code. The file is closed when the function ends,
  // before the tests open it through a session.
  table::TagSpec tag;
  tag.name = "kode";
  tag.expression = "kode";
  ASSERT_TRUE(table::CreateIndex(*file, {tag}).ok());
}

// The last argument picks the column: 1, the default, gives the extension and 2 the format name,
// both without the padding of their fields. Another column, an unknown code or a table that cannot
// be opened gives an empty string, so a caller cannot tell these cases apart. The call leaves the
// table open under the alias "formats".
TEST(GetFormatImage, ExtensionOrFormatByCode) {
  TempFolder tmp;
  const std::string path = tmp.str() + "formats.dbf";
  WriteFormats(path);
  table::Session session;
  EXPECT_EQ(GetFormatImage(session, path, 5), "png");
  EXPECT_TRUE(session.Used("formats"));
  EXPECT_EQ(GetFormatImage(session, path, 10, 1), "jpg");
  EXPECT_EQ(GetFormatImage(session, path, 10, 2), "JPEG File Interchange");
  EXPECT_EQ(GetFormatImage(session, path, 10, 3), "");
  EXPECT_EQ(GetFormatImage(session, path, 99), "");
  // The first session already has "formats" open. A new one is needed so that the lookup really
  // has to open the missing file.
  table::Session none;
  EXPECT_EQ(GetFormatImage(none, tmp.str() + "absent.dbf", 5), "");
}

TEST_F(ExhibitMode, EmbeddedImageTakesDetectedExtension) {
  WriteFormats(tmp_.str() + "formats.dbf");
  // The holder is given no path to this table, so the test opens it in the shared session under
  // the alias that GetFormatImage uses too. Code 5 from the host then leads to "png" in place of
  // the "jpg" seen without a code.
  ASSERT_TRUE(session_.Use(tmp_.str() + "formats.dbf", "formats", {}).ok());
  Build({{.idexhibit = 8, .image = "PNGDATA"}});
  host_.format_code = 5;
  holder_.mgetprop(1);
  EXPECT_EQ(holder_.rcattribute, "I");
  EXPECT_EQ(holder_.rcimgfile, extract_ + "EP000008.png");
  EXPECT_TRUE(os::SystemOs().FileExists(extract_ + "EP000008.png"));
  EXPECT_FALSE(os::SystemOs().FileExists(extract_ + "EP000008.jpg"));
  // The source table is selected again after the lookup in `formats`.
  EXPECT_TRUE(EqualsIgnoreCase(session_.Selected()->alias(), kExhibitsAlias));
}

}  // namespace
}  // namespace orv::show

namespace orv::show {
namespace {

// The genealogy application's frames table: the show-set layout plus the
// exhibit number of each frame.
void WriteFramesWithExhibits(const std::string& path) {
  table::TableSpec spec = FramesTableSpec();
  // The extra field goes behind the show-set fields, so those keep their positions. The rows below
  // are written by field name because the layout itself is defined by FramesTableSpec.
  spec.fields.push_back(F("IDEXHIBIT", table::FieldType::kInteger, 4));
  std::unique_ptr<table::TableFile> file;
  ASSERT_TRUE(table::TableFile::Create(path, spec, &file).ok());
  const struct {
    int idshow, frame, idexhibit;
    const char* xname;
    const char* property;
  } rows[] = {{3, 1, 21, "first", "frame=5,5,5,5\r\nDelayShow=800"},
              {3, 2, 22, "second", "frame=6,6,6,6"},
              {3, 3, 99, "orphan", ""}};
  for (const auto& r : rows) {
    uint32_t recno = 0;
    ASSERT_TRUE(file->AppendBlank(&recno).ok());
    ASSERT_TRUE(file->Write(recno, file->FieldIndex("idshow"), Value::integer(r.idshow)).ok());
    ASSERT_TRUE(file->Write(recno, file->FieldIndex("frame"), Value::integer(r.frame)).ok());
    ASSERT_TRUE(
        file->Write(recno, file->FieldIndex("idexhibit"), Value::integer(r.idexhibit)).ok());
    ASSERT_TRUE(file->Write(recno, file->FieldIndex("xname"), Value::text(r.xname)).ok());
    ASSERT_TRUE(file->Write(recno, file->FieldIndex("property"), Value::text(r.property)).ok());
    ASSERT_TRUE(file->Write(recno, file->FieldIndex("descript"), Value::text(" frame text ")).ok());
  }
}

// Each load here combines two tables: the frame gives the name, description, options and
// rectangle, and the exhibit it refers to gives the media. mgetpropshow finds the frame by show
// and frame number, mgetpropshowr by record number.
TEST_F(ExhibitMode, FrameRecordsWithTheirExhibits) {
  const std::string photo = File(tmp_.str() + "p22.jpg");
  Build({{.idexhibit = 21, .xname = "Ex 21", .caption = "Cap 21", .audio = "WAV"},
         {.idexhibit = 22, .ifilename = photo}});
  const std::string frames = tmp_.str() + "frames.dbf";
  WriteFramesWithExhibits(frames);
  ASSERT_TRUE(session_.Use(frames, std::string(kFramesAlias), {}).ok());
  // SetUp has left rlshow false. Together with the frames table as source, this makes the holder
  // follow IDEXHIBIT to the media, whereas in ShowSetMode, with rlshow true, the media names come
  // from the frame's own property text.
  holder_.rntypearr = SourceTable::kShowSetFrames;

  holder_.mgetpropshow(3, 2);
  EXPECT_EQ(holder_.load_error, "");
  EXPECT_EQ(holder_.rnrecnoshw, 2u);
  EXPECT_EQ(holder_.rnidexhibit, 22);
  EXPECT_EQ(holder_.rcframeshow, "6,6,6,6");
  EXPECT_EQ(holder_.rcattribute, "X");
  EXPECT_EQ(holder_.rcimgfile, photo);
  EXPECT_EQ(holder_.rcstring, "second");  // the frame's name, not the exhibit's
  EXPECT_EQ(holder_.rcdescription, "frame text");

  holder_.mgetpropshowr(1);
  EXPECT_EQ(holder_.load_error, "");
  EXPECT_EQ(holder_.rnidexhibit, 21);
  EXPECT_EQ(holder_.rcattribute, "aE");
  EXPECT_EQ(holder_.rcaudiofile, extract_ + "WP000001");
  EXPECT_EQ(holder_.rcstring, "first");
  EXPECT_EQ(holder_.rndelayshow, 800);  // options from the frames table (source 1)
  EXPECT_EQ(holder_.rcframe, "5,5,5,5");
  EXPECT_EQ(holder_.rccaption, "");  // only the exhibits table as source has one
  holder_.mposition();
  EXPECT_EQ(session_.Find(kFramesAlias)->recno(), 1u);

  const struct {
    int64_t idshow, frame;
    const char* error;
  } failures[] = {
      {0, 1, "empty ID"}, {3, 9, "not found record in shows table"}, {3, 3, "not found ID"}};
  // The text tells which step failed. Show number 0 is refused as empty, show 3 has no frame 9,
  // and frame 3 exists but refers to exhibit 99, which is not in the exhibits table. Loading that
  // frame by its record number ends in the same last error.
  for (const auto& f : failures) {
    holder_.mgetpropshow(f.idshow, f.frame);
    EXPECT_EQ(holder_.load_error, f.error);
  }
  holder_.mgetpropshowr(3);
  EXPECT_EQ(holder_.load_error, "not found ID");
}

}  // namespace
}  // namespace orv::show
