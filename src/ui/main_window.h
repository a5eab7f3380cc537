// The application's main window, whose close box modal windows take away
// while they are shown and give back when they close.
#pragma once

class QWidget;

namespace orv::ui {

// The window the close-box rule acts on (not owned; nullptr: none). The viewer
// has no separate main window, so by default the rule changes nothing visible.
void SetApplicationMainWindow(QWidget* window);
QWidget* ApplicationMainWindow();

// Takes the close box from the main window (false) or gives it back (true).
void SetMainWindowCloseBox(bool present);
// Whether the main window has its close box (true when there is none to take).
bool MainWindowHasCloseBox();

}  // namespace orv::ui
