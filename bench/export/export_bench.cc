// Exports one show of FRAMES frames (pictures of PICTURE_KB kilobytes, one in
// ten frames with a sound) from the show manager's working tables into a new
// show set, then exports it again over the same set, answering Yes to the
// question. Prints the time per frame and the copy rate of each run.
// Usage: bench_export [FRAMES] [PICTURE_KB]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "app/presenter.h"
#include "platform/os/file_store.h"
#include "platform/os/os.h"
#include "platform/table/index.h"
#include "studio/exhibits/cusprop.h"
#include "show/show_set_writer.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Converting to a double-based duration keeps the fraction of a second, which the default integer
// tick count would not give directly.
double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Hands back 1 so that main can print the reason and leave with a failing exit code in one return
// statement.
int Fail(const std::string& what) {
  std::fprintf(stderr, "bench_export: %s\n", what.c_str());
  return 1;
}

orv::table::TagSpec Tag(const char* name, const char* expression) {
  orv::table::TagSpec t;
  t.name = name;
  t.expression = expression;
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for text that is not a number, so a mistyped argument ends in the check below
  // instead of running with zero frames.
  const int frames = argc > 1 ? std::atoi(argv[1]) : 2000;
  const int picture_kb = argc > 2 ? std::atoi(argv[2]) : 200;
  if (frames <= 0 || picture_kb <= 0) return Fail("FRAMES and PICTURE_KB must be positive");

  std::random_device rd;
  // The random suffix gives each process its own tree, so leftovers of an earlier run do not mix
  // into the figures.
  const fs::path root =
      fs::temp_directory_path() / ("orvshow_bench_export_" + std::to_string(rd()));
  // These folder strings end in a slash because file names are appended to them directly.
  const std::string work = (root / "work").string() + "/";
  const std::string album = (root / "album").string() + "/";
  const std::string graphics = (root / "graphics").string() + "/";
  const std::string target = (root / "set").string() + "/";
  for (const std::string& f : {work, album, graphics}) fs::create_directories(f);
  for (const char* p : {"sound.bmp", "video.bmp", "Text.bmp", "OLE0.bmp", "Face040.bmp"}) {
    orv::os::WriteWholeFile(graphics + p, std::string(1024, 'p'));
  }

  // The working tables and the media.
  std::mt19937 random(7);
  std::unique_ptr<orv::table::TableFile> sst, shw;
  if (!orv::table::TableFile::Create(work + "SST.dbf", orv::show::ShowsTableSpec(), &sst).ok() ||
      !orv::table::TableFile::Create(work + "SHW.dbf", orv::show::FramesTableSpec(), &shw).ok()) {
    return Fail("cannot create the working tables");
  }
  uint32_t recno = 0;
  (void)sst->Append({{sst->FieldIndex("idshow"), orv::Value::integer(1)},
                     {sst->FieldIndex("name"), orv::Value::text("Bench")}},
                    &recno);
  for (int i = 1; i <= frames; ++i) {
    std::string picture(static_cast<size_t>(picture_kb) * 1024, '\0');
    for (char& c : picture) c = static_cast<char>(random());
    const std::string name = album + "photo" + std::to_string(i) + ".jpg";
    orv::os::WriteWholeFile(name, picture);
    // Frame numbers run against the record order: with 2000 frames the first record is frame 2000
    // and the last is frame 1. Show order therefore differs from the physical order of the table.
    std::vector<std::pair<int, orv::Value>> values = {
        {shw->FieldIndex("idshow"), orv::Value::integer(1)},
        {shw->FieldIndex("frame"), orv::Value::integer(frames + 1 - i)},
        {shw->FieldIndex("ifilename"), orv::Value::text(name)},
        {shw->FieldIndex("property"), orv::Value::text("DelayShow=3000\r\nShowEffect=120")}};
    // With the defaults, 2000 pictures of 204,800 bytes and 200 sounds of 65,536 bytes make 422.7
    // million bytes of media.
    if (i % 10 == 0) {
      const std::string sound = album + "sound" + std::to_string(i) + ".wav";
      orv::os::WriteWholeFile(sound, std::string(64 * 1024, 's'));
      values.push_back({shw->FieldIndex("afilename"), orv::Value::text(sound)});
    }
    if (!shw->Append(values, &recno).ok()) return Fail("cannot append a frame");
  }
  (void)orv::table::CreateIndex(*sst, {Tag("IDSHOW", "idshow")});
  (void)orv::table::CreateIndex(*shw,
                                {Tag("IDSHOW", "idshow"), Tag("ID", "STR(idshow,6)+STR(frame,6)")});
  // Both table objects are let go once their indexes are built, before the session opens the same
  // files by path.
  sst.reset();
  shw.reset();

  // Installed by address, so the presenter has to outlive its use; it is uninstalled at the end of
  // main while still alive.
  orv::app::ScriptedPresenter presenter;
  orv::app::install_presenter(&presenter);
  orv::table::Session session;
  if (!session.Use(work + "SST.dbf", "SST", {}).ok() ||
      !session.Use(work + "SHW.dbf", "SHW", {}).ok()) {
    return Fail("cannot open the working tables");
  }
  orv::show::cusprop holder(session, orv::os::SystemOs());
  holder.rlshow = false;
  holder.rntypearr = orv::show::SourceTable::kWorkingFrames;
  holder.rcimgpath = graphics;
  // Called once, outside the timed loop, so its cost is in neither figure and both runs export to
  // the same set.
  if (!holder.mcreatedirexport(target)) return Fail("mcreatedirexport: " + holder.rcerror);

  for (int run = 1; run <= 2; ++run) {
    // Assigned afresh in each round, so both runs start with exactly one Yes, whatever the
    // previous one used up.
    presenter.message_answers = {orv::app::mb::kIdYes};
    const auto t0 = Clock::now();
    const int written = holder.mexportshow22(orv::Value::integer(1));
    const auto t1 = Clock::now();
    // The time per frame divides by the requested count, so a run that wrote another number would
    // print a false figure.
    if (written != frames) return Fail("exported " + std::to_string(written) + " frames");
    const double s = Seconds(t0, t1);
    // Megabytes here are decimal, unlike the 1024-byte kilobytes of PICTURE_KB. A run of 4 s over
    // 2000 frames prints 2000.0 us per frame.
    std::printf("%s export of %d frames: %.1f us per frame, %.1f MB copied at %.0f MB/s\n",
                run == 1 ? "new  " : "again", frames, s * 1e6 / frames,
                static_cast<double>(holder.rnsizecopyfiles) / 1e6,
                static_cast<double>(holder.rnsizecopyfiles) / 1e6 / s);
  }
  // The tables are closed before their folder is deleted, since Windows may refuse to remove files
  // that are still open.
  session.CloseAll();
  orv::app::install_presenter(nullptr);
  std::error_code ec;
  // With the error_code overload a failed deletion does not throw, and the benchmark still exits
  // with 0.
  fs::remove_all(root, ec);
  return 0;
}
