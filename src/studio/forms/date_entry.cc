/*
 * Shows the date last worked with and takes a new one. Init loads the stored "Date_Entry" value
 * into both boxes, the event filter turns the ending keys or a double click into Release, and
 * Destroy stores the chosen date and sets app::gndatek_pr. The choice is made in Destroy, not in
 * the key handling, so it does not depend on which key ended the entry. The value store may be
 * null; the form then starts with no previous date and stores nothing.
 */
#include "studio/forms/date_entry.h"

#include <QKeyEvent>
#include <QTimer>

#include "app/globals.h"
#include "locale/lookup.h"
#include "ui/compound_controls.h"
#include "ui/keycodes.h"

namespace orv::ui {
namespace {

mylabel* Caption(QWidget* parent, const char* name, const char* text, QRect at) {
  auto* l = new mylabel(parent);
  l->setObjectName(name);
  l->rlcolon = false;
  l->setText(QString::fromUtf8(text));
  l->setGeometry(at);
  return l;
}

}  // namespace

// An empty date gives empty text, so the box is blank when there is no previous date.
QString DateText(const Date& d) {
  if (d.empty()) return {};
  return QString::fromStdString(locale::TextOfValue(Value::date(d)));
}

frmdateentry::frmdateentry(AppValues* values, QWidget* parent) : myform(parent), values_(values) {
  setObjectName("frmdateentry");
  setWindowTitle(QString::fromUtf8("Ввод даты"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  setModal(true);
  HelpContextID = 20;
  resize(400, 190);

  lblPrevDate1 = Caption(this, "lblPrevDate1", "Вы работали с информацией о клиентах за",
                         QRect(12, 12, 280, 20));
  txtPrevDate = new mytextbox(this);
  txtPrevDate->setObjectName("txtPrevDate");
  txtPrevDate->setGeometry(296, 10, 92, 22);
  txtPrevDate->setFocusPolicy(Qt::ClickFocus);  // not in the tab order
  lblPrevDate2 = Caption(this, "lblPrevDate2", "Если вы хотите продолжить, то нажмите ENTER",
                         QRect(12, 40, 376, 20));
  shpDateenter = new myshape(this);
  shpDateenter->setObjectName("shpDateenter");
  shpDateenter->setGeometry(8, 72, 384, 106);
  lblNewDate1 = Caption(this, "lblNewDate1", "Если вы хотите начать работу  за новую дату, ",
                        QRect(16, 82, 368, 20));
  lblNewDate2 = Caption(this, "lblNewDate2", "то введите новую дату", QRect(16, 110, 180, 20));
  txtNewDate = new mytextbox(this);
  txtNewDate->setObjectName("txtNewDate");
  txtNewDate->setGeometry(200, 108, 92, 22);
}

bool frmdateentry::Init() {
  if (!myform::Init()) return false;
  // The previous date is read-only: the box is lifted at creation like every text box.
  txtPrevDate->setReadOnly(true);
  txtPrevDate->rlnomessage = true;
  const Value stored = values_ ? values_->getappinfo("Date_Entry") : Value();
  // A stored value of any other kind, or none at all, counts as no previous date.
  previous_ = stored.kind() == Value::Kind::Date ? stored.as_date() : Date{};
  txtPrevDate->setText(DateText(previous_));
  // The new date starts as the previous one, so pressing Enter at once carries on with it.
  txtNewDate->setText(DateText(previous_));
  txtNewDate->setFocus();
  return true;
}

// Text that is not a date gives an empty Date, which Destroy replaces with the previous one.
Date frmdateentry::newDate() const { return ParseDateText(txtNewDate->text()).value_or(Date{}); }

bool frmdateentry::eventFilter(QObject* watched, QEvent* e) {
  if (watched == txtNewDate) {
    switch (e->type()) {
      // The selection waits for the next pass of the event loop, because this filter runs before
      // the box handles the focus event itself.
      case QEvent::FocusIn:
        // The whole date is selected on entry.
        QTimer::singleShot(0, txtNewDate, [box = txtNewDate] { box->selectAll(); });
        break;
      case QEvent::KeyPress: {
        // The ending keys are consumed after Release, so Tab and Shift+Tab do not also move the
        // focus.
        const KeyStroke k = KeyStrokeFrom(*static_cast<QKeyEvent*>(e));
        // Enter, and leaving the box, end the entry.
        if (k.code == key::kEnter || k.code == key::kTab || k.code == key::kShiftTab) {
          Release();
          return true;
        }
        break;
      }
      case QEvent::MouseButtonDblClick:
        Release();
        return true;
      default:
        break;
    }
  }
  return myform::eventFilter(watched, e);
}

void frmdateentry::Destroy() {
  // The flag lets the date be stored once even if Destroy runs again. With a previous date of 5
  // March and unreadable input, 5 March is stored again; if both are empty, an empty date is
  // stored. The global is set even without a value store.
  if (!stored_) {
    stored_ = true;
    Date chosen = newDate();
    if (chosen.empty()) chosen = previous_;
    if (values_) values_->setappinfo("Date_Entry", Value::date(chosen));
    app::gndatek_pr = chosen;
  }
  myform::Destroy();
}

}  // namespace orv::ui
