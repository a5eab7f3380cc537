#include "ui/pause.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace orv::ui {
namespace {
// Only the UI thread pauses; the flag marks the one pause that may run.
bool g_pausing = false;
}  // namespace

bool PauseWithEvents(int ms) {
  if (g_pausing || QCoreApplication::instance() == nullptr) return false;
  g_pausing = true;
  QEventLoop loop;
  QTimer done;
  done.setSingleShot(true);
  done.setTimerType(Qt::PreciseTimer);
  QObject::connect(&done, &QTimer::timeout, &loop, &QEventLoop::quit);
  done.start(ms < 0 ? 0 : ms);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  g_pausing = false;
  return true;
}

bool PauseActive() { return g_pausing; }

}  // namespace orv::ui
