/*
 * Builds the about box and fills it with the application's details. The constructor lays out the
 * logo and four labels with placeholder captions and leaves Close as the button in use. Init runs
 * the base form's Init and, if that succeeds, replaces the placeholder of each argument given as
 * text. SetLogo loads the picture, called from Init and from the event filter, which changes the
 * logo on a double click.
 */
#include "studio/forms/about_box.h"

#include <QEvent>
#include <QFileInfo>
#include <QPixmap>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "locale/lookup.h"
#include "locale/toolkit.h"

namespace orv::ui {
namespace {

QString TrimmedText(const Value& v) { return QString::fromStdString(v.as_text()).trimmed(); }

}  // namespace

frmaboutbox::frmaboutbox(QWidget* parent) : myformsecondary(parent) {
  setObjectName("frmaboutbox");
  setWindowTitle(QString());
  setModal(false);
  rlmodal = true;
  rlfakemodal = true;
  resize(400, 230);

  imgAbout = new myimage(this);
  imgAbout->setObjectName("imgAbout");
  imgAbout->setScaledContents(true);
  imgAbout->setGeometry(12, 12, 72, 72);

  // The labels share the left edge 96, which clears the logo: it ends at 12 + 72 = 84, leaving a
  // gap of 12.
  auto make_label = [this](const char* name, const char* caption, bool wrap, int y, int h) {
    auto* l = new mylabel(this);
    l->setObjectName(name);
    l->rlcolon = false;
    l->setText(caption);
    l->setWordWrap(wrap);
    l->setProperty("comment", locale::kSkipLocalizationMarker);
    l->setGeometry(96, y, 292, h);
    return l;
  };
  lblAppName = make_label("lblAppName", "Application Name", false, 14, 20);
  lblAppVersion = make_label("lblAppVersion", "Version #", false, 40, 18);
  lblAppCopyright = make_label("lblAppCopyright", "CopyRight info", false, 62, 18);
  lblTradeMark = make_label("lblTradeMark", "Trademarks", true, 88, 70);
  QFont bold = lblAppName->font();
  bold.setBold(true);
  lblAppName->setFont(bold);

  // One button: Close, the default button, not the cancel button.
  cmdHelp->hide();
  cmdHelp->setEnabled(false);
  cmdOK->hide();
  cmdOK->setEnabled(false);
  cmdOK->setDefault(false);
  cmdCancel->setText("Close");
  cmdCancel->setDefault(true);
}

bool frmaboutbox::Init(const Value& app_name, const Value& version, const Value& rights,
                       const Value& trademark, const Value& logo) {
  // Painting stays off until the end of the method, so the placeholders do not flash up. Any early
  // return added in between has to switch it on again.
  setUpdatesEnabled(false);
  // The Close button keeps its designed font through the controls' creation.
  const QFont close_font = cmdCancel->font();
  const bool ok = myformsecondary::Init();
  cmdCancel->setFont(close_font);
  // No size grip: the box keeps its designed size.
  setFixedSize(size());
  imgResize->hide();
  if (ok) {
    if (app::goapp) {
      QFont f = font();
      f.setFamily(QString::fromStdString(app::goapp->rcsystemfontname));
      setFont(f);
    }
    if (app_name.is_text()) {
      const QString name = TrimmedText(app_name);
      // Pattern and name are passed separately, so the text to look up is the same whatever the
      // application is called.
      setWindowTitle(QString::fromStdString(
          locale::I2(Value::text("About %##%"), Value::text(name.toStdString()))));
      lblAppName->setText(name);
    }
    if (version.is_text()) lblAppVersion->setText(TrimmedText(version));
    if (rights.is_text()) lblAppCopyright->setText(TrimmedText(rights));
    if (trademark.is_text()) lblTradeMark->setText(QString::fromStdString(trademark.as_text()));
    if (logo.is_text()) SetLogo(QString::fromStdString(logo.as_text()));
  }
  setUpdatesEnabled(true);
  return ok;
}

// logo_ keeps the name as given, not the path it resolves to, and logoPicture() returns that name.
// A picture that cannot be loaded leaves the logo blank.
void frmaboutbox::SetLogo(const QString& picture) {
  logo_ = picture;
  QString path = picture;
  if (QFileInfo(path).isRelative() && !app::gcpathgraphics.empty()) {
    // Folder and name are joined as they stand, so gcpathgraphics must end in a separator. If the
    // file is not there, the relative name is used unchanged.
    const QString in_graphics = QString::fromStdString(app::gcpathgraphics) + picture;
    if (QFileInfo::exists(in_graphics)) path = in_graphics;
  }
  imgAbout->setPixmap(QPixmap(path));
}

bool frmaboutbox::eventFilter(QObject* watched, QEvent* e) {
  // Returning true consumes the double click, so neither the image nor the base form's filter
  // handles it.
  if (watched == imgAbout && e->type() == QEvent::MouseButtonDblClick) {
    SetLogo("Pomo1.bmp");
    return true;
  }
  return myformsecondary::eventFilter(watched, e);
}

}  // namespace orv::ui
