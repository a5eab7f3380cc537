/*
 * Turns the app layer's plain requests into Qt dialogs and turns the answers back into integers
 * and strings. Message, ChooseColor and ChooseFile are modal: each runs its dialog to the end and
 * keeps nothing afterwards. The transient message does keep state, namely one label pointer, one
 * timer and one application-wide event filter. ShowTransient sets these up, and ClearTransient
 * takes them down, whether the timer, a key or click, a newer message or a caller asks for it.
 */
#include "ui/qt_presenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace orv::ui {
namespace {

namespace mb = app::mb;

// The buttons of a message-box type, in the order the default-button bits count them.
QList<QMessageBox::StandardButton> ButtonsOf(int type) {
  // The low four bits pick the set. An unknown value gives a lone OK, so the list is never empty
  // and Message may call first() and last() on it.
  switch (type & 0x0F) {
    case mb::kOkCancel:
      return {QMessageBox::Ok, QMessageBox::Cancel};
    case mb::kAbortRetryIgnore:
      return {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore};
    case mb::kYesNoCancel:
      return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    case mb::kYesNo:
      return {QMessageBox::Yes, QMessageBox::No};
    case mb::kRetryCancel:
      return {QMessageBox::Retry, QMessageBox::Cancel};
    default:
      return {QMessageBox::Ok};
  }
}

QMessageBox::Icon IconOf(int type) {
  switch (type & 0xF0) {
    case mb::kIconStop:
      return QMessageBox::Critical;
    case mb::kIconQuestion:
      return QMessageBox::Question;
    case mb::kIconExclamation:
      return QMessageBox::Warning;
    case mb::kIconInformation:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// A button outside the known set counts as Cancel.
int ResultOf(QMessageBox::StandardButton b) {
  switch (b) {
    case QMessageBox::Ok:
      return mb::kIdOk;
    case QMessageBox::Cancel:
      return mb::kIdCancel;
    case QMessageBox::Abort:
      return mb::kIdAbort;
    case QMessageBox::Retry:
      return mb::kIdRetry;
    case QMessageBox::Ignore:
      return mb::kIdIgnore;
    case QMessageBox::Yes:
      return mb::kIdYes;
    case QMessageBox::No:
      return mb::kIdNo;
    default:
      return mb::kIdCancel;
  }
}

// Message texts use carriage returns as line breaks.
QString Lines(const std::string& text) {
  QString s = QString::fromStdString(text);
  // CR LF pairs go first; replacing single CRs first would turn each pair into two line breaks.
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

// Red sits in the low byte, then green, then blue: 255 is pure red, 65280 pure green. Higher bits
// are ignored, and NumberFromColor is the inverse without alpha.
QColor ColorFromNumber(int n) { return QColor(n & 0xFF, (n >> 8) & 0xFF, (n >> 16) & 0xFF); }
int NumberFromColor(const QColor& c) { return c.red() + 256 * c.green() + 65536 * c.blue(); }

}  // namespace

QStringList NameFiltersFromList(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
  QStringList out;
  // Steps through description and pattern pairs; a last part without a partner is dropped. An
  // empty filter splits into one empty part and so gives an empty list, which ChooseFile tests
  // for.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i];
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    // Qt reads the patterns from the last parentheses of the entry, so they are
    // written there even when the description already names them.
    const int open = description.lastIndexOf(QLatin1Char('('));
    // Cuts only a closing parenthesis group: "Pictures (*.a)" with "*.a;*.b" becomes "Pictures
    // (*.a *.b)", while "Old (2) files" keeps its text.
    if (open >= 0 && description.endsWith(QLatin1Char(')'))) description.truncate(open);
    description = description.trimmed();
    out << (description.isEmpty() ? patterns : description + QStringLiteral(" (") + patterns + ')');
  }
  return out;
}

TransientSize MeasureTransient(const QString& text) {
  QString s = text;
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // Blank lines at either end are trimmed away, but those in the middle count. "  ab\r\ncdef "
  // gives 2 lines and 4 columns; blank text gives 1 line and 1 column.
  const QStringList lines = s.trimmed().split(QLatin1Char('\n'));
  TransientSize size;
  size.lines = static_cast<int>(lines.size());
  for (const QString& line : lines)
    size.columns = std::max<int>(size.columns, line.trimmed().size());
  return size;
}

QSize TransientWindowSize(const QLabel& label) {
  // Every line as wide as the font draws it (never an average character
  // width times a count: capitals and wide letters would be cut).
  QString s = label.text();
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  const QStringList lines = s.split(QLatin1Char('\n'));
  const QFontMetrics fm(label.font());
  int widest = 0;
  for (const QString& line : lines) widest = std::max(widest, fm.horizontalAdvance(line));
  const int frame = 2 * label.frameWidth();
  const int margins = 2 * label.margin();
  const QMargins contents = label.contentsMargins();
  const int w =
      widest + frame + margins + contents.left() + contents.right() + 2 * fm.averageCharWidth();
  const int h = fm.lineSpacing() * static_cast<int>(lines.size()) + frame + margins +
                contents.top() + contents.bottom() + fm.descent();
  // The measured size can only be enlarged by Qt's own hint, never reduced.
  return QSize(w, h).expandedTo(label.sizeHint());
}

QtPresenter::QtPresenter(QObject* parent) : QObject(parent) {
  transient_timer_.setSingleShot(true);
  connect(&transient_timer_, &QTimer::timeout, this, &QtPresenter::ClearTransient);
}

QtPresenter::~QtPresenter() {
  if (qApp) qApp->removeEventFilter(this);
  // The label has no parent, so it is deleted here. The QPointer is null if the label is already
  // gone, and deleting null does nothing.
  delete transient_.data();
}

int QtPresenter::Message(const app::MessageRequest& request) {
  QMessageBox box(IconOf(request.type), QString::fromStdString(request.title), Lines(request.text),
                  QMessageBox::NoButton, QApplication::activeWindow());
  const QList<QMessageBox::StandardButton> buttons = ButtonsOf(request.type);
  for (QMessageBox::StandardButton b : buttons) box.addButton(b);
  // These bits hold a zero-based position: with Yes, No, Cancel, 0x100 selects No, and 0x300 is
  // past the end and falls back to Yes.
  const int default_index = (request.type & 0xF00) >> 8;
  box.setDefaultButton(buttons.value(default_index, buttons.first()));
  // Yes/No and Abort/Retry/Ignore get no explicit escape button; Qt's own detection decides for
  // them.
  if (buttons.contains(QMessageBox::Cancel))
    box.setEscapeButton(QMessageBox::Cancel);
  else if (buttons.size() == 1)
    box.setEscapeButton(buttons.first());

  // The flag tells a time-out from an ordinary close, so it is tested before the clicked button.
  // The lambda holds it by reference, which works because exec() returns before it goes out of
  // scope.
  bool timed_out = false;
  QTimer timeout;
  timeout.setSingleShot(true);
  if (request.timeout_ms > 0) {
    connect(&timeout, &QTimer::timeout, &box, [&] {
      timed_out = true;
      box.done(0);
    });
    timeout.start(request.timeout_ms);
  }
  box.exec();
  if (timed_out) return mb::kTimedOut;
  QAbstractButton* clicked = box.clickedButton();
  // With no button recorded, the answer is Cancel if offered, otherwise the last button, such as
  // No for Yes/No.
  if (clicked == nullptr)
    return buttons.contains(QMessageBox::Cancel) ? mb::kIdCancel : ResultOf(buttons.last());
  return ResultOf(box.standardButton(clicked));
}

bool QtPresenter::ChooseColor(int initial, int* chosen) {
  const QColor c = QColorDialog::getColor(ColorFromNumber(initial), QApplication::activeWindow());
  // A cancelled dialog returns an invalid colour; *chosen then keeps its old value.
  if (!c.isValid()) return false;
  if (chosen) *chosen = NumberFromColor(c);
  return true;
}

std::string QtPresenter::ChooseFile(const app::FileRequest& request) {
  QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(request.title));
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving may name a file that does not exist yet; opening may not.
  dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  const QStringList filters = NameFiltersFromList(request.filter);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // filter_index counts from 1, so 2 selects filters[1]. Zero, negative or too large values
    // select the first filter.
    const int index = request.filter_index > 0 ? request.filter_index - 1 : 0;
    dialog.selectNameFilter(filters.value(index, filters.first()));
  }
  if (!request.start_folder.empty())
    dialog.setDirectory(QString::fromStdString(request.start_folder));
  if (!request.default_name.empty())
    dialog.selectFile(QString::fromStdString(request.default_name));
  // An empty string is the answer for a cancelled dialog.
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return {};
  return QDir::toNativeSeparators(files.first()).toStdString();
}

void QtPresenter::ShowTransient(const std::string& text, int timeout_ms) {
  // Removes the previous label, timer and filter first, so at most one message is up. Destroying
  // the old label also ends the wait of an earlier timed call.
  ClearTransient();
  QWidget* anchor = main_window_ ? main_window_.data() : QApplication::activeWindow();
  auto* label = new QLabel(Lines(text));
  label->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  // Keyboard focus stays in the window the user is working in.
  label->setAttribute(Qt::WA_ShowWithoutActivating);
  // Closing must destroy the label: nothing else frees it in ClearTransient, and the wait below
  // ends on its destroyed signal.
  label->setAttribute(Qt::WA_DeleteOnClose);
  label->setFrameStyle(QFrame::Box | QFrame::Plain);
  label->setMargin(10);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  label->setAutoFillBackground(true);
  label->setPalette(QApplication::palette("QToolTip"));
  // Comes after the text, frame and margin are set, because the size is computed from them.
  label->resize(TransientWindowSize(*label));
  const QRect area =
      anchor ? anchor->frameGeometry()
             : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                 : QRect(0, 0, 640, 480));
  label->move(area.center() - QPoint(label->width() / 2, label->height() / 2));
  transient_ = label;
  qApp->installEventFilter(this);
  label->show();

  if (timeout_ms <= 0) return;
  // Wait for the time or for a key or click, letting events run meanwhile.
  QEventLoop wait;
  // Tied to the label rather than the timer, so the wait ends however the message is removed. The
  // label no longer exists after exec() returns and must not be used there.
  connect(label, &QObject::destroyed, &wait, &QEventLoop::quit);
  transient_timer_.start(timeout_ms);
  wait.exec();
}

void QtPresenter::ClearTransient() {
  // A timer left running would later clear the next message too early.
  transient_timer_.stop();
  if (qApp) qApp->removeEventFilter(this);
  if (transient_) {
    QLabel* label = transient_;
    // Emptied before close(), so anything that runs during the close already finds no message up.
    transient_ = nullptr;
    label->close();  // deletes itself
  }
}

QWidget* QtPresenter::transientWindow() const { return transient_; }

bool QtPresenter::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
      // The key or click that closes the message still goes on its way. It
      // closes the message that was up when it came, never one that its own
      // command shows (U while the help is up shows the help again).
      if (transient_) {
        QPointer<QLabel> up = transient_;
        // The zero delay lets the event's own command run first. If that command showed another
        // message, `up` no longer matches and nothing is cleared. Qt may pass one press through
        // the filter several times; the extra calls fail the same comparison.
        QTimer::singleShot(0, this, [this, up] {
          if (up && up == transient_) ClearTransient();
        });
      }
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace orv::ui
