/*
 * Builds controls out of smaller ones: a constructor creates the children at fixed positions with
 * designed captions, and ControlInit, where there is one, finishes them from properties set in
 * between. Options such as lampm therefore have to be set before ControlInit runs. Choices are
 * counted from 1 while the lists behind them count from 0. The rotating choice is driven by
 * events: its filter turns arrow keys into spinner steps, and the spinner's value picks the text
 * shown. The date range reads its boxes afresh on each call and keeps no parsed dates.
 */
#include "ui/compound_controls.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTimer>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "ui/keycodes.h"
#include "ui/message_box.h"

namespace orv::ui {

myoptiongroup::myoptiongroup(QWidget* parent) : mycontainer(parent) {
  setProperty("baseclass", "Optiongroup");
  auto* group = new QButtonGroup(this);
  for (int i = 0; i < 2; ++i) {
    auto* b = new QRadioButton(QStringLiteral("Option%1").arg(i + 1), this);
    b->setObjectName(QStringLiteral("Option%1").arg(i + 1));
    b->setGeometry(5, 5 + 22 * i, 90, 20);
    // The id counts from 1, the same numbering value() returns.
    group->addButton(b, i + 1);
    buttons.push_back(b);
  }
  buttons[0]->setChecked(true);
}

// Qt marks a directly disabled child as disabled in its own right, so enabling only the container
// later would leave the buttons grey. Switch the group back on through this method too.
void myoptiongroup::enabled_assign(bool value) {
  setEnabled(value);
  for (QRadioButton* b : buttons) b->setEnabled(value);
}

int myoptiongroup::value() const {
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (buttons[i]->isChecked()) return static_cast<int>(i) + 1;
  }
  return 0;
}

void myoptiongroup::ControlInit() {
  for (QRadioButton* b : buttons) {
    ApplyApplicationFont(b);
    // Without a fill of its own the button lets the container's colour show through.
    b->setAutoFillBackground(false);
  }
}

mycommandgroup::mycommandgroup(QWidget* parent) : mycontainer(parent) {
  setProperty("baseclass", "Commandgroup");
  for (int i = 0; i < 2; ++i) {
    auto* b = new QPushButton(QStringLiteral("Command%1").arg(i + 1), this);
    b->setObjectName(QStringLiteral("Command%1").arg(i + 1));
    b->setGeometry(5, 5 + 30 * i, 90, 26);
    buttons.push_back(b);
  }
  buttons[0]->setDefault(true);
}

mypageframe::mypageframe(QWidget* parent) : QTabWidget(parent) {
  for (int i = 0; i < 2; ++i) {
    auto* page = new mycontainer(this);
    page->setObjectName(QStringLiteral("Page%1").arg(i + 1));
    // Replaces the "Container" that the mycontainer constructor has just stored, so it has to come
    // after construction.
    page->setProperty("baseclass", "Page");
    addTab(page, QStringLiteral("Page%1").arg(i + 1));
  }
}

void mypageframe::ControlInit() {
  for (int i = 0; i < count(); ++i) ApplyApplicationFont(widget(i));
  ApplyApplicationFont(this);
}

// ---- Time of day ----

cnttimefield::cnttimefield(QWidget* parent) : mycontainer(parent) {
  setFrameShape(QFrame::NoFrame);
  spnHour = new myspinner(this);
  spnHour->setObjectName("spnHour");
  spnHour->setRange(0, 23);
  // The keyboard bounds are what CheckRange tests, apart from the range QSpinBox enforces. Change
  // both together, or a value one accepts is reset by the other.
  spnHour->keyboardlowvalue = 0;
  spnHour->keyboardhighvalue = 23;
  spnHour->setGeometry(0, 0, 44, 22);
  lblHour = new mylabel(this);
  lblHour->rlcolon = false;
  lblHour->setText(QString::fromUtf8("ч."));
  lblHour->setGeometry(46, 0, 20, 22);
  spnMinutes = new myspinner(this);
  spnMinutes->setObjectName("spnMinutes");
  spnMinutes->setRange(0, 59);
  spnMinutes->keyboardlowvalue = 0;
  spnMinutes->keyboardhighvalue = 59;
  spnMinutes->setGeometry(68, 0, 44, 22);
  lblMin = new mylabel(this);
  lblMin->rlcolon = false;
  lblMin->setText(QString::fromUtf8("мин."));
  lblMin->setGeometry(114, 0, 34, 22);
  spnAMPM = new myspinner(this);
  spnAMPM->setObjectName("spnAMPM");
  spnAMPM->setRange(0, 1);
  spnAMPM->keyboardlowvalue = 0;
  spnAMPM->keyboardhighvalue = 1;
  spnAMPM->setGeometry(150, 0, 20, 22);
  // Hidden until ControlInit finds lampm set. gettimeformat() returns an empty string for as long
  // as the AM/PM text is hidden.
  spnAMPM->hide();
  txtAMPM = new mytextbox(this);
  txtAMPM->setObjectName("txtAMPM");
  txtAMPM->setText("AM");
  txtAMPM->setMaxLength(2);
  txtAMPM->setGeometry(172, 0, 30, 22);
  txtAMPM->hide();
  connect(spnAMPM, &QSpinBox::valueChanged, this, [this](int v) {
    txtAMPM->setText(v == 0 ? QStringLiteral("AM") : QStringLiteral("PM"));
  });
}

// In 12-hour mode the hour runs from 0 to 11, so half past noon is 0 and 30 with "PM". Narrowing
// the range also pulls an hour already set above 11 down to 11.
void cnttimefield::ControlInit() {
  if (lampm) {
    spnHour->setRange(0, 11);
    spnHour->keyboardlowvalue = 0;
    spnHour->keyboardhighvalue = 11;
    txtAMPM->show();
    spnAMPM->show();
  }
  // The AM/PM text is shown, never typed (its own creation has run already).
  txtAMPM->setReadOnly(true);
}

// Flips the half of the day when the caller reports a wrap: going on from 11 "AM" to 0 gives "PM".
// In 24-hour mode a wrap changes nothing here.
void cnttimefield::spnHour_InteractiveChange(bool wrapped) {
  if (wrapped && lampm)
    txtAMPM->setText(txtAMPM->text() == "AM" ? QStringLiteral("PM") : QStringLiteral("AM"));
}

// ---- Rotating choice ----

cnttimeentry::cnttimeentry(QWidget* parent) : mycontainer(parent) {
  setFrameShape(QFrame::NoFrame);
  spnRotated = new myspinner(this);
  spnRotated->setObjectName("spnRotated");
  // A one-value range holds the place until ControlInit knows the length of the list.
  spnRotated->setRange(1, 1);
  spnRotated->keyboardlowvalue = 1;
  spnRotated->setValue(1);
  spnRotated->setGeometry(0, 0, 20, 22);
  txtPortion = new mytextbox(this);
  txtPortion->setObjectName("txtPortion");
  txtPortion->setGeometry(22, 0, 100, 22);
  txtPortion->installEventFilter(this);
  connect(spnRotated, &QSpinBox::valueChanged, this, [this] { ShowChoice(); });
}

// filllist() is virtual and so is called here, not in the constructor, where a derived version
// would not run yet. With an empty list the control deletes itself once the event loop runs, so
// owners must check created() before keeping a pointer to it.
void cnttimeentry::ControlInit() {
  filllist();
  if (iaclist.isEmpty()) {
    // Nothing to choose from: the control is not created.
    created_ = false;
    hide();
    deleteLater();
    return;
  }
  created_ = true;
  spnRotated->setRange(1, static_cast<int>(iaclist.size()));
  spnRotated->keyboardhighvalue = static_cast<int>(iaclist.size());
  spnRotated->setValue(spnRotated->minimum());
  // Called directly because the spinner usually stands at 1 already, and setting an unchanged
  // value emits no signal.
  ShowChoice();
  // An Up-arrow press in the keyboard buffer: the window's focused control
  // reads it once the window is active.
  up_pending_ = true;
  window()->installEventFilter(this);
  // An active window gets no further activation event, so the press is scheduled here. The zero
  // timer lets the running creation code finish first.
  if (window()->isActiveWindow()) QTimer::singleShot(0, this, &cnttimeentry::DeliverPendingUp);
}

// Clearing the flag first makes the press go out once, even if both ControlInit and a window
// activation have queued this call. If txtPortion has the focus, the press moves the choice from
// entry 1 to entry 2, or back to 1 when there is only one. Qt owns and deletes the posted events.
void cnttimeentry::DeliverPendingUp() {
  if (!up_pending_) return;
  up_pending_ = false;
  window()->removeEventFilter(this);
  QWidget* target = window()->focusWidget() ? window()->focusWidget() : window();
  QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier));
  QCoreApplication::postEvent(target,
                              new QKeyEvent(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier));
}

// Spinner value 1 shows iaclist[0]. A value outside the list leaves the old text standing.
void cnttimeentry::ShowChoice() {
  const int i = spnRotated->value() - 1;
  if (i >= 0 && i < iaclist.size()) txtPortion->setText(iaclist[i].trimmed());
}

bool cnttimeentry::eventFilter(QObject* watched, QEvent* e) {
  // The activation is only noted, not consumed: it still reaches the window through the base call
  // below.
  if (watched == window() && e->type() == QEvent::WindowActivate && up_pending_) {
    QTimer::singleShot(0, this, &cnttimeentry::DeliverPendingUp);
  }
  if (watched == txtPortion && e->type() == QEvent::KeyPress) {
    const KeyStroke k = KeyStrokeFrom(*static_cast<QKeyEvent*>(e));
    const int n = static_cast<int>(iaclist.size());
    if (n > 0) {
      // Up goes forward and Down goes back, both wrapping round: with three entries Up at 3 gives
      // 1, and Down at 1 gives 3. Other keys leave v alone, and ShowChoice then simply writes the
      // same entry again.
      int v = spnRotated->value();
      if (k.code == key::kUpArrow)
        v = v >= n ? 1 : v + 1;
      else if (k.code == key::kDownArrow)
        v = v <= 1 ? n : v - 1;
      spnRotated->setValue(v);
      ShowChoice();
    }
    return true;  // every key is used up
  }
  return mycontainer::eventFilter(watched, e);
}

// ---- Date range ----

std::optional<Date> ParseDateText(const QString& text) {
  // "3/5/2024" gives month 3 and day 5. An untouched masked box reads "//", because Qt drops the
  // blanks from text(), and so fails the match.
  static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})\\s*$"));
  const QRegularExpressionMatch m = re.match(text);
  if (!m.hasMatch()) return std::nullopt;
  Date d;
  // The narrow casts cannot overflow: the pattern admits at most 99 for month and day and 9999 for
  // the year.
  d.month = static_cast<int8_t>(m.captured(1).toInt());
  d.day = static_cast<int8_t>(m.captured(2).toInt());
  d.year = static_cast<int16_t>(m.captured(3).toInt());
  if (!d.valid()) return std::nullopt;
  return d;
}

cntdaterange::cntdaterange(QWidget* parent) : mycontainer(parent) {
  setFrameShape(QFrame::NoFrame);
  lblFrom = new mylabel(this);
  lblFrom->setText(QString::fromUtf8("С"));
  lblFrom->setGeometry(0, 0, 24, 22);
  txtDateFrom = new mytextbox(this);
  txtDateFrom->setObjectName("txtDateFrom");
  txtDateFrom->setInputMask("99/99/9999;_");
  txtDateFrom->setGeometry(26, 0, 90, 22);
  lblTo = new mylabel(this);
  lblTo->setText(QString::fromUtf8("По"));
  lblTo->setGeometry(120, 0, 24, 22);
  txtDateTo = new mytextbox(this);
  txtDateTo->setObjectName("txtDateTo");
  txtDateTo->setInputMask("99/99/9999;_");
  txtDateTo->setGeometry(146, 0, 90, 22);
}

void cntdaterange::ControlInit() {
  // Written with setText, not caption_assign, so no colon is added.
  lblFrom->setText(QString::fromUtf8("   С"));
  lblTo->setText(QString::fromUtf8("  По"));
}

// Empty, half-typed and impossible dates all come back as the empty Date; a caller that must tell
// them apart needs the text itself.
Date cntdaterange::getdatefrom() const {
  return ParseDateText(txtDateFrom->text()).value_or(Date{});
}
Date cntdaterange::getdateto() const { return ParseDateText(txtDateTo->text()).value_or(Date{}); }

// Without a readable From there is nothing to compare and the range passes; equal dates pass too.
// An empty To is not exempted, so its result rests on how Date orders the empty value.
bool cntdaterange::validatedate() {
  const Date from = getdatefrom(), to = getdateto();
  if (!from.empty() && to < from) {
    MessageBox2(std::string("Дата «По» не может быть раньше даты «С»."), 48, DefaultMessageTitle());
    txtDateTo->setFocus();
    return false;
  }
  return true;
}

// ---- Tree connectors ----

treelinegen1::treelinegen1(QWidget* parent) : mycontainer(parent) {
  setFrameShape(QFrame::NoFrame);
  resize(20, 20);
  // The upright stands at x 6 over the full height of 20. Hline1 leaves it at mid-height and
  // reaches the right edge (6 + 14 = 20), and Hline2 joins it to the left edge at the top.
  Vline1 = new vline(this);
  Vline1->setObjectName("Vline1");
  Vline1->setGeometry(6, 0, 1, 20);
  Hline1 = new hline(this);
  Hline1->setObjectName("Hline1");
  Hline1->setGeometry(6, 10, 14, 1);
  Hline2 = new hline(this);
  Hline2->setObjectName("Hline2");
  Hline2->setGeometry(0, 0, 6, 1);
  // The casts give the braced list a single element type, which the loop needs to deduce it.
  for (QFrame* line :
       {static_cast<QFrame*>(Vline1), static_cast<QFrame*>(Hline1), static_cast<QFrame*>(Hline2)}) {
    line->setLineWidth(1);
  }
}

inp_field::inp_field(QWidget* parent) : mycontainer(parent) {
  setFrameShape(QFrame::NoFrame);
  resize(260, 24);
  lblInput = new mylabel(this);
  lblInput->setObjectName("lblInput");
  lblInput->setGeometry(0, 2, 100, 20);
  txtInput = new mytextbox(this);
  txtInput->setObjectName("txtInput");
  // Fills the rest of the row: 104 + 156 = 260, leaving a gap of 4 after the label.
  txtInput->setGeometry(104, 0, 156, 24);
  txtInput->setReadOnly(false);
}

myenchancedinputfield::myenchancedinputfield(QWidget* parent) : mycontainer(parent) {
  setFrameShape(QFrame::NoFrame);
  resize(260, 90);
  Myenchancededitbox1 = new myenchancededitbox(this);
  Myenchancededitbox1->setObjectName("Myenchancededitbox1");
  // Starts 2 below the label and ends at the bottom edge: 22 + 68 = 90.
  Myenchancededitbox1->setGeometry(0, 22, 260, 68);
  Mylabel1 = new mylabel(this);
  Mylabel1->setObjectName("Mylabel1");
  Mylabel1->setText("Label for input somrth");
  Mylabel1->setGeometry(0, 0, 260, 20);
}

}  // namespace orv::ui
