// Peak memory of the programs on a film of huge pictures: a set of one
// picture and one MJPEG film of 16000 x 16000 pictures (made with ffmpeg),
// run through orvshow-inspect --probe, orvshow-render (the film's frame) and
// orvshow-video; prints each one's status, time and peak resident memory.
// Usage: bench_huge_film [SIDE]   (the pictures' side, default 16000)
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "show/show_set_writer.h"

// Builds a two-frame show set in a temporary directory, a small still picture and then a film
// generated by ffmpeg, and runs three tools on it one after another. Each tool runs as its own
// child process, so its peak memory is counted apart from this program's, which holds the whole
// film in memory while writing the set. A tool that fails shows up in its printed status and does
// not stop the runs after it.
extern char** environ;

namespace {

struct Usage {
  // Stays -1, with a peak of 0, when the program could not be started or waited for.
  int status = -1;
  long peak_kb = 0;
  double seconds = 0;
};

// Runs a program to its end; its own peak resident size, from wait4.
Usage Measure(const std::vector<std::string>& args) {
  // The pointers borrow the strings in args, which must outlive the spawn; the closing null marks
  // the end of the list.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  Usage u;
  QElapsedTimer clock;
  clock.start();
  pid_t pid = 0;
  // posix_spawn does not search PATH, so args[0] has to be a path to the program.
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    rusage r{};
    // wait4 reports on this one child; getrusage with RUSAGE_CHILDREN would give the largest child
    // so far, ffmpeg included.
    if (wait4(pid, &status, 0, &r) == pid) {
      // A death by signal is told apart as in a shell: SIGKILL, 9, gives 137.
      u.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      u.peak_kb = r.ru_maxrss;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  u.seconds = clock.elapsed() / 1000.0;
  return u;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // atoi gives 0 for text that is no number, which becomes 16 here.
  const int side = argc > 1 ? std::max(16, std::atoi(argv[1])) : 16000;
  QTextStream out(stdout);
  QTemporaryDir dir;
  const QString film = dir.path() + "/huge.avi";
  const QString size = QString("%1x%1").arg(side);
  // One second at two pictures a second makes a film of two pictures. A failure to start ffmpeg
  // also returns nonzero.
  if (QProcess::execute("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                   "color=c=gray:s=" + size + ":d=1:r=2", "-c:v", "mjpeg", "-q:v",
                                   "31", film}) != 0) {
    out << "ffmpeg could not make the film\n";
    return 1;
  }
  QFile f(film);
  if (!f.open(QIODevice::ReadOnly)) return 1;
  QImage picture(320, 180, QImage::Format_RGB32);
  picture.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");

  const std::string folder = (dir.path() + "/set/").toStdString();
  orv::show::ShowSetWriter w;
  // The chain stops at the first failed step; Finish comes last, once both frames and their media
  // are in.
  if (!w.Create(folder).ok() || !w.AddShow({.idshow = 1, .name = "Huge"}).ok() ||
      !w.AddFrame({.idshow = 1, .frame = 1, .property = "IFileName=red.png\r\nDelayShow=300"})
           .ok() ||
      !w.AddFrame({.idshow = 1, .frame = 2, .property = "VFileName=huge.avi\r\nSoundValue=0"})
           .ok() ||
      !w.AddMediaFile("red.png", png.toStdString()).ok() ||
      !w.AddMediaFile("huge.avi", f.readAll().toStdString()).ok() || !w.Finish().ok()) {
    out << "cannot write the show set\n";
    return 1;
  }
  out << "film: " << side << " x " << side << " MJPEG, " << f.size() / 1024 << " KB\n";
  const std::string video = (dir.path() + "/huge.mp4").toStdString();
  const std::string png_out = (dir.path() + "/huge.png").toStdString();
  struct Run {
    const char* name;
    std::vector<std::string> args;
  };
  const Run runs[] = {
      {"orvshow-inspect --probe", {ORV_INSPECT_TOOL, folder, "--probe"}},
      {"orvshow-render",
       {ORV_RENDER_TOOL, folder, "--show", "1", "--frame", "2", "--size", "640x480", "--out",
        png_out}},
      {"orvshow-video",
       {ORV_VIDEO_TOOL, folder, "--show", "1", "--out", video, "--size", "640x360", "--quiet"}},
  };
  for (const Run& r : runs) {
    const Usage u = Measure(r.args);
    // ru_maxrss is in kilobytes on Linux: 524288 prints as 512.0 MB.
    out << QString("%1  status %2  %3 s  peak RSS %4 MB\n")
               .arg(r.name, -24)
               .arg(u.status)
               .arg(u.seconds, 0, 'f', 2)
               .arg(u.peak_kb / 1024.0, 0, 'f', 1);
    // Shows each result before the next, possibly long, run begins.
    out.flush();
  }
  return 0;
}
