#include "ui/main_window.h"

#include <QPointer>
#include <QWidget>

namespace orv::ui {
namespace {
// The one main window of the UI thread and the state of its close box.
QPointer<QWidget> g_main_window;
bool g_close_box = true;
}  // namespace

void SetApplicationMainWindow(QWidget* window) {
  g_main_window = window;
  g_close_box = true;
}

QWidget* ApplicationMainWindow() { return g_main_window; }

void SetMainWindowCloseBox(bool present) {
  g_close_box = present;
  if (!g_main_window) return;
  const bool visible = g_main_window->isVisible();
  g_main_window->setWindowFlag(Qt::WindowCloseButtonHint, present);
  // Changing window flags hides a shown window.
  if (visible) g_main_window->show();
}

bool MainWindowHasCloseBox() { return g_close_box; }

}  // namespace orv::ui
