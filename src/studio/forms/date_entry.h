// `frmdateentry`: the working-date entry. Shows the date worked with last and
// takes a new one; Enter in the new date (or leaving it, or a double-click on
// it) ends the entry. The chosen date is stored as "Date_Entry" and put into
// the global gndatek_pr; an empty new date keeps the previous one.
#pragma once

#include "platform/table/value.h"
#include "studio/forms/app_values.h"
#include "ui/controls.h"
#include "ui/myform.h"
#include "ui/textboxes.h"

namespace orv::ui {

// A date as the date boxes show it (MM/DD/YYYY); empty for the empty date.
QString DateText(const Date& d);

class frmdateentry : public myform {
  Q_OBJECT
 public:
  // `values`: where "Date_Entry" is read and stored (none: start empty, store nothing).
  explicit frmdateentry(AppValues* values = nullptr, QWidget* parent = nullptr);

  bool Init() override;

  mytextbox* txtPrevDate;
  mylabel* lblPrevDate1;
  mylabel* lblPrevDate2;
  myshape* shpDateenter;
  mylabel* lblNewDate1;
  mytextbox* txtNewDate;
  mylabel* lblNewDate2;

  Date previousDate() const { return previous_; }
  // The new date as typed; empty when empty or not a date.
  Date newDate() const;

  void Destroy() override;

 protected:
  // The form sees every event of the application first (key preview).
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  AppValues* values_;
  Date previous_;
  bool stored_ = false;
};

}  // namespace orv::ui
