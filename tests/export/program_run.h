// Runs a program of the export tests: a tool, ffmpeg or ffprobe.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace orv::video {

struct ProgramRun {
  int status = -1;  // the exit status; -1 when it crashed or timed out
  QByteArray out, err;
};

// Runs `program` with `args` and `env`, at most two minutes; with
// `address_space_kb` > 0 under that limit of its address space (the shell's
// ulimit -v). Without `platform` the tools choose their own offscreen
// screen (QT_QPA_PLATFORM is removed); with it, QT_QPA_PLATFORM is set to it.
inline ProgramRun RunProgram(
    const QString& program, const QStringList& args,
    const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
    int address_space_kb = 0, const QString& platform = {}) {
  QProcess p;
  QProcessEnvironment e = env;
  e.remove("QT_QPA_PLATFORM");
  if (!platform.isEmpty()) e.insert("QT_QPA_PLATFORM", platform);
  p.setProcessEnvironment(e);
  if (address_space_kb > 0) {
    p.start("/bin/sh",
            QStringList{"-c", QString("ulimit -v %1 && exec \"$0\" \"$@\"").arg(address_space_kb),
                        program} +
                args);
  } else {
    p.start(program, args);
  }
  ProgramRun r;
  if (!p.waitForFinished(120000)) {
    p.kill();
    p.waitForFinished();
    r.err = "timed out";
    return r;
  }
  r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput();
  r.err = p.readAllStandardError();
  return r;
}

}  // namespace orv::video
