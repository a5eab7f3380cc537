#include "ui/progress_window.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>

#include "locale/lookup.h"
#include "locale/toolkit.h"
#include "ui/message_box.h"

namespace orv::ui {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Keeps the task text of a label: a text too long for the label ends in an
// ellipsis and the whole text is its tooltip. The cut is made again when the
// resizer changes the label's width or font.
class TaskTextKeeper : public QObject {
 public:
  explicit TaskTextKeeper(QLabel* label) : QObject(label), label_(label) {
    label->installEventFilter(this);
  }
  void Set(const QString& text) {
    text_ = text;
    Show();
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize || event->type() == QEvent::FontChange) Show();
    return false;
  }

 private:
  void Show() {
    const QString shown =
        QFontMetrics(label_->font()).elidedText(text_, Qt::ElideRight, label_->width());
    if (shown != label_->text()) label_->setText(shown);
    label_->setToolTip(shown == text_ ? QString() : text_);
  }
  QLabel* label_;
  QString text_;
};

TaskTextKeeper* KeeperOf(QLabel* task) {
  for (QObject* child : task->children()) {
    if (auto* keeper = dynamic_cast<TaskTextKeeper*>(child)) return keeper;
  }
  return new TaskTextKeeper(task);
}

void SetTaskText(QLabel* task, const QString& text) { KeeperOf(task)->Set(text); }

// A widget that shows a text cursor while it has the focus.
bool ShowsTextCursor(const QWidget* w) {
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
         qobject_cast<const QTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

constexpr Qt::WindowFlags kProgressFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint;

// The designed layout: title, task, bar with the percentage beside it.
void LayOut(ProgressDisplay& d) {
  d.title->setGeometry(10, 10, kProgressWidth - 20, 18);
  d.task->setGeometry(10, 34, kProgressWidth - 20, 18);
  d.bar->setGeometry(10, 60, kProgressWidth - 70, 20);
  d.percent->setGeometry(kProgressWidth - 54, 60, 44, 20);
  d.percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  d.bar->setTextVisible(false);
  d.bar->setRange(0, 100);
  d.bar->setValue(0);
}

}  // namespace

int ProgressPercent(int progress, int maximum) {
  if (maximum <= 0 || progress <= 0) return 0;
  return static_cast<int>(static_cast<long long>(progress) * 100 / maximum);
}

// ---- ProgressDisplay ----

void ProgressDisplay::msetup(QWidget* window, const std::string& title_text, int maximum,
                             const std::string& noun) {
  // A maximum of 0 or less would divide by zero.
  if (maximum <= 0) maximum = 100;
  rccancelwhat = noun.empty() ? "operation" : noun;
  // The text cursor: remembered, then hidden by taking the focus from it.
  QWidget* focus = QApplication::focusWidget();
  const bool caret = focus && focus->window() != window && ShowsTextCursor(focus);
  rcursorstate = caret ? "ON" : "OFF";
  caret_owner_ = caret ? focus : nullptr;
  if (caret) focus->clearFocus();
  // Keys typed before the work started are not for the work's windows.
  QCoreApplication::removePostedEvents(nullptr, QEvent::KeyPress);
  QCoreApplication::removePostedEvents(nullptr, QEvent::KeyRelease);
  title->setText(Q(title_text));
  SetTaskText(task, QString());
  bar->setRange(0, maximum);
  bar->setValue(0);
  percent->setText(QStringLiteral("0%"));
  rlabort = false;
}

void ProgressDisplay::mupdate(QWidget* window, const std::string& task_text, int progress) {
  SetTaskText(task, Q(task_text));
  const int maximum = bar->maximum() > 0 ? bar->maximum() : 100;
  progress = std::clamp(progress, 0, maximum);
  bar->setValue(progress);
  percent->setText(QString::number(ProgressPercent(progress, maximum)) + QLatin1Char('%'));
  // Paint now and let a click on Cancel through while the caller is busy.
  if (window->isVisible()) window->repaint();
  QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void ProgressDisplay::mcomplete() {
  SetTaskText(task, Q(locale::I("Complete")));
  bar->setValue(bar->maximum());
  percent->setText(QStringLiteral("100%"));
  if (rcursorstate == "ON" && caret_owner_) caret_owner_->setFocus();
  caret_owner_ = nullptr;
}

// ---- mythermometer ----

mythermometer::mythermometer(QWidget* parent) : myform(parent) {
  setObjectName("mythermometer");
  setProperty("comment", locale::kSkipLocalizationMarker);
  setWindowTitle("Progress");
  setWindowFlags(kProgressFlags);
  rlcuecard = false;
  rcsection = "Otherwindows";
  resize(kProgressWidth, kProgressHeight);

  Olecontrol = new QProgressBar(this);
  Olecontrol->setObjectName("Olecontrol");
  label1 = new mylabel(this);
  label1->setObjectName("label1");
  label1->rlcolon = false;
  label1->setText("Title");
  label2 = new mylabel(this);
  label2->setObjectName("label2");
  label2->rlcolon = false;
  label2->setText("Task");
  percent1 = new mylabel(this);
  percent1->setObjectName("percent1");
  percent1->rlcolon = false;
  percent1->setText("  0%");
  display_.title = label1;
  display_.task = label2;
  display_.percent = percent1;
  display_.bar = Olecontrol;
  // The toolkit's automatic pass leaves the whole window alone; its texts
  // are looked up where they are set.
  for (QWidget* w : {static_cast<QWidget*>(label1), static_cast<QWidget*>(label2),
                     static_cast<QWidget*>(percent1)}) {
    w->setProperty("comment", locale::kSkipLocalizationMarker);
  }
  LayOut(display_);
}

bool mythermometer::Init() {
  // The window cannot be made smaller than designed.
  designed_ = size();
  setMinimumSize(designed_);
  if (!myform::Init()) return false;
  // Centred again at its final size.
  if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
    move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  }
  setWindowTitle(Q(locale::IR(Value::text("Progress"))));
  return true;
}

void mythermometer::msetup(const std::string& title, int maximum, const std::string& noun) {
  display_.msetup(this, title, maximum, noun);
}

void mythermometer::mupdate(const std::string& task, int progress) {
  display_.mupdate(this, task, progress);
}

void mythermometer::ReleaseEvent() {
  display_.mcomplete();
  if (isVisible()) repaint();
  myform::ReleaseEvent();
}

// ---- mythermometer_abort ----

mythermometer_abort::mythermometer_abort(QWidget* parent) : mythermometer(parent) {
  setObjectName("mythermometer_abort");
  resize(kProgressWidth, kProgressAbortHeight);
  // Busy over the window and its labels; the Cancel button keeps the arrow.
  for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(label1),
                     static_cast<QWidget*>(label2), static_cast<QWidget*>(percent1)}) {
    w->setCursor(Qt::WaitCursor);
  }
  cmdCancelThermometer = new mycommandbutton(this);
  cmdCancelThermometer->setObjectName("cmdCancelThermometer");
  cmdCancelThermometer->setText("Cancel");
  cmdCancelThermometer->setCursor(Qt::ArrowCursor);
  cmdCancelThermometer->setGeometry((kProgressWidth - 80) / 2, kProgressAbortHeight - 36, 80, 26);
  connect(cmdCancelThermometer, &QPushButton::clicked, this, &mythermometer_abort::CancelClicked);
}

bool mythermometer_abort::Init() {
  if (!mythermometer::Init()) return false;
  cmdCancelThermometer->setText(Q(locale::I("Cancel")));
  return true;
}

void mythermometer_abort::CancelClicked() {
  if (asking_ || display_.rlabort) return;
  const Busy busy(this);
  // The whole sentence, noun included, is the key looked up for translation.
  const std::string question =
      locale::I("Are you sure that you want to cancel this " + display_.rccancelwhat + "?");
  asking_ = true;
  emit cancelAsked();
  const int answer = MessageBox2(question, locale::I("Interrupted"), app::mb::kYesNo);
  asking_ = false;
  const bool yes = answer == app::mb::kIdYes;
  if (yes) {
    display_.rlabort = true;
    label1->setText(Q(locale::I("Cancelling...")));
    SetTaskText(label2, QString());
  }
  emit cancelAnswered(yes);
}

void mythermometer_abort::ReleaseWhenIdle() {
  hide();
  if (busy_ > 0) {
    release_pending_ = true;
    return;
  }
  deleteLater();
}

mythermometer_abort::Busy::~Busy() {
  // The last running call of a released window lets it go; deleted later,
  // as the calls' callers may still be on their way out.
  if (--w_->busy_ == 0 && w_->release_pending_) {
    w_->release_pending_ = false;
    w_->deleteLater();
  }
}

bool mythermometer_abort::misabort() {
  if (QApplication::mouseButtons() != Qt::NoButton &&
      QApplication::widgetAt(QCursor::pos()) == cmdCancelThermometer) {
    cmdCancelThermometer->click();
  }
  return display_.rlabort;
}

bool mythermometer_abort::Report(const std::string& task, int progress) {
  const Busy busy(this);
  mupdate(task, progress);
  return !misabort();
}

// ---- mythermometer4 ----

mythermometer4::mythermometer4(QWidget* parent) : QWidget(parent, kProgressFlags) {
  setObjectName("mythermometer4");
  setWindowTitle("Progress");
  resize(kProgressWidth, kProgressHeight);
  setMinimumSize(size());
  Label1 = new QLabel("Title", this);
  Label1->setObjectName("Label1");
  Label2 = new QLabel("Task", this);
  Label2->setObjectName("Label2");
  percent1 = new QLabel("0%", this);
  percent1->setObjectName("percent1");
  Olecontrol = new QProgressBar(this);
  Olecontrol->setObjectName("Olecontrol");
  display_.title = Label1;
  display_.task = Label2;
  display_.percent = percent1;
  display_.bar = Olecontrol;
  LayOut(display_);
}

mythermometer4::~mythermometer4() {
  if (!released_) display_.mcomplete();
}

void mythermometer4::msetup(const std::string& title, int maximum, const std::string& noun) {
  display_.msetup(this, title, maximum, noun);
}

void mythermometer4::mupdate(const std::string& task, int progress) {
  display_.mupdate(this, task, progress);
}

void mythermometer4::closeEvent(QCloseEvent* e) {
  if (released_)
    e->accept();
  else
    e->ignore();
}

void mythermometer4::Release() {
  if (released_) return;
  released_ = true;
  display_.mcomplete();
  if (isVisible()) repaint();
  close();
}

}  // namespace orv::ui
