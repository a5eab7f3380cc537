// Peak memory of orvshow-video on shows whose frames name half-hour sound
// files (31 minutes of FLAC silence, some 300 KB each, a different file per
// frame, 300 ms a frame) at 640 x 360, and at 1920 x 1080 on each show of
// the demo set and on a long show of pictures (LONG_MINUTES of 3 s frames
// of twelve 4000 x 3000 JPEGs with transitions). Each export runs in a
// child; its peak resident size is the child's ru_maxrss, its peak address
// space the last VmPeak read from /proc while it runs (what an
// address-space limit, RLIMIT_AS, bounds).
// Usage: bench_sound_memory [--long-minutes N] [FILES...]   (default: 10; 8 24)
#include <QCoreApplication>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "photo.h"
#include "show/show_set_writer.h"

namespace {

struct Run {
  int status = -1;
  long peak_kb = 0;
  long address_kb = 0;
  double seconds = 0;
  QByteArray err;
};

// Runs the program in a child of a child (this program again, with
// --child), so that the figure is that one export's alone.
Run Measure(const QString& self, const QStringList& args) {
  QProcess p;
  // The tool sets up its own offscreen screen.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("QT_QPA_PLATFORM");
  p.setProcessEnvironment(env);
  QElapsedTimer t;
  t.start();
  p.start(self, QStringList{"--child"} + args);
  Run r;
  if (!p.waitForFinished(-1)) return r;
  r.seconds = t.elapsed() / 1000.0;
  const QList<QByteArray> words = p.readAllStandardOutput().trimmed().split(' ');
  if (words.size() == 3) {
    r.status = words[0].toInt();
    r.peak_kb = words[1].toLong();
    r.address_kb = words[2].toLong();
  }
  r.err = p.readAllStandardError();
  return r;
}

long VmPeakKb(qint64 pid) {
  QFile status(QString("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmPeak:")) return line.mid(7).trimmed().split(' ')[0].toLong();
  return 0;
}

// --child PROGRAM ARGS...: runs PROGRAM, prints "STATUS PEAK_KB ADDRESS_KB".
int Child(int argc, char** argv) {
  QStringList args;
  for (int i = 3; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(QString::fromLocal8Bit(argv[2]), args);
  long address_kb = 0;
  bool done = false;
  while (!done && p.state() != QProcess::NotRunning) {
    address_kb = std::max(address_kb, VmPeakKb(p.processId()));
    done = p.waitForFinished(20);
  }
  struct rusage u {};
  getrusage(RUSAGE_CHILDREN, &u);
  const int status = done && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  std::printf("%d %ld %ld\n", status, static_cast<long>(u.ru_maxrss), address_kb);
  return 0;
}

bool MakeBombSet(const std::string& folder, const std::string& flac, int files) {
  QFile f(QString::fromStdString(flac));
  if (!f.open(QIODevice::ReadOnly)) return false;
  const std::string bytes = f.readAll().toStdString();
  orv::show::ShowSetWriter w;
  if (!w.Create(folder).ok() || !w.AddShow({.idshow = 1, .name = "Sounds"}).ok()) return false;
  for (int i = 0; i < files; ++i) {
    const std::string name = "s" + std::to_string(i) + ".flac";
    orv::show::FrameRecord r;
    r.idshow = 1;
    r.frame = i + 1;
    r.property = "DelayShow=300\r\nSoundOn=Yes\r\nAFileName=" + name + "\r\nSoundValue=0";
    if (!w.AddFrame(r).ok() || !w.AddMediaFile(name, bytes).ok()) return false;
  }
  return w.Finish().ok();
}

// Frames of 3 s cycling through twelve photos, each with a transition.
bool MakeLongPictureSet(const QString& work, const std::string& folder, int minutes) {
  const int effects[] = {2000, 3000, 5000, 7001, 12000, 8000};
  orv::show::ShowSetWriter w;
  if (!w.Create(folder).ok() || !w.AddShow({.idshow = 1, .name = "Pictures"}).ok()) return false;
  constexpr int kPhotos = 12;
  for (int i = 0; i < kPhotos; ++i) {
    const QString name = QString("p%1.jpg").arg(i);
    QFile f(orv::imaging::bench::WritePhoto(work, name, 4000, 3000, i));
    if (!f.open(QIODevice::ReadOnly) ||
        !w.AddMediaFile(name.toStdString(), f.readAll().toStdString()).ok())
      return false;
    f.remove();
  }
  const int frames = minutes * 60 / 3;
  for (int i = 0; i < frames; ++i) {
    orv::show::FrameRecord r;
    r.idshow = 1;
    r.frame = i + 1;
    r.property = "IFileName=p" + std::to_string(i % kPhotos) +
                 ".jpg\r\nShowEffect=" + std::to_string(effects[i % 6]) +
                 "\r\nEffectDelay=10\r\nDelayShow=2950";
    r.descript = "Frame " + std::to_string(i + 1);
    if (!w.AddFrame(r).ok()) return false;
  }
  return w.Finish().ok();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::string(argv[1]) == "--child") return Child(argc, argv);
  // The photos are drawn without a screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QTextStream out(stdout);
  std::vector<int> counts;
  int long_minutes = 10;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--long-minutes" && i + 1 < argc) {
      long_minutes = std::max(1, std::atoi(argv[++i]));
      continue;
    }
    counts.push_back(std::max(1, std::atoi(argv[i])));
  }
  if (counts.empty()) counts = {8, 24};
  QTemporaryDir dir;
  const QString self = QCoreApplication::applicationFilePath();
  const std::string flac = (dir.path() + "/silence.flac").toStdString();
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "anullsrc=r=44100:cl=stereo",
                          "-t", "1860", "-c:a", "flac", QString::fromStdString(flac)});
  if (!ffmpeg.waitForFinished(-1) || ffmpeg.exitCode() != 0) {
    out << "ffmpeg is needed to make the sound files\n";
    return 1;
  }
  out << "sound file: 31 min of FLAC silence, " << QFile(QString::fromStdString(flac)).size() / 1024
      << " KiB (decoded at 48 kHz stereo 16 bits: 340 MB)\n";
  const QStringList size = {"--size", "640x360", "--quiet"};
  for (int files : counts) {
    const std::string folder = (dir.path() + "/set" + QString::number(files) + "/").toStdString();
    if (!MakeBombSet(folder, flac, files)) {
      out << "cannot write the set\n";
      return 1;
    }
    const Run r = Measure(self, QStringList{ORV_VIDEO_TOOL, QString::fromStdString(folder),
                                            "--show", "1", "--out", dir.path() + "/bombs.mp4"} +
                                    size);
    out << files << " frames, each a different file: status " << r.status << ", peak RSS "
        << r.peak_kb / 1024 << " MiB, address space " << r.address_kb / 1024 << " MiB, "
        << QString::number(r.seconds, 'f', 1) << " s\n";
    if (r.status != 0) out << "  " << QString::fromLocal8Bit(r.err).trimmed().right(300) << "\n";
    out.flush();
  }
  // At 1920 x 1080: each show of the demo set, and a long show of pictures.
  const QStringList full_hd = {"--size", "1920x1080", "--quiet"};
  auto print = [&](const QString& what, const Run& r) {
    out << what << " at 1920 x 1080: status " << r.status << ", peak RSS " << r.peak_kb / 1024
        << " MiB, address space " << r.address_kb / 1024 << " MiB, "
        << QString::number(r.seconds, 'f', 1) << " s\n";
    if (r.status != 0) out << "  " << QString::fromLocal8Bit(r.err).trimmed().right(300) << "\n";
    out.flush();
  };
  const QString demo = dir.path() + "/demo";
  QProcess mkdemo;
  mkdemo.start(ORV_MKDEMO_TOOL, {ORV_DEMO_SOURCES, demo});
  if (!mkdemo.waitForFinished(-1) || mkdemo.exitCode() != 0) {
    out << "mkdemo failed\n";
    return 1;
  }
  for (const char* show : {"1", "2", "3"}) {
    print(QString("demo set, show ") + show,
          Measure(self, QStringList{ORV_VIDEO_TOOL, demo, "--show", show, "--out",
                                    dir.path() + "/demo.mp4"} +
                            full_hd));
  }
  const std::string pictures = (dir.path() + "/pictures/").toStdString();
  if (!MakeLongPictureSet(dir.path(), pictures, long_minutes)) {
    out << "cannot write the set of pictures\n";
    return 1;
  }
  print(QString("%1 min of pictures").arg(long_minutes),
        Measure(self, QStringList{ORV_VIDEO_TOOL, QString::fromStdString(pictures), "--show", "1",
                                  "--out", dir.path() + "/pictures.mp4"} +
                          full_hd));
  return 0;
}
