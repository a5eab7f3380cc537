// The presenter the program installs: message boxes, colour and file dialogs
// and the transient message window, shown with Qt widgets.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include "app/presenter.h"

class QLabel;

namespace orv::ui {

// Qt name filters ("Slideshow (*.ssv)") from the picker's list of alternating
// descriptions and patterns ("Slideshow|*.ssv|All files (*.*)|*.*").
QStringList NameFiltersFromList(const std::string& filter);

// Width in characters and line count of a transient message: the longest line,
// trimmed, at least 1 wide.
struct TransientSize {
  int columns = 1;
  int lines = 0;
};
TransientSize MeasureTransient(const QString& text);

// Size of the transient window `label` that shows each of its lines whole,
// from the widths its font gives those lines, plus frame and margins.
QSize TransientWindowSize(const QLabel& label);

class QtPresenter : public QObject, public app::Presenter {
  Q_OBJECT

 public:
  explicit QtPresenter(QObject* parent = nullptr);
  ~QtPresenter() override;

  // The window transient messages centre on; the active window when unset.
  void setMainWindow(QWidget* window) { main_window_ = window; }

  int Message(const app::MessageRequest& request) override;
  bool ChooseColor(int initial, int* chosen) override;
  std::string ChooseFile(const app::FileRequest& request) override;
  // With a positive time-out the call waits, letting events run, until the
  // time is up or the user presses a key or clicks; otherwise it returns at once
  // and the window stays until cleared, replaced, or a key or click.
  void ShowTransient(const std::string& text, int timeout_ms) override;
  void ClearTransient() override;

  // The transient window while one is shown (tests look at it).
  QWidget* transientWindow() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> main_window_;
  QPointer<QLabel> transient_;
  QTimer transient_timer_;
};

}  // namespace orv::ui
