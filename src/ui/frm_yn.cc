/*
 * Shows a message with the buttons and icon encoded in the type number and waits for one answer.
 * The constructor creates the controls, Init places them, and Run shows the dialog and spins a
 * local event loop. A click or the time-out goes through Answer, which records the code and
 * releases the dialog; its destruction ends the loop, and Run returns the code.
 */
#include "ui/frm_yn.h"

#include <QEventLoop>
#include <QStyle>

#include "app/presenter.h"
#include "locale/lookup.h"

namespace orv::ui {
namespace {

namespace mb = app::mb;

struct ButtonDef {
  const char* caption;
  int code;
};

std::vector<ButtonDef> ButtonsOf(int type) {
  // The low four bits select the buttons. An unknown value gives OK alone, so the list is never
  // empty, which the default button and the end of Run() rely on.
  switch (type & 0x0F) {
    case mb::kOkCancel:
      return {{"OK", mb::kIdOk}, {"Cancel", mb::kIdCancel}};
    case mb::kAbortRetryIgnore:
      return {{"\\<Abort", mb::kIdAbort}, {"\\<Retry", mb::kIdRetry}, {"\\<Ignore", mb::kIdIgnore}};
    case mb::kYesNoCancel:
      return {{"\\<Yes", mb::kIdYes}, {"\\<No", mb::kIdNo}, {"Cancel", mb::kIdCancel}};
    case mb::kYesNo:
      return {{"\\<Yes", mb::kIdYes}, {"\\<No", mb::kIdNo}};
    case mb::kRetryCancel:
      return {{"\\<Retry", mb::kIdRetry}, {"Cancel", mb::kIdCancel}};
    default:
      return {{"OK", mb::kIdOk}};
  }
}

QStyle::StandardPixmap IconOf(int type) {
  switch (type & 0xF0) {
    case mb::kIconStop:
      return QStyle::SP_MessageBoxCritical;
    case mb::kIconQuestion:
      return QStyle::SP_MessageBoxQuestion;
    case mb::kIconExclamation:
      return QStyle::SP_MessageBoxWarning;
    case mb::kIconInformation:
      return QStyle::SP_MessageBoxInformation;
    default:
      // SP_CustomBase stands for "no icon"; Init() tests for it and then reserves no room at the
      // left.
      return QStyle::SP_CustomBase;
  }
}

QString Caption(const char* text) {
  QString s = QString::fromStdString(locale::I(text));
  // The text is looked up with its "\<" mark still in it; only the result gets Qt's "&" for the
  // access key.
  s.replace(QStringLiteral("\\<"), QStringLiteral("&"));
  return s;
}

}  // namespace

frmYN::frmYN(const MessageBoxArgs& args, QWidget* parent) : myformsecondary(parent), args_(args) {
  setObjectName("frmYN");
  rcsection.clear();  // a message keeps no geometry
  setWindowTitle(QString::fromStdString(args.title));
  cmdOK->hide();
  cmdCancel->hide();
  cmdHelp->hide();

  imgIcon = new QLabel(this);
  imgIcon->setObjectName("imgIcon");
  lblMessage = new QLabel(QString::fromStdString(args.message).replace('\r', '\n'), this);
  lblMessage->setObjectName("lblMessage");
  lblMessage->setWordWrap(true);
  lblExtra = new QLabel(QString::fromStdString(args.extra).replace('\r', '\n'), this);
  lblExtra->setObjectName("lblExtra");
  lblExtra->setWordWrap(true);
  lblExtra->setVisible(!args.extra.empty());

  for (const ButtonDef& b : ButtonsOf(args.type)) {
    auto* button = new QPushButton(Caption(b.caption), this);
    button->setAutoDefault(true);
    // Copied because `b` refers into a list that is gone once the loop ends, long before a click.
    const int code = b.code;
    connect(button, &QPushButton::clicked, this, [this, code] { Answer(code); });
    answer_buttons.push_back(button);
  }
  // Bits 8 to 11 hold the default button counted from zero: 0x100 selects the second. An index
  // past the last button falls back to the first.
  const size_t default_index = static_cast<size_t>((args.type & 0xF00) >> 8);
  answer_buttons[default_index < answer_buttons.size() ? default_index : 0]->setDefault(true);

  timeout_.setSingleShot(true);
  connect(&timeout_, &QTimer::timeout, this, [this] { Answer(mb::kTimedOut); });
}

bool frmYN::Init() {
  // Layout: the icon at the left, the texts beside it, the buttons centred below.
  const int icon = IconOf(args_.type) == QStyle::SP_CustomBase ? 0 : 32;
  if (icon) imgIcon->setPixmap(style()->standardIcon(IconOf(args_.type)).pixmap(icon, icon));
  const int text_left = kDialogMargin + (icon ? icon + 12 : 0);
  const int text_width = 320;
  lblMessage->setGeometry(text_left, kDialogMargin, text_width,
                          lblMessage->heightForWidth(text_width));
  int bottom = lblMessage->geometry().bottom();
  // isVisibleTo, because the dialog is not on screen yet and isVisible would be false for every
  // label.
  if (lblExtra->isVisibleTo(this)) {
    lblExtra->setGeometry(text_left, bottom + 8, text_width, lblExtra->heightForWidth(text_width));
    bottom = lblExtra->geometry().bottom();
  }
  imgIcon->setGeometry(kDialogMargin, kDialogMargin, icon, icon);
  bottom = std::max(bottom, kDialogMargin + icon);
  const int width = text_left + text_width + kDialogMargin;
  // Each button brings a gap, and the one after the last is taken off again, so the row is centred
  // exactly.
  const int row =
      static_cast<int>(answer_buttons.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
  int x = (width - row) / 2;
  const int y = bottom + 16;
  for (QPushButton* b : answer_buttons) {
    b->setGeometry(x, y, kButtonWidth, kButtonHeight);
    x += kButtonWidth + kButtonGap;
  }
  resize(width, y + kButtonHeight + kDialogMargin);
  FORMDIVIDER1->hide();
  setModal(true);
  if (!myformsecondary::Init()) return false;
  setFixedSize(size());
  return true;
}

void frmYN::Answer(int code) {
  // The first answer wins; 0 means none was given yet, so a late time-out cannot replace a click.
  if (rnresult != 0) return;
  rnresult = code;
  if (sink_) *sink_ = code;
  timeout_.stop();
  Release();
}

int frmYN::Run() {
  if (!initialized()) Init();
  int answer = 0;
  // The answer goes into a local variable because the dialog, and rnresult with it, no longer
  // exists when the loop ends.
  sink_ = &answer;
  if (args_.timeout_ms > 0) timeout_.start(args_.timeout_ms);
  QEventLoop wait;
  connect(this, &QObject::destroyed, &wait, &QEventLoop::quit);
  // Fetched now, since args_ must not be read after the loop.
  const std::vector<ButtonDef> buttons = ButtonsOf(args_.type);
  show();
  raise();
  activateWindow();
  for (QPushButton* b : answer_buttons) {
    if (b->isDefault()) b->setFocus();
  }
  wait.exec();  // until the dialog is released
  if (answer != 0) return answer;
  // Closed without a button (the close box): Cancel where there is one.
  for (const ButtonDef& b : buttons) {
    if (b.code == mb::kIdCancel) return mb::kIdCancel;
  }
  return buttons.back().code;
}

}  // namespace orv::ui
