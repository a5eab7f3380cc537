// The frame read model against the frame property holder it replaces: for
// every frame, ShowSet::ReadFrame (DecodeFrame) gives exactly what the
// holder's show-set load followed by the viewer's old copy into its frame
// gave. The old path lives on here only, through the holder.
#include "show/frame_decoder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "show/show_set.h"
#include "show/show_set_model.h"
#include "studio/exhibits/cusprop.h"
#include "studio/exhibits/show_records.h"
#include "show_set_fixture.h"

namespace orv::show {
namespace {

using testing::TempFolder;

// Supplies the one switch the holder asks its host for. CompareEveryFrame sets it from each
// defaults case, while ShowSet::ReadFrame gets the same flag inside FrameDefaults, so both paths
// see equal input.
class Host : public CuspropHost {
 public:
  bool use_for_all = false;
  bool rluseforall() const override { return use_for_all; }
};

// The viewer's copy of the holder's values into its frame, as it was.
Frame OldCopyFrame(const cusprop& h, const table::TableFile& frames, uint32_t recno) {
  Frame out;
  // Rounded to the nearest whole number, halves away from zero, while the numbers below that have
  // only a cast are cut toward zero. A holder value of 2.5 becomes 3 here but would become 2 under
  // a cast, so the two kinds of conversion must not be swapped.
  out.rndelayshow = static_cast<int>(std::lround(h.rndelayshow));
  out.rldescriptionon = h.rldescriptionon;
  out.rcdescription = h.rcdescription;
  out.rnpainteffect = static_cast<int>(h.rnpainteffect);
  out.rcattribute = h.rcattribute;
  out.rcimgfile = h.rcimgfile;
  out.rctextfile = h.rctextfile;
  out.rcaudiofile = h.rcaudiofile;
  out.rcaudioframe = h.rcaudioframe;
  out.rcvideofile = h.rcvideofile;
  out.rcvideoframe = h.rcvideoframe;
  out.rlnotstop = h.rlnotstop;
  out.rldelayassound = h.rldelayassound;
  out.rnsoundvalue = static_cast<int>(h.rnsoundvalue);
  out.ole_object.clear();
  // The document is not taken from the holder but read from the table, and only when the attribute
  // has the letter O. A missing column or a failed read leaves the bytes empty and reports
  // nothing.
  if (h.rcattribute.find('O') != std::string::npos) {
    const int field = frames.FieldIndex("ole_object");
    Value bytes;
    if (field >= 0 && frames.Read(recno, field, &bytes).ok())
      out.ole_object = bytes.text_or_bytes();
  }
  out.rlsoundon = h.rlsoundon;
  out.rnbackcolor = static_cast<int>(h.rnbackcolor);
  out.rnforecolor = static_cast<int>(h.rnforecolor);
  // The last fallback for the font name: it applies when the holder still has no name after its
  // load.
  out.rcdescriptionfontname = h.rcdescriptionfontname.empty() ? "Arial" : h.rcdescriptionfontname;
  out.rndescriptionfontsize = static_cast<int>(std::lround(h.rndescriptionfontsize));
  // The test comes after the rounding, so the rounded value decides: 0.4 becomes 0 and then 15, -3
  // becomes 15 as well, but 0.5 rounds to 1 and stays 1.
  if (out.rndescriptionfontsize <= 0) out.rndescriptionfontsize = 15;
  out.rldescriptionitalic = h.rldescriptionitalic;
  out.rldescriptionbold = h.rldescriptionbold;
  out.rcframe = h.rcframe;
  out.rctypeframe = h.rctypeframe;
  out.rlblframe = h.rlblframe;
  out.rneffectdelay = static_cast<int>(h.rneffectdelay);
  out.rneffectgrain = static_cast<int>(h.rneffectgrain);
  out.rntypesize = h.rntypesize;
  out.rnmaxincr = static_cast<int>(h.rnmaxincr);
  return out;
}

// Every member by name, so that a difference names the member.
std::vector<std::pair<const char*, std::string>> Members(const Frame& f) {
  // Flags and numbers become text so that members of different types fit one list of pairs.
  auto b = [](bool v) { return std::string(v ? "true" : "false"); };
  auto n = [](int64_t v) { return std::to_string(v); };
  // The order is fixed, and CompareEveryFrame relies on it when it pairs two frames by index. A
  // member added to Frame needs an entry here and a line in OldCopyFrame, or the comparison passes
  // over it silently.
  return {{"rcattribute", f.rcattribute},
          {"rcimgfile", f.rcimgfile},
          {"rntypesize", n(static_cast<int>(f.rntypesize))},
          {"rnmaxincr", n(f.rnmaxincr)},
          {"rcframe", f.rcframe},
          {"rctypeframe", f.rctypeframe},
          {"rlblframe", b(f.rlblframe)},
          {"rldescriptionon", b(f.rldescriptionon)},
          {"rcdescription", f.rcdescription},
          {"rcdescriptionfontname", f.rcdescriptionfontname},
          {"rndescriptionfontsize", n(f.rndescriptionfontsize)},
          {"rldescriptionitalic", b(f.rldescriptionitalic)},
          {"rldescriptionbold", b(f.rldescriptionbold)},
          {"rctextfile", f.rctextfile},
          {"ole_object", f.ole_object},
          {"rcaudiofile", f.rcaudiofile},
          {"rcaudioframe", f.rcaudioframe},
          {"rlsoundon", b(f.rlsoundon)},
          {"rnsoundvalue", n(f.rnsoundvalue)},
          {"rldelayassound", b(f.rldelayassound)},
          {"rlnotstop", b(f.rlnotstop)},
          {"rcvideofile", f.rcvideofile},
          {"rcvideoframe", f.rcvideoframe},
          {"rndelayshow", n(f.rndelayshow)},
          {"rnbackcolor", n(f.rnbackcolor)},
          {"rnforecolor", n(f.rnforecolor)},
          {"rnpainteffect", n(f.rnpainteffect)},
          {"rneffectdelay", n(f.rneffectdelay)},
          {"rneffectgrain", n(f.rneffectgrain)}};
}

// The option keys of a frame, and values that test their reading: numbers
// at and beyond every bound, fractions either side of .5, blanks, signs,
// texts, flags in other cases, numbers too long for any type.
const char* const kKeys[] = {
    "AFileName",  "VFileName",  "TFileName",   "IFileName",    "frame",         "TypeFrame",
    "BlinkFrame", "ShowEffect", "EffectDelay", "EffectGrain",  "DelayShow",     "SoundOn",
    "NotStop",    "AFrame",     "Vframe",      "DelayAsSound", "DescriptionOn", "DFontName",
    "DFontSize",  "BackColor",  "ForeColor",   "DItalic",      "DBold",         "TypeSize",
    "MaxIncr",    "SoundValue", "ShowOn"};
const std::vector<std::string>& Values() {
  // Built once, on the first call, so the reference handed out stays valid for later callers. Some
  // entries sit just past a limit: 2147483648 is one more than a 32-bit int holds, 4294967296 is 2
  // to the 32nd and would wrap to 0, and 400 nines exceed the largest double, about 1.8e308. The
  // value "=x" puts a second equals sign in the line, which tests where key and value are split.
  static const std::vector<std::string> values = {"",
                                                  "0",
                                                  "1",
                                                  "2",
                                                  "3",
                                                  "10",
                                                  "11",
                                                  "-1",
                                                  "-2500",
                                                  "-2501",
                                                  "-1499.7",
                                                  "0.5",
                                                  "1.5",
                                                  "2.5",
                                                  "-0.5",
                                                  "0.4999",
                                                  "1e3",
                                                  "  42",
                                                  "\t7",
                                                  "+7",
                                                  "- 3",
                                                  "abc",
                                                  "12abc",
                                                  ".5",
                                                  "5.",
                                                  "Yes",
                                                  "No",
                                                  "yes",
                                                  "NO",
                                                  "No  ",
                                                  "Yes ",
                                                  " Yes",
                                                  "999999999999",
                                                  "-99999999999999999999",
                                                  std::string(400, '9'),
                                                  "-" + std::string(400, '9'),
                                                  "2147483647",
                                                  "2147483648",
                                                  "-2147483649",
                                                  "4294967296",
                                                  "16777215",
                                                  "65535",
                                                  "9.99",
                                                  "10.0001",
                                                  "Times New Roman",
                                                  "C:\\Photos\\Grandma.JPG",
                                                  "10,20,300,200",
                                                  "1,2",
                                                  "=x",
                                                  "Arial ",
                                                  "0.0000001"};
  return values;
}

// Hand-picked frames: each fit, regions, sounds, films, texts, documents,
// colours, keys in other cases, duplicates, lines without a value.
std::vector<std::string> HandProperties() {
  // No expected results stand beside these strings, because the holder's answer is the
  // expectation. The entries cover both line ends, with and without one after the last line, a
  // line that starts with the equals sign, and blanks before or after a key.
  return {"",
          "IFileName=a.jpg",
          "IFileName=a.jpg\r\nTypeSize=2\r\nMaxIncr=3",
          "IFileName=a.jpg\r\nTypeSize=1\r\nMaxIncr=0",
          "IFileName=a.jpg\r\nTypeSize=2.0\r\nMaxIncr=10.9",
          "IFileName=a.jpg\r\nframe=10,20,300,200\r\nTypeFrame=1\r\nBlinkFrame=Yes",
          "IFileName=a.jpg\r\nframe=10,20,300,200\r\nTypeFrame=\r\nBlinkFrame=No",
          "AFileName=song.mp3\r\nAFrame=3,9\r\nSoundOn=Yes\r\nSoundValue=-1200\r\nNotStop=Yes",
          "AFileName=song.mp3\r\nSoundValue=\r\nDelayAsSound=No",
          "AFileName=song.mp3\r\nSoundValue=0\r\nDelayAsSound=Yes",
          "VFileName=film.avi\r\nVframe=0,5\r\nIFileName=poster.jpg",
          "TFileName=story.rtf\r\nDescriptionOn=No",
          "BackColor=255\r\nForeColor=0",
          "BackColor=\r\nForeColor=",
          "backcolor=128\r\nFORECOLOR=64\r\ndelayshow=2500",
          "DelayShow=100\r\nDelayShow=200",
          "DFontName=\r\nDFontSize=0",
          "DFontName=Courier\r\nDFontSize=-4\r\nDItalic=Yes\r\nDBold=Yes",
          "ShowEffect=0\r\nEffectDelay=-5\r\nEffectGrain=0",
          "ShowEffect=305\r\nEffectDelay=15\r\nEffectGrain=1",
          "IFileName=a.jpg\nDelayShow=40\n",
          "IFileName=a.jpg\r\nDelayShow=40\r\n",
          "IFileName\r\n=a.jpg\r\nDelayShow",
          " IFileName=a.jpg\r\nIFileName =b.jpg",
          "IFileName=a.jpg\r\nShowOn=No",
          "IFileName=  \r\nAFileName= "};
}

// Builds `count` property strings from random keys and values. The seed is fixed and the
// generator's sequence is laid down by the C++ standard. Plain remainders are used instead of the
// library's distributions, whose results may differ between implementations, so a failing string
// comes back on the next run.
std::vector<std::string> RandomProperties(int count) {
  std::mt19937 random(20270103);
  const std::vector<std::string>& values = Values();
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    std::string p;
    // From 0 to 11 lines; 0 gives an empty property.
    const int keys = static_cast<int>(random() % 12);
    for (int k = 0; k < keys; ++k) {
      // Keys are drawn independently, so one frame can hold the same key twice with different
      // values. Each draw has a statement of its own, which keeps the order of the draws, and with
      // it the strings, independent of how a compiler orders an expression.
      std::string key = kKeys[random() % std::size(kKeys)];
      // About one key in eight is put in capitals, to compare how both paths treat the case of a
      // key.
      if (random() % 8 == 0)
        for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      const char* separator = random() % 10 == 0 ? "\n" : "\r\n";
      p += key + "=" + values[random() % values.size()] + separator;
    }
    // A string that is not empty holds at least a key, an equals sign and a line break, so taking
    // two characters off cannot go below zero.
    if (random() % 4 == 0 && !p.empty()) p.resize(p.size() - 2);  // no line break at the end
    out.push_back(p);
  }
  return out;
}

// Picked by the frame's index modulo the list's length. With four descriptions and five documents
// the pairs repeat after 20 frames, so neighbouring properties meet different pairs.
const std::string kDescripts[] = {"", "  [BOLD:]Ten[:BOLD]  ", "Line\r\nline", "   "};
const std::string kDocuments[] = {"", "", "   ", std::string("\x01\x02", 2), "0"};

// The viewer's defaults, in the combinations that change a frame.
std::vector<FrameDefaults> DefaultsCases() {
  // Fields not named in a case keep the defaults of FrameDefaults itself, and the first case keeps
  // them all. The values include an empty font name, sizes of 0, 2.5 and -3, a negative colour,
  // and 1 << 40, which does not fit in 32 bits.
  return {{},
          {.rn_backcolor = 255, .rn_forecolor = 0, .rluseforall = true},
          {.rn_backcolor = 16777215,
           .rn_forecolor = 123,
           .rc_descriptionfontname = "",
           .rn_descriptionfontsize = 0},
          {.rn_backcolor = -5,
           .rn_forecolor = int64_t{1} << 40,
           .rc_descriptionfontname = "Courier",
           .rn_descriptionfontsize = 2.5,
           .rluseforall = true},
          {.rc_descriptionfontname = "Times", .rn_descriptionfontsize = -3}};
}

// Opens `folder` both ways and compares every frame of it under every
// defaults case. The number of frames compared.
size_t CompareEveryFrame(const std::string& folder) {
  // This session serves the holder and the direct table reads; the ShowSet below opens the same
  // folder for itself.
  table::Session session;
  std::string error;
  EXPECT_EQ(OpenShowSet(session, os::SystemOs(), folder, &error), kShowSetOpened) << error;
  std::unique_ptr<ShowSet> set;
  // These checks are EXPECT and not ASSERT because gtest's fatal assertions work only in functions
  // that return void. The early return further down takes their place, and its 0 then fails the
  // caller's check of the count as well.
  const Status opened = ShowSet::Open(folder, os::SystemOs(), &set);
  EXPECT_TRUE(opened.ok()) << opened.ToString();
  if (!set || !session.Used(kFramesAlias)) return 0;
  // A reference into the cursor's file, valid only while the session keeps the alias open.
  const table::TableFile& frames = session.Find(kFramesAlias)->file();
  // Declared before the holder, which is given its address, and so destroyed after it.
  Host host;
  cusprop holder(session, os::SystemOs());
  holder.set_host(&host);
  // These two settings stay the same for the whole run and are made before the first load. Only
  // the defaults change from case to case.
  holder.rlshow = true;
  holder.rntypearr = SourceTable::kShowSetFrames;
  size_t compared = 0;
  for (const FrameDefaults& d : DefaultsCases()) {
    // The holder takes the defaults as members and the last one through its host, while the
    // decoder takes them as one argument. A new default has to be passed on here too, or the two
    // sides start from different input.
    holder.rn_backcolor = d.rn_backcolor;
    holder.rn_forecolor = d.rn_forecolor;
    holder.rc_descriptionfontname = d.rc_descriptionfontname;
    holder.rn_descriptionfontsize = d.rn_descriptionfontsize;
    host.use_for_all = d.rluseforall;
    // Backwards as well, so that nothing carries over from one load to the next.
    for (int pass = 0; pass < 2; ++pass) {
      for (uint32_t i = 0; i < frames.record_count(); ++i) {
        // Record numbers start at 1. With three records the first pass visits 1, 2, 3 and the
        // second 3, 2, 1. Deleted records are visited too, since the loop goes by number.
        const uint32_t recno = pass == 0 ? i + 1 : frames.record_count() - i;
        // Has to come before OldCopyFrame, which reads what this load left in the holder.
        holder.mgetprop(recno);
        // A new Frame for every read: a member the decoder forgot to set then shows its default
        // and not the value of the previous record.
        Frame read;
        const Status s = set->ReadFrame(recno, d, &read);
        // Both paths must agree on whether the record can be read at all. When neither can, the
        // reasons are compared as text and the frame is skipped, since there are no values to
        // compare.
        EXPECT_EQ(s.ok(), holder.frame_read_error.empty()) << recno << ": " << s.ToString();
        if (!s.ok()) {
          EXPECT_EQ(s.text(), holder.frame_read_error);
          continue;
        }
        const auto want = Members(OldCopyFrame(holder, frames, recno));
        const auto got = Members(read);
        // Both lists come from Members and so have equal length and order; one index serves both.
        for (size_t m = 0; m < want.size(); ++m)
          EXPECT_EQ(got[m].second, want[m].second)
              << want[m].first << " of record " << recno << ", property \""
              << Field(*session.Find(kFramesAlias), "property") << "\"";
        // Reached only when the decoder could read the record, so a caller that expects the full
        // product also proves that no read failed.
        ++compared;
      }
    }
  }
  return compared;
}

// Writes one large show set and runs it through CompareEveryFrame. The 26 hand-picked strings, 700
// random ones and 27 keys times 51 values make 2103 frames; five defaults cases and two passes
// make 21030 comparisons.
TEST(FrameDecoderTest, EveryFrameDecodesAsTheHolderAndTheOldCopyGaveIt) {
  TempFolder tmp;
  std::vector<std::string> properties = HandProperties();
  // The temporary vector lives until the loop ends, so its strings can be moved out instead of
  // copied.
  for (std::string& p : RandomProperties(700)) properties.push_back(std::move(p));
  // Every key with every value alone as well.
  for (const char* key : kKeys)
    for (const std::string& value : Values()) properties.push_back(std::string(key) + "=" + value);
  // The writer's calls keep an order: Create, then the show, then its frames and media, then
  // Finish. The set is opened for comparison only after Finish.
  ShowSetWriter w;
  ASSERT_TRUE(w.Create(tmp.str()).ok());
  ASSERT_TRUE(w.AddShow({.idshow = 1, .name = "All"}).ok());
  for (size_t i = 0; i < properties.size(); ++i) {
    // Frame numbers start at 1, the index at 0. The frames with index 7, 57, 107 and so on are
    // marked deleted, to show that both paths decode them like the others.
    ASSERT_TRUE(w.AddFrame({.idshow = 1,
                            .frame = static_cast<int32_t>(i + 1),
                            .ole_object = kDocuments[i % std::size(kDocuments)],
                            .descript = kDescripts[i % std::size(kDescripts)],
                            .property = properties[i],
                            .deleted = i % 50 == 7})
                    .ok());
  }
  ASSERT_TRUE(w.AddMediaFile("a.jpg", "x").ok());
  ASSERT_TRUE(w.Finish().ok());
  // The deleted frames are part of this number. A single frame that could not be read would make
  // it smaller.
  EXPECT_EQ(CompareEveryFrame(tmp.str()), properties.size() * DefaultsCases().size() * 2);
}

// The sets the other tests play, a set without its index, and the same
// frames once the memo file is cut short: the frames then fail alike, with
// the same reason.
TEST(FrameDecoderTest, SetsOfTheOtherTestsDecodeAlikeAndFailAlike) {
  // Each round writes its own folder, so the file cut short in the first round does not reach the
  // second.
  for (bool with_index : {true, false}) {
    TempFolder tmp;
    testing::WriteSmallSet(tmp.str(), with_index);
    // Five frames, five defaults cases and two passes: 50 comparisons.
    EXPECT_EQ(CompareEveryFrame(tmp.str()), 5u * DefaultsCases().size() * 2);
    // Cut only after the first comparison has returned, when its session and set are gone. The
    // second call opens the folder anew and meets the short file.
    std::filesystem::resize_file(tmp.path() / "exp_shw.fpt", 600);
    // Some frames must still decode, so the exact number is left open; CompareEveryFrame itself
    // checks that the others fail for the same reason.
    EXPECT_GT(CompareEveryFrame(tmp.str()), 0u);
  }
}

// The decoder alone: a field of blanks is no document, and the document's
// bytes are kept only with its letter.
TEST(FrameDecoderTest, TheDocumentCountsOnlyWhenItsFieldHoldsSomething) {
  // An empty value, blanks and the number 0 all count as no document and give the letter E. The
  // text " x " gives O and keeps its blanks, so the test for blanks must not trim the stored
  // bytes.
  const struct {
    Value field;
    const char* attribute;
    std::string bytes;
  } cases[] = {
      {Value(), "E", ""},           {Value::text("   "), "E", ""},
      {Value::integer(0), "E", ""}, {Value::text(" x "), "O", " x "},
      {Value::integer(3), "O", ""},  // a number has no bytes to show
  };
  for (const auto& c : cases) {
    // Needs neither a table nor a session: the decoder works on the field values alone, here with
    // the standard defaults.
    const Frame f = DecodeFrame({.property = "", .descript = "", .ole_object = c.field}, {});
    EXPECT_EQ(f.rcattribute, c.attribute) << c.field.text_or_bytes();
    EXPECT_EQ(f.ole_object, c.bytes);
  }
  // With no fields and no special defaults the decoder must give the same as a newly made Frame. A
  // changed default in only one of the two places fails here.
  EXPECT_EQ(DecodeFrame({}, {}), Frame());
}

}  // namespace
}  // namespace orv::show
