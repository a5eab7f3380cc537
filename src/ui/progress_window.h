// Progress windows: a title, the current task, a progress bar and a
// percentage for a long operation.
//
//   mythermometer        a framework window (counted, geometry in "Otherwindows")
//   mythermometer_abort  the same with a Cancel button the running work polls
//   mythermometer4       the same display as a plain top-level window, for use
//                        before the framework's windows exist
//
// The work runs on the caller's side: it calls msetup, shows the window, then
// calls mupdate after each piece (the abort variant: asks misabort between
// pieces and stops when it answers true), and releases the window at the end,
// which first shows completion. mupdate lets the event loop run, so the
// window paints and a click on Cancel is noticed while the caller is busy.
// Work written against ProgressSink gets the same from a callback.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QWidget>

#include <functional>
#include <string>

#include "ui/controls.h"
#include "ui/myform.h"

namespace orv::ui {

// What long work reports to: Report(task, progress) after each piece; false
// asks the work to stop (the user cancelled).
class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  virtual bool Report(const std::string& task, int progress) = 0;
};

// The whole part of progress / maximum * 100, for a progress already within
// 0..maximum and a maximum above 0 (computed in integers: 29 of 100 is 29).
int ProgressPercent(int progress, int maximum);

// The shared display of the three windows and its rules.
class ProgressDisplay {
 public:
  QLabel* title = nullptr;      // label1 / Label1
  QLabel* task = nullptr;       // label2 / Label2
  QLabel* percent = nullptr;    // percent1
  QProgressBar* bar = nullptr;  // Olecontrol

  std::string rccancelwhat = "operation";
  std::string rcursorstate;  // "ON" when a text cursor was showing before setup
  bool rlabort = false;

  // `window` takes the keyboard focus from the text cursor it hides.
  void msetup(QWidget* window, const std::string& title_text, int maximum, const std::string& noun);
  void mupdate(QWidget* window, const std::string& task_text, int progress);
  void mcomplete();

 private:
  QPointer<QWidget> caret_owner_;  // where the text cursor was before setup
};

class mythermometer : public myform {
  Q_OBJECT
 public:
  explicit mythermometer(QWidget* parent = nullptr);
  bool Init() override;

  QProgressBar* Olecontrol;
  mylabel* label1;
  mylabel* label2;
  mylabel* percent1;

  // Omitted maximum (0 or less) means 100; an empty noun means "operation".
  void msetup(const std::string& title, int maximum = 0, const std::string& noun = {});
  void mupdate(const std::string& task, int progress);
  void mcomplete() { display_.mcomplete(); }

  const std::string& rccancelwhat() const { return display_.rccancelwhat; }
  const std::string& rcursorstate() const { return display_.rcursorstate; }
  bool rlabort() const { return display_.rlabort; }

  void ReleaseEvent() override;
  // The window is not closable: only the program releases it.
  bool QueryUnload() override { return false; }

 protected:
  ProgressDisplay display_;
  QSize designed_;
};

class mythermometer_abort : public mythermometer, public ProgressSink {
  Q_OBJECT
 public:
  explicit mythermometer_abort(QWidget* parent = nullptr);
  bool Init() override;

  mycommandbutton* cmdCancelThermometer;

  // The click of Cancel: asks whether to cancel; Yes sets rlabort. Ignored
  // while the question is open or after a Yes.
  void CancelClicked();
  // Clicks Cancel when a mouse button is down over it; then answers rlabort.
  bool misabort();
  // mupdate, then misabort: false once the user confirmed cancelling.
  bool Report(const std::string& task, int progress) override;

  // The question of CancelClicked is open.
  bool asking() const { return asking_; }
  // Hides the window and deletes it once none of its calls runs any more
  // (its question may be open, with the event loop running under it); the
  // caller lets go of the window.
  void ReleaseWhenIdle();

 signals:
  // Around the question: work running apart from the window (a process)
  // holds still while it is open, and learns the answer.
  void cancelAsked();
  void cancelAnswered(bool yes);

 private:
  // Counts the calls of the window that are running, for ReleaseWhenIdle.
  class Busy {
   public:
    explicit Busy(mythermometer_abort* w) : w_(w) { ++w_->busy_; }
    ~Busy();
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

   private:
    mythermometer_abort* w_;
  };
  int busy_ = 0;
  bool asking_ = false;
  bool release_pending_ = false;
};

class mythermometer4 : public QWidget, public ProgressSink {
  Q_OBJECT
 public:
  explicit mythermometer4(QWidget* parent = nullptr);
  ~mythermometer4() override;

  QLabel* Label1;
  QLabel* Label2;
  QLabel* percent1;
  QProgressBar* Olecontrol;

  void msetup(const std::string& title, int maximum = 0, const std::string& noun = {});
  void mupdate(const std::string& task, int progress);
  void mcomplete() { display_.mcomplete(); }
  // Completes the display and closes the window.
  void Release();
  bool Report(const std::string& task, int progress) override {
    mupdate(task, progress);
    return true;
  }

  const std::string& rccancelwhat() const { return display_.rccancelwhat; }
  bool rlabort() const { return display_.rlabort; }

 protected:
  // Not closable: only Release() closes it.
  void closeEvent(QCloseEvent* e) override;

 private:
  ProgressDisplay display_;
  bool released_ = false;
};

// Designed size of the progress windows (without and with the Cancel row).
inline constexpr int kProgressWidth = 360, kProgressHeight = 96, kProgressAbortHeight = 132;

}  // namespace orv::ui
