// mkdemo: builds the bundled demo show set.
//
//   mkdemo [SOURCES] OUT writes the show set into OUT (tables, SOURCE, marker)
//                        from the media files in SOURCES (data/demo; by
//                        default those installed with the program)
//   mkdemo --draw DIR    draws the demo's pictures into DIR (how the pictures
//                        under data/demo were made)
//
// OUT is replaced only when it is missing or holds an earlier show set
// (its "slideshow.ssv" marker); any other folder is left alone. A settings
// file "orvShow.ini" with "Loop" = "No" is written beside the set unless one
// is there already.
#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "show/show_set_writer.h"
#include "platform/os/command_line.h"
#include "tools/common/tool_command_line.h"
#include "tools/mkdemo/demo_pictures.h"

#ifndef ORV_DEMO_SOURCES_FROM_BIN
#error "ORV_DEMO_SOURCES_FROM_BIN must name the installed demo sources relative to the program"
#endif

namespace fs = std::filesystem;
using orv::show::FrameRecord;
using orv::show::ShowRecord;

namespace {

// Where the installed program finds the demo's media files.
constexpr const char* kInstalledSources = ORV_DEMO_SOURCES_FROM_BIN;

// The media files of the demo, all in SOURCES.
const char* const kMedia[] = {"lake.jpg",    "portrait.jpg", "beach.jpg", "house.jpg",
                              "flowers.png", "letter.rtf",   "tune.wav",  "movie.avi"};

std::string Props(std::initializer_list<std::string> lines) {
  std::string out;
  for (const std::string& l : lines) {
    if (!out.empty()) out += "\r\n";
    out += l;
  }
  return out;
}

bool ReadFile(const fs::path& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Removes an earlier demo set in `out`; false when `out` is something else.
bool ClearOldSet(const fs::path& out) {
  std::error_code ec;
  if (!fs::exists(out, ec)) return true;
  if (!fs::exists(out / "slideshow.ssv", ec)) {
    std::fprintf(stderr, "mkdemo: %s exists and is not a show set; not touched\n", out.c_str());
    return false;
  }
  for (const char* name : {"exp_sht.dbf", "exp_sht.fpt", "exp_sht.cdx", "exp_shw.dbf",
                           "exp_shw.fpt", "exp_shw.cdx", "slideshow.ssv"})
    fs::remove(out / name, ec);
  fs::remove_all(out / "SOURCE", ec);
  return true;
}

orv::table::Status Build(const fs::path& sources, const fs::path& out) {
  orv::show::ShowSetWriter w;
  orv::table::Status s = w.Create(out.string());
  if (!s.ok()) return s;
  for (const char* name : kMedia) {
    std::string bytes;
    if (!ReadFile(sources / name, &bytes))
      return orv::table::Status::NotFound(std::string("demo source missing: ") + name);
    if (!(s = w.AddMediaFile(name, bytes)).ok()) return s;
  }

  // Family album: pictures of several sizes and orientations, crop, mark,
  //    blink, enlargement limit, markup and captions, colours and fonts.
  if (!(s = w.AddShow({.idshow = 1,
                       .name = "Family album",
                       .descript = "Summer by the lake, a portrait from grandmother's box, "
                                   "the old house and the garden.",
                       .property = Props({"AFileName=tune.wav", "AVolume=60"}),
                       .order = 1}))
           .ok())
    return s;
  const FrameRecord album[] = {
      {.idshow = 1,
       .frame = 1,
       .xname = "Lake",
       .descript = "Summer at the lake in[BOLD:]August 1987[:BOLD][CIT:] (album 3, p. 12)[:CIT]",
       .property = Props({"IFileName=lake.jpg", "DelayShow=3500", "ShowEffect=12000",
                          "EffectDelay=10", "DFontName=Georgia", "DFontSize=16", "DItalic=Yes"})},
      {.idshow = 1,
       .frame = 2,
       .xname = "Grandmother",
       .descript = "Caption:Grandmother Anna, about 1935[MEMO:] scanned from the original "
                   "print[:MEMO]",
       .property =
           Props({"IFileName=portrait.jpg", "DelayShow=3000", "ShowEffect=2000", "EffectDelay=5",
                  "BackColor=3158064", "ForeColor=14737632", "DFontSize=18", "DBold=Yes"})},
      {.idshow = 1,
       .frame = 3,
       .xname = "Boat",
       .descript = "The boat, cut out of the lake picture",
       .property = Props({"IFileName=lake.jpg", "frame=150,330,260,120", "DelayShow=3000",
                          "ShowEffect=4000", "EffectDelay=8"})},
      {.idshow = 1,
       .frame = 4,
       .xname = "House",
       .descript = "The old house; the windows are marked and blink",
       .property =
           Props({"IFileName=house.jpg", "frame=150,175,230,55", "TypeFrame=1", "BlinkFrame=Yes",
                  "DelayShow=4000", "ShowEffect=8000", "BackColor=1850406", "ForeColor=10092543"})},
      {.idshow = 1,
       .frame = 5,
       .xname = "Garden",
       .descript = "Flowers in the garden (a small picture enlarged at most twice)",
       .property = Props({"IFileName=flowers.png", "TypeSize=2", "MaxIncr=2", "DelayShow=3000",
                          "ShowEffect=5000", "BackColor=2121760", "DFontName=Courier New"})},
  };
  for (const FrameRecord& f : album)
    if (!(s = w.AddFrame(f)).ok()) return s;

  // Letters and music: a rich-text letter, a sound that plays on into the
  //    next frames, a frame without description.
  if (!(s = w.AddShow({.idshow = 2,
                       .name = "Letters and music",
                       .descript = "A letter from 1952 and a tune that plays across three frames.",
                       .order = 2}))
           .ok())
    return s;
  const FrameRecord letters[] = {
      {.idshow = 2,
       .frame = 1,
       .xname = "Letter",
       .tfilename = "letter.rtf",
       .descript = "The letter Anna wrote to her sister",
       .property = Props(
           {"TFileName=letter.rtf", "DelayShow=6000", "BackColor=15790320", "ForeColor=4210752"})},
      {.idshow = 2,
       .frame = 2,
       .xname = "Beach",
       .afilename = "tune.wav",
       .descript = "[ITAL:]At the sea[:ITAL]- listen",
       .property =
           Props({"IFileName=beach.jpg", "AFileName=tune.wav", "SoundOn=Yes", "DelayAsSound=Yes",
                  "SoundValue=-600", "DelayShow=3000", "ShowEffect=7001", "EffectDelay=6"})},
      {.idshow = 2,
       .frame = 3,
       .xname = "Beach again",
       .descript = "The tune goes on",
       .property = Props(
           {"IFileName=beach.jpg", "frame=320,230,260,200", "DelayShow=2500", "ShowEffect=11000"})},
      {.idshow = 2,
       .frame = 4,
       .xname = "Lake without words",
       .property =
           Props({"IFileName=lake.jpg", "DescriptionOn=No", "DelayShow=2500", "ShowEffect=9000"})},
  };
  for (const FrameRecord& f : letters)
    if (!(s = w.AddFrame(f)).ok()) return s;

  // Home movie: a video fragment between two pictures, and a hidden frame.
  if (!(s = w.AddShow({.idshow = 3,
                       .name = "Home movie",
                       .descript = "A few seconds of film between two pictures.",
                       .order = 3}))
           .ok())
    return s;
  const FrameRecord movie[] = {
      {.idshow = 3,
       .frame = 1,
       .xname = "Before",
       .descript = "Before the film",
       .property = Props({"IFileName=house.jpg", "DelayShow=2000", "ShowEffect=6001"})},
      {.idshow = 3,
       .frame = 2,
       .xname = "Film",
       .vfilename = "movie.avi",
       .descript = "Seconds 1 to 4 of the film",
       .property =
           Props({"VFileName=movie.avi", "IFileName=house.jpg", "Vframe=1,4", "SoundValue=-800"})},
      {.idshow = 3,
       .frame = 3,
       .xname = "Not shown",
       .descript = "A frame the author switched off",
       .property = Props({"IFileName=beach.jpg", "ShowOn=No"})},
      {.idshow = 3,
       .frame = 4,
       .xname = "After",
       .descript = "[BOLD:]The end[:BOLD]",
       .property = Props({"IFileName=portrait.jpg", "DelayShow=2500", "ShowEffect=3000",
                          "BackColor=8388608", "ForeColor=16777215"})},
  };
  for (const FrameRecord& f : movie)
    if (!(s = w.AddFrame(f)).ok()) return s;
  return w.Finish();
}

}  // namespace

int main(int argc, char** argv) {
  orv::tools::ToolCommandLine command_line(
      "mkdemo", "[SOURCES] OUT | --draw DIR",
      "Builds the bundled demo show set into OUT (tables, SOURCE, marker) from the "
      "media files in SOURCES. OUT is replaced only when it is missing or holds an "
      "earlier show set; any other folder is left alone.");
  QCommandLineParser& parser = command_line.parser();
  const QCommandLineOption draw_option(
      "draw", "draw the demo's pictures into DIR (how the pictures of SOURCES were made)", "DIR");
  parser.addOption(draw_option);
  parser.addPositionalArgument("SOURCES", "the demo's media files; default: the installed ones (" +
                                              QString::fromUtf8(kInstalledSources) + ")");
  parser.addPositionalArgument("OUT", "the folder of the show set to write");
  if (const std::optional<int> end = command_line.Parse(argc, argv)) return *end;
  const QStringList positional = parser.positionalArguments();
  if (parser.isSet(draw_option)) {
    if (!positional.isEmpty()) return command_line.Reject("--draw takes no other argument");
    QGuiApplication app(argc, argv);  // fonts and painting need a Gui application
    return orv::mkdemo::DrawAll(parser.value(draw_option)) ? 0 : 1;
  }
  if (positional.isEmpty()) return command_line.Reject("no OUT folder");
  if (positional.size() > 2)
    return command_line.Reject("unexpected argument '" + positional[2] + "'");
  QCoreApplication app(argc, argv);  // for the program's own folder
  const fs::path out = positional.back().toLocal8Bit().toStdString();
  fs::path sources;
  if (positional.size() == 2) {
    sources = positional.front().toLocal8Bit().toStdString();
  } else {
    sources = (QCoreApplication::applicationDirPath() + "/" + kInstalledSources)
                  .toLocal8Bit()
                  .toStdString();
    std::error_code ec;
    if (!fs::is_directory(sources, ec))
      return command_line.Reject("no installed demo sources in " +
                                 QString::fromStdString(sources.lexically_normal().string()) +
                                 "; name SOURCES");
  }
  if (!ClearOldSet(out)) return orv::cli::kExitUsage;
  const orv::table::Status s = Build(sources, out);
  if (!s.ok()) {
    std::fprintf(stderr, "mkdemo: %s\n", s.ToString().c_str());
    return 1;
  }
  // The demo's first start plays a show once and comes back to the panel;
  // the user's later choices stay in the settings file.
  std::error_code ec;
  if (!fs::exists(out / "orvShow.ini", ec)) {
    std::ofstream ini(out / "orvShow.ini", std::ios::binary);
    ini << "[SlideShow]\r\nLoop=No\r\n";
  }
  std::printf("demo show set written to %s\n", out.c_str());
  return 0;
}
