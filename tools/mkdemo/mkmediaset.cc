// mkmediaset: writes a short show set that holds every kind of medium a
// frame can carry, for comparing how two builds of the viewer play it.
//
//   mkmediaset SOURCES OUT
//
// SOURCES is the demo's media folder (data/demo); OUT must not exist. One
// show, self-running in about ten seconds: pictures cropped, marked (and
// blinking) and fitted with an enlargement limit, descriptions with markup,
// a rich-text exhibit, a sound that plays on into the next frames, a film
// fragment, two embedded documents (a bitmap object and one of an unknown
// class, shown by the media folder's placeholder) and the show's background
// music, a tone made here. The settings file beside the set turns the music
// on and loop off; its other keys are left to whoever runs the viewer.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <system_error>

#include "show/show_set_writer.h"
// The OLE tests' builders of bitmaps and general fields (standard library only).
#include "tests/platform/ole/ole_test_util.h"

namespace fs = std::filesystem;
using orv::show::FrameRecord;
using orv::table::Status;

namespace {

std::string Props(std::initializer_list<std::string> lines) {
  std::string out;
  for (const std::string& l : lines) {
    if (!out.empty()) out += "\r\n";
    out += l;
  }
  return out;
}

using orv::ole::testing::BitmapFile;
using orv::ole::testing::Bytes;

// A 24-bit bitmap of w x h in two colours (left and right half), so that a
// stretched or misplaced object shows.
std::string Dib24(int w, int h, uint32_t left, uint32_t right) {
  return orv::ole::testing::Dib24(w, h, [&](int x, int) { return x < w / 2 ? left : right; });
}

// An embedded OLE 1.0 object (its class, native data, no presentation) behind
// FoxPro's object header, as a general field holds it.
std::string GeneralField(const std::string& name, const std::string& klass,
                         const std::string& ole_class, const std::string& native) {
  return orv::ole::testing::FoxWrap(name, klass, orv::ole::testing::Embedded(ole_class, native));
}

// A mono 16-bit WAV of `seconds` of two alternating tones.
std::string Tune(double seconds) {
  const int rate = 11025;
  const int samples = static_cast<int>(seconds * rate);
  Bytes b;
  b.raw("RIFF").u32(36 + samples * 2).raw("WAVEfmt ").u32(16).u16(1).u16(1);
  b.u32(rate).u32(rate * 2).u16(2).u16(16).raw("data").u32(samples * 2);
  for (int i = 0; i < samples; ++i) {
    const double f = (i / (rate / 2)) % 2 == 0 ? 330.0 : 440.0;
    const double v = 8000.0 * std::sin(2.0 * 3.14159265358979 * f * i / rate);
    b.u16(static_cast<uint32_t>(static_cast<int16_t>(v)) & 0xFFFF);
  }
  return b.str();
}

bool ReadFile(const fs::path& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

Status Build(const fs::path& sources, const fs::path& out) {
  orv::show::ShowSetWriter w;
  Status s = w.Create(out.string());
  if (!s.ok()) return s;
  for (const char* name : {"lake.jpg", "portrait.jpg", "house.jpg", "flowers.png", "letter.rtf",
                           "tune.wav", "movie.avi"}) {
    std::string bytes;
    if (!ReadFile(sources / name, &bytes))
      return Status::NotFound(std::string("source missing: ") + (sources / name).string());
    if (!(s = w.AddMediaFile(name, bytes)).ok()) return s;
  }
  if (!(s = w.AddMediaFile("music.wav", Tune(3.0))).ok()) return s;
  // The placeholder of an object the viewer cannot draw.
  if (!(s = w.AddMediaFile("OLE0.bmp", BitmapFile(Dib24(60, 40, 0x008000, 0x008000)))).ok())
    return s;

  if (!(s = w.AddShow({.idshow = 1,
                       .name = "Every medium",
                       .descript = "Pictures, texts, sounds, a film, documents and music.",
                       .property = Props({"AFileName=music.wav", "AVolume=70"}),
                       .order = 1}))
           .ok())
    return s;
  const FrameRecord frames[] = {
      {.idshow = 1,
       .frame = 1,
       .xname = "Crop",
       .descript = "A boat cut out of the lake[BOLD:] in bold[:BOLD][CIT:] (cited)[:CIT]",
       .property = Props({"IFileName=lake.jpg", "frame=150,330,260,120", "DelayShow=3000",
                          "ShowEffect=12000", "EffectDelay=10", "DFontName=Georgia", "DFontSize=16",
                          "DItalic=Yes"})},
      {.idshow = 1,
       .frame = 2,
       .xname = "Mark",
       .descript = "Caption:The windows, marked[MEMO:] and blinking[:MEMO]",
       .property =
           Props({"IFileName=house.jpg", "frame=150,175,230,55", "TypeFrame=1", "BlinkFrame=Yes",
                  "DelayShow=900", "ShowEffect=8000", "BackColor=1850406", "ForeColor=10092543"})},
      {.idshow = 1,
       .frame = 3,
       .xname = "Fit",
       .descript = "[ITAL:]A small picture enlarged at most twice[:ITAL]",
       .property = Props({"IFileName=flowers.png", "TypeSize=2", "MaxIncr=2", "DelayShow=900",
                          "ShowEffect=5000", "DFontName=Courier New"})},
      {.idshow = 1,
       .frame = 4,
       .xname = "Letter",
       .tfilename = "letter.rtf",
       .descript = "A rich-text letter",
       .property = Props(
           {"TFileName=letter.rtf", "DelayShow=1200", "BackColor=15790320", "ForeColor=4210752"})},
      {.idshow = 1,
       .frame = 5,
       .xname = "Sound",
       .afilename = "tune.wav",
       .descript = "A tune that plays on into the next frame",
       .property = Props({"IFileName=portrait.jpg", "AFileName=tune.wav", "SoundOn=Yes",
                          "NotStop=Yes", "DelayAsSound=No", "SoundValue=-600", "DelayShow=800",
                          "ShowEffect=2000", "EffectDelay=5"})},
      {.idshow = 1,
       .frame = 6,
       .xname = "Sound goes on",
       .afilename = "tune.wav",
       .descript = "The tune goes on",
       .property = Props({"IFileName=lake.jpg", "AFileName=tune.wav", "SoundOn=Yes", "NotStop=Yes",
                          "DelayAsSound=No", "DelayShow=800", "ShowEffect=9000"})},
      {.idshow = 1,
       .frame = 7,
       .xname = "Film",
       .vfilename = "movie.avi",
       .descript = "Seconds 1 to 3 of the film",
       .property =
           Props({"VFileName=movie.avi", "IFileName=house.jpg", "Vframe=1,3", "SoundValue=-800"})},
      {.idshow = 1,
       .frame = 8,
       .xname = "Bitmap object",
       .ole_object = GeneralField("Bitmap Image", "Paint.Picture", "PBrush",
                                  Dib24(16, 12, 0xC81E1E, 0x1E1EC8)),
       .descript = "An embedded bitmap",
       .property = Props({"DelayShow=900"})},
      {.idshow = 1,
       .frame = 9,
       .xname = "Worksheet",
       .ole_object = GeneralField("Worksheet", "Excel.Sheet.8", "Excel.Sheet.8", "private data"),
       .descript = "An embedded document of an unknown class",
       .property = Props({"DelayShow=900"})},
      {.idshow = 1,
       .frame = 10,
       .xname = "End",
       .descript = "[BOLD:]The end[:BOLD]",
       .property = Props({"IFileName=portrait.jpg", "DelayShow=900", "ShowEffect=3000",
                          "BackColor=8388608", "ForeColor=16777215"})},
  };
  for (const FrameRecord& f : frames)
    if (!(s = w.AddFrame(f)).ok()) return s;
  return w.Finish();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::string(argv[1]).rfind("-", 0) == 0) {
    std::fprintf(stderr,
                 "usage: mkmediaset SOURCES OUT\n"
                 "writes a short show set with every kind of medium into OUT (which must not\n"
                 "exist) from the demo's media files in SOURCES (data/demo)\n");
    return 2;
  }
  const fs::path sources = argv[1], out = argv[2];
  std::error_code ec;
  if (fs::exists(out, ec)) {
    std::fprintf(stderr, "mkmediaset: %s exists; not touched\n", out.c_str());
    return 2;
  }
  const Status s = Build(sources, out);
  if (!s.ok()) {
    std::fprintf(stderr, "mkmediaset: %s\n", s.ToString().c_str());
    return 1;
  }
  std::ofstream ini(out / "orvShow.ini", std::ios::binary);
  ini << "[SlideShow]\r\nLoop=No\r\nBackgroundMusic=Yes\r\n";
  if (!ini.flush()) {
    std::fprintf(stderr, "mkmediaset: cannot write %s\n", (out / "orvShow.ini").c_str());
    return 1;
  }
  std::printf("show set written to %s\n", out.c_str());
  return 0;
}
