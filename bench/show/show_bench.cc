// Loads every frame of a generated show set of 20 000 frames through
// cusprop::mgetprop in show-set mode, in playing order, and prints the time
// per frame (goal: under 20 microseconds). Then the same through the read
// model the viewer uses, ShowSet::ReadFrame, which reads each record afresh
// (beside it the holder with the same fresh read, as the viewer did before).
// Also prints the time to build the frame list, and the time the panel's
// count of a show's missing media takes (every other picture is in the
// media folder, spelled in upper case).
// Usage: bench_show [FRAMES] [ROUNDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/os/os.h"
#include "studio/exhibits/cusprop.h"
#include "show/show_set.h"
#include "show/show_set_model.h"
#include "show/show_media.h"
#include "show/show_set_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Both ends are passed in, so neighbouring phases can share a time point: t1 ends the writing and
// starts the opening. The clock is steady, so a change of the system time cannot bend a result.
double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// A property string as export writes them: sorted keys, media names, a
// rectangle, effects, sound options and the export's bookkeeping keys.
std::string FrameProperty(int n) {
  // All variation comes from n, so equal arguments give equal strings. For n = 120 the sound is
  // song20.mp3 (120 % 50), BackColor is 4440 and ShowEffect is 220.
  std::string p;
  p += "AFileName=song" + std::to_string(n % 50) + ".mp3\r\n";
  p += "Asource=C:\\Users\\Family\\Music\\song" + std::to_string(n % 50) + ".mp3\r\n";
  // The modulus keeps the number below 2^24. It first wraps at n = 453439, far above the default
  // frame count.
  p += "BackColor=" + std::to_string(n * 37 % 16777216) + "\r\n";
  p += "DFontName=Times New Roman\r\nDFontSize=14\r\nDelayShow=4000\r\nDescriptionOn=Yes\r\n";
  p += "EffectDelay=10\r\nEffectGrain=8\r\nForeColor=65535\r\n";
  p += "IFileName=photo" + std::to_string(n) + ".jpg\r\n";
  p += "Isource=C:\\Users\\Family\\Pictures\\photo" + std::to_string(n) + ".jpg\r\n";
  p += "MaxIncr=3\r\nShowEffect=" + std::to_string(100 + n % 200) + "\r\nSoundOn=Yes\r\n";
  p += "SoundValue=-1200\r\nTypeFrame=1\r\nTypeSize=2\r\n";
  p += "dtSSM=12/22/2026 01:23:45 AM\r\nframe=10,20,300,200\r\nidExhSSM=" + std::to_string(n) +
       ",R" + std::to_string(n) + "\r\n";
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 20000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  std::random_device rd;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("orvshow_bench_show_" + std::to_string(rd()));

  const auto t0 = Clock::now();
  {
    orv::show::ShowSetWriter writer;
    orv::table::Status s = writer.Create(folder.string());
    if (s.ok()) s = writer.AddShow({.idshow = 1, .name = "Bench", .descript = "", .property = ""});
    // In playing order, as export writes them.
    for (int i = 1; s.ok() && i <= frames; ++i) {
      orv::show::FrameRecord f;
      f.idshow = 1;
      f.frame = i;
      f.xname = "Exhibit " + std::to_string(i);
      f.descript = "[BOLD:]Frame[:BOLD] number " + std::to_string(i);
      f.property = FrameProperty(i);
      if (i % 10 == 0) f.ole_object = "OLE document";
      s = writer.AddFrame(f);
    }
    if (s.ok()) s = writer.AddMediaFile("photo1.jpg", "x");
    for (int i = 2; s.ok() && i <= frames; i += 2)
      s = writer.AddMediaFile("PHOTO" + std::to_string(i) + ".JPG", "x");
    if (s.ok()) s = writer.Finish();
    if (!s.ok()) {
      std::fprintf(stderr, "bench_show: cannot write the show set: %s\n", s.ToString().c_str());
      return 1;
    }
  }
  const auto t1 = Clock::now();

  orv::table::Session session;
  orv::os::Os& os = orv::os::SystemOs();
  std::string error;
  if (orv::show::OpenShowSet(session, os, folder.string(), &error) != 0) {
    std::fprintf(stderr, "bench_show: cannot open the show set: %s\n", error.c_str());
    return 1;
  }
  const auto t2 = Clock::now();
  std::vector<uint32_t> order;
  if (!orv::show::FramesInPlayingOrder(session, 1, &order).ok() ||
      order.size() != static_cast<size_t>(frames)) {
    std::fprintf(stderr, "bench_show: frame list has %zu frames\n", order.size());
    return 1;
  }
  const auto t3 = Clock::now();

  orv::show::cusprop holder(session, os);
  holder.rlshow = true;
  holder.rntypearr = orv::show::SourceTable::kShowSetFrames;
  int64_t checksum = 0;
  auto best_of = [&](const std::vector<uint32_t>& walk) {
    double best = 1e9;
    for (int r = 0; r < rounds; ++r) {
      const auto a = Clock::now();
      for (uint32_t recno : walk) {
        holder.mgetprop(recno);
        checksum += holder.rnpainteffect + static_cast<int64_t>(holder.rcattribute.size());
      }
      best = std::min(best, Seconds(a, Clock::now()));
    }
    return best;
  };
  const double forward = best_of(order);
  // The player also steps backwards (reverse playback).
  const std::vector<uint32_t> reverse(order.rbegin(), order.rend());
  const double backward = best_of(reverse);

  std::printf("show set: %d frames written in %.2f s, opened in %.3f ms\n", frames, Seconds(t0, t1),
              Seconds(t1, t2) * 1e3);
  std::printf("frame list (tag id): %.2f ms\n", Seconds(t2, t3) * 1e3);
  std::printf("mgetprop show-set mode, playing order: %.2f us per frame (best of %d rounds)\n",
              forward / frames * 1e6, rounds);
  std::printf("mgetprop show-set mode, reverse order: %.2f us per frame (best of %d rounds)\n",
              backward / frames * 1e6, rounds);

  // The viewer's frame read before the read model: the table read afresh,
  // then the holder.
  orv::table::TableFile& frames_file = session.Find(orv::show::kFramesAlias)->file();
  double holder_fresh = 1e9;
  for (int r = 0; r < rounds; ++r) {
    const auto a = Clock::now();
    for (uint32_t recno : order) {
      if (!frames_file.Refresh().ok()) return 1;
      holder.mgetprop(recno);
      checksum += holder.rnpainteffect + static_cast<int64_t>(holder.rcattribute.size());
    }
    holder_fresh = std::min(holder_fresh, Seconds(a, Clock::now()));
  }
  std::unique_ptr<orv::show::ShowSet> set;
  if (const orv::Status s = orv::show::ShowSet::Open(folder.string(), os, &set); !s.ok()) {
    std::fprintf(stderr, "bench_show: the read model does not open: %s\n", s.ToString().c_str());
    return 1;
  }
  double list_best = 1e9;
  std::vector<uint32_t> listed;
  for (int r = 0; r < rounds; ++r) {
    const auto a = Clock::now();
    if (!set->FramesOf(1, false, &listed).ok() || listed != order) {
      std::fprintf(stderr, "bench_show: the read model lists %zu frames\n", listed.size());
      return 1;
    }
    list_best = std::min(list_best, Seconds(a, Clock::now()));
  }
  double model_best = 1e9;
  orv::show::Frame frame;
  int64_t read_sum = 0;
  for (int r = 0; r < rounds; ++r) {
    const auto a = Clock::now();
    for (uint32_t recno : order) {
      if (!set->ReadFrame(recno, {}, &frame).ok()) return 1;
      checksum -= frame.rnpainteffect + static_cast<int64_t>(frame.rcattribute.size());
      if (r == 0) read_sum += frame.rnpainteffect + static_cast<int64_t>(frame.rcattribute.size());
    }
    model_best = std::min(model_best, Seconds(a, Clock::now()));
  }
  // The look ahead's read, from the tables as they were last read.
  double peek_best = 1e9;
  for (int r = 0; r < rounds; ++r) {
    int64_t peek_sum = 0;
    const auto a = Clock::now();
    for (uint32_t recno : order) {
      if (!set->PeekFrame(recno, {}, &frame).ok()) return 1;
      peek_sum += frame.rnpainteffect + static_cast<int64_t>(frame.rcattribute.size());
    }
    peek_best = std::min(peek_best, Seconds(a, Clock::now()));
    if (peek_sum != read_sum) {
      std::fprintf(stderr, "bench_show: the look ahead reads other frames\n");
      return 1;
    }
  }
  std::printf("holder, record read afresh (the viewer before): %.2f us per frame\n",
              holder_fresh / frames * 1e6);
  std::printf("ShowSet::FramesOf (ShowOn looked at): %.2f ms\n", list_best * 1e3);
  std::printf("ShowSet::ReadFrame, record read afresh: %.2f us per frame (best of %d rounds)\n",
              model_best / frames * 1e6, rounds);
  std::printf("ShowSet::PeekFrame, the look ahead's read: %.2f us per frame (best of %d rounds)\n",
              peek_best / frames * 1e6, rounds);
  std::printf("checksum %lld\n", static_cast<long long>(checksum));

  // The panel's count, on a thread of its own in the viewer; here timed alone.
  double count_best = 1e9;
  orv::show::MediaCount count;
  for (int r = 0; r < rounds; ++r) {
    const auto a = Clock::now();
    count = orv::show::CountShowMedia(folder.string(), 1, os);
    count_best = std::min(count_best, Seconds(a, Clock::now()));
  }
  std::printf("missing media of the show (%zu files, %zu missing): %.1f ms (best of %d rounds)\n",
              count.files, count.missing.size(), count_best * 1e3, rounds);
  session.CloseAll();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}
