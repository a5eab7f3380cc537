// orvshow-video FOLDER --show ID --out FILE.mp4 [--size WxH] [--fps N]
//               [--no-info] [--music | --no-music] [--quiet]
// Exports a show of a show set as a video file (H.264 and AAC in MP4): the
// show as the viewer plays it self-running without loop, full screen on a
// screen of the video's size. Exit status 0 when the file is written, 1
// when the export failed or was cancelled (no file is left), 2 for bad
// usage or a set or show that cannot be exported.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <unistd.h>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "export/show_exporter.h"
#include "platform/ini/oldinireg.h"
#include "platform/os/settings_place.h"
#include "platform/os/own_files.h"
#include "platform/os/termination.h"
#include "tools/common/tool_command_line.h"
#include "render/window_render.h"

namespace {

using orv::video::kExportFailed;
using orv::video::kExportOk;
using orv::video::kExportUsage;

constexpr const char* kName = "orvshow-video";
constexpr int kMaxFps = 120;
// How long a termination request waits for the export to cancel itself
// before the files are removed and the process ends regardless.
constexpr int kCancelGraceMs = 3000;

std::atomic<bool> g_interrupted{false};

void OnTerminationRequest(int) { g_interrupted = true; }

// A work file or folder of this process in the temporary folder, named so
// that a later run can tell it is a leftover.
QString WorkName(const char* suffix) {
  return QDir::tempPath() + "/" + QString::fromStdString(orv::os::PidTaggedPrefix(kName)) + suffix;
}

int Fail(int status, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kName, message.c_str());
  return status;
}

std::optional<QSize> ParseSize(const QString& text) {
  const QStringList parts = text.toLower().split('x');
  if (parts.size() != 2) return std::nullopt;
  bool ok_w = false, ok_h = false;
  const int w = parts[0].toInt(&ok_w);
  const int h = parts[1].toInt(&ok_h);
  // H.264 in 4:2:0 wants even sizes.
  if (!ok_w || !ok_h || w < 400 || h < 300 || w > 7680 || h > 4320 || w % 2 || h % 2)
    return std::nullopt;
  return QSize(w, h);
}

std::string Clock(double seconds) {
  const int s = static_cast<int>(seconds + 0.5);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d:%02d", s / 60, s % 60);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  // Before any thread exists: SIGINT, SIGTERM and SIGHUP (a closing
  // terminal) cancel the export, and what it wrote goes.
  orv::os::CleanUpOnTerminationSignals(OnTerminationRequest, kCancelGraceMs);
  // The arguments are read before the application, which needs a screen
  // of the video's size.
  orv::tools::ToolCommandLine command_line(
      kName, "FOLDER --show ID --out FILE.mp4 [OPTION]...",
      "Exports a show of a show set as a video file (H.264 and AAC in MP4), as the viewer "
      "plays it self-running without loop, full screen on a screen of the video's size.");
  QCommandLineParser& parser = command_line.parser();
  parser.addPositionalArgument("FOLDER", "the show set's folder");
  const QCommandLineOption show_opt("show", "the show to export (its idshow)", "ID");
  const QCommandLineOption out_opt("out", "the video file to write", "FILE.mp4");
  const QCommandLineOption size_opt("size", "size of the video (default 1920x1080)", "WxH",
                                    "1920x1080");
  const QCommandLineOption fps_opt("fps", "frames per second (default 30)", "N", "30");
  const QCommandLineOption noinfo_opt("no-info",
                                      "without the info line (position and display time)");
  const QCommandLineOption music_opt(
      "music",
      "with the show's background music (default: as BackgroundMusic in the set's "
      "orvShow.ini says; without it, none)");
  const QCommandLineOption nomusic_opt("no-music", "without the show's background music");
  const QCommandLineOption quiet_opt({"q", "quiet"}, "no progress on the terminal");
  const QCommandLineOption progress_opt(
      "progress", "progress as lines \"progress PERMILLE SHOW_MS\" on standard output");
  parser.addOptions({show_opt, out_opt, size_opt, fps_opt, noinfo_opt, music_opt, nomusic_opt,
                     quiet_opt, progress_opt});
  command_line.AddParagraph(
      "Status 1 also stands for an export that was cancelled (Ctrl+C, SIGTERM, or\n"
      "SIGHUP from a closing terminal): no file is left; status 2 for a set or show\n"
      "that cannot be exported.\n");
  if (const std::optional<int> end = command_line.Parse(argc, argv)) return *end;
  auto usage = [&](const std::string& why) {
    return command_line.Reject(QString::fromStdString(why));
  };
  const QStringList positional = parser.positionalArguments();
  if (positional.size() != 1)
    return usage(positional.isEmpty() ? "no folder" : "more than one folder");
  if (!parser.isSet(show_opt)) return usage("no --show");
  if (!parser.isSet(out_opt)) return usage("no --out");
  orv::video::ExportRequest request;
  request.folder = command_line.ArgumentBytes(positional[0]);
  bool ok = false;
  request.idshow = parser.value(show_opt).toInt(&ok);
  if (!ok || request.idshow <= 0)
    return usage("bad show id '" + parser.value(show_opt).toStdString() + "'");
  request.out = command_line.ArgumentBytes(parser.value(out_opt));
  const auto size = ParseSize(parser.value(size_opt));
  if (!size)
    return usage("bad size '" + parser.value(size_opt).toStdString() +
                 "' (even, at least 400x300)");
  request.size = *size;
  request.fps = parser.value(fps_opt).toInt(&ok);
  if (!ok || request.fps < 1 || request.fps > kMaxFps)
    return usage("bad frame rate '" + parser.value(fps_opt).toStdString() + "'");
  request.info = !parser.isSet(noinfo_opt);
  if (parser.isSet(music_opt) && parser.isSet(nomusic_opt)) return usage("--music and --no-music");
  if (parser.isSet(music_opt)) request.music = true;
  if (parser.isSet(nomusic_opt)) request.music = false;
  const bool quiet = parser.isSet(quiet_opt);
  const bool progress_lines = parser.isSet(progress_opt);
  if (QFileInfo(QString::fromStdString(request.out)).isDir())
    return usage(request.out + " is a folder");

  // Work files of exports that were killed go first.
  orv::os::RemoveLeftoversOfGoneProcesses(
      QDir::tempPath().toStdString(),
      [](const std::string& name) { return orv::os::PidOfTaggedName(name, kName); });
  // Always Qt's offscreen platform on a screen of the video's size: the
  // screen of the machine (or CI's plain offscreen one of 800 x 600) would
  // squeeze the full-screen window.
  QTemporaryFile screen_config(WorkName("XXXXXX.screen"));
  if (!orv::render::UseOffscreenScreen(request.size, &screen_config,
                                       orv::render::ScreenChoice::kOwn))
    return Fail(kExportFailed, "cannot write the screen set-up");
  if (!screen_config.fileName().isEmpty())
    orv::os::RemoveOnTermination(screen_config.fileName().toStdString());
  QApplication app(argc, argv);

  // The set's own settings file, when it has one, gives the options
  // (effects, colours); it is read from a copy and never written.
  QTemporaryDir settings_dir(WorkName("XXXXXX"));
  if (!settings_dir.isValid()) return Fail(kExportFailed, "cannot make a settings folder");
  orv::os::RemoveOnTermination(settings_dir.path().toStdString());
  const QString settings = settings_dir.path() + "/orvShow.ini";
  const QString own = QDir(QString::fromStdString(request.folder)).filePath("orvShow.ini");
  // Only a regular file inside the set is read: a link in its place may lead
  // to any file of the user's.
  orv::app::goini = std::make_unique<orv::ini::oldinireg>();
  const bool has_settings =
      orv::os::SetFileReadable(orv::os::CheckSetSettingsFile(request.folder, "orvShow.ini")) &&
      orv::app::goini->CopyIfMissing(own.toStdString(), settings.toStdString());
  orv::app::goapp = std::make_unique<orv::app::cusForgeryApp>();
  orv::app::goapp->rcini = settings.toStdString();

#ifdef SIGXFSZ
  // A file over the size limit fails its write (EFBIG) like a full disk,
  // instead of killing the process with the temporary file left behind.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
#ifdef SIGPIPE
  // A program reading the progress lines that goes away cancels the
  // export (the write fails) instead of killing it with its files left.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  int status;
  std::string error;
  {
    orv::video::ShowExporter exporter;
    request.preset = "veryfast";
    status = exporter.Open(request, &error);
    if (status == kExportOk && !has_settings) {
      // A fresh settings file: effects on, as a show's author meant them.
      exporter.set_effects(true);
    }
    // Warnings come from the check before the export and from the media it
    // meets on the way; each is printed once.
    size_t warned = 0;
    auto print_warnings = [&] {
      for (; warned < exporter.warnings().size(); ++warned)
        std::fprintf(stderr, "%s: warning: %s\n", kName, exporter.warnings()[warned].c_str());
    };
    print_warnings();
    if (status == kExportOk && g_interrupted) {
      status = kExportFailed;
      error = "cancelled";
    }
    if (status == kExportOk) {
      const bool bar = !quiet && isatty(STDERR_FILENO);
      QElapsedTimer elapsed;
      elapsed.start();
      int last_percent = -1;
      int last_permille = -1;
      status = exporter.Run(
          [&](const orv::video::ExportProgress& p) {
            if (g_interrupted) return false;
            if (p.frames <= 0) return true;
            const double done = std::max(0.0, (p.position - 1) / double(p.frames));
            if (progress_lines && static_cast<int>(done * 1000) != last_permille) {
              last_permille = static_cast<int>(done * 1000);
              std::printf("progress %d %lld\n", last_permille, static_cast<long long>(p.show_ms));
              if (std::fflush(stdout) != 0) return false;
            }
            if (!bar) return true;
            const int percent = static_cast<int>(done * 100);
            if (percent == last_percent && elapsed.elapsed() % 500 > 40) return true;
            last_percent = percent;
            const double secs = elapsed.elapsed() / 1000.0;
            const std::string left = done > 0.02 ? Clock(secs * (1 - done) / done) + " left" : "";
            std::string filled(static_cast<size_t>(done * 30), '#');
            filled.resize(30, '.');
            std::fprintf(stderr, "\r[%s] %3d%%  frame %d/%d  show %s  %s   ", filled.c_str(),
                         percent, p.position, p.frames, Clock(p.show_ms / 1000.0).c_str(),
                         left.c_str());
            return true;
          },
          &error);
      if (bar) std::fputc('\n', stderr);
      print_warnings();
      if (status == kExportOk && !quiet)
        std::fprintf(stderr, "%s: %s: %.2f s of show in %.2f s (%lld frames)\n", kName,
                     request.out.c_str(), exporter.played_ms() / 1000.0, elapsed.elapsed() / 1000.0,
                     static_cast<long long>(exporter.video_frames()));
    }
  }
  orv::app::ResetGlobals();
  if (status != kExportOk) return Fail(status, error);
  return kExportOk;
}
