// `frmaboutbox`: the about box. A modeless, always-on-top dialog with a logo,
// the application's name, version, rights notice and trademarks, and one
// Close button that Enter presses.
#pragma once

#include "platform/table/value.h"
#include "ui/controls.h"
#include "ui/myformsecondary.h"

namespace orv::ui {

class frmaboutbox : public myformsecondary {
  Q_OBJECT
 public:
  explicit frmaboutbox(QWidget* parent = nullptr);

  // Every argument is optional; each one given as text fills its place
  // (the logo is the file name of a picture).
  bool Init(const Value& app_name = {}, const Value& version = {}, const Value& rights = {},
            const Value& trademark = {}, const Value& logo = {});
  bool Init() override { return Init(Value()); }

  myimage* imgAbout;
  mylabel* lblAppName;
  mylabel* lblAppVersion;
  mylabel* lblAppCopyright;
  mylabel* lblTradeMark;

  // The picture the logo shows (a file name; empty for none).
  QString logoPicture() const { return logo_; }
  void SetLogo(const QString& picture);

 protected:
  // The form sees every event of the application first (key preview).
  bool eventFilter(QObject* watched, QEvent* e) override;
  // Escape does not close the box: Close is not its cancel button.
  void reject() override {}

 private:
  QString logo_;
};

}  // namespace orv::ui
