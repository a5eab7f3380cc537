#include "studio/forms/show_dialogs.h"

#include <memory>

#include "app/settings.h"
#include "locale/lookup.h"
#include "player/frmshow.h"
#include "playback/sequencer.h"
#include "ui/controls.h"
#include "playback/show_settings.h"

namespace orv::player {
namespace {

QString Text(const char* caption) { return QString::fromStdString(locale::I(caption)); }

}  // namespace

// --- frmSetShow ------------------------------------------------------------------

frmSetShow::frmSetShow(StartFlags* flags, QWidget* parent) : frmSetShow(flags, parent, true) {}

frmSetShow::frmSetShow(StartFlags* flags, QWidget* parent, bool with_colors)
    : ui::myformsecondary(parent), cmdOk(cmdOK), flags_(flags) {
  // Owned by its creator (msetstartshow, a test); closing only closes.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setObjectName(with_colors ? "frmSetShow" : "frmsetshow2");
  setWindowTitle(Text("Play Slideshow"));
  setModal(true);
  setWindowFlag(Qt::WindowMaximizeButtonHint, false);
  setWindowFlag(Qt::WindowMinimizeButtonHint, false);
  HelpContextID = 530;
  if (with_colors) {
    // Its width is fixed and its height can only grow; the controls keep
    // their own layout, so the resizer stays off.
    rl7 = true;
    rlminh = rlminw = rlmaxw = true;
  }
  chkLoopOn = new QCheckBox(Text("Loop"), this);
  chkLoopOn->setGeometry(12, 12, 160, 22);
  chkAutorepeat = new QCheckBox(Text("Self-running"), this);
  chkAutorepeat->setGeometry(12, 38, 160, 22);
  chkFullScreen = new QCheckBox(Text("Full-screen"), this);
  chkFullScreen->setGeometry(12, 64, 160, 22);
  chkEffectOn = new QCheckBox(Text("Effects"), this);
  chkEffectOn->setGeometry(12, 90, 160, 22);
  int height = 120;
  if (with_colors) {
    con = new concolors(this);
    con->move(180, 10);
    height = 124;
  }
  cmdOK->setText(Text("Start"));
  cmdCancel->setText(Text("Cancel"));
  // Room for the three buttons of the row under the divider.
  const int width = with_colors ? 380 : 290;
  resize(width, height + 2 * ui::kDialogMargin + ui::kButtonHeight + 2 + ui::kDialogMargin);

  // The secondary dialog's creation comes first in the dialog with colours,
  // last in the plain one.
  if (with_colors) Init();
  // The options, read with their defaults written back when missing.
  flags_->glloopon = app::GetShowLProperty(playback::kKeyLoop, true);
  flags_->glautorepeat = app::GetShowLProperty(playback::kKeyAutorepeat, true);
  flags_->glfullscreen = app::GetShowLProperty(playback::kKeyFullScreen, false);
  flags_->gleffecton = app::GetShowLProperty(playback::kKeyEffect, true);
  flags_->glstart = false;
  chkLoopOn->setChecked(flags_->glloopon);
  chkAutorepeat->setChecked(flags_->glautorepeat);
  chkFullScreen->setChecked(flags_->glfullscreen);
  chkEffectOn->setChecked(flags_->gleffecton);
  const QSize designed = size();
  setMinimumSize(size());
  if (with_colors) {
    // Unlike the panel, a missing "ForeColor" reads as black here.
    const playback::StoredColors colors = playback::ReadStoredColors(/*yellow_when_black=*/false);
    con->rnbackcolor_assign(colors.back);
    con->rnforecolor_assign(colors.fore);
    con->SetUseForAll(app::GetShowLProperty(playback::kKeyUseForAll, false));
  } else {
    setMaximumHeight(designed.height());
    Init();
  }
}

void frmSetShow::StartClicked() {
  if (playback::SettingsFileExists()) {
    playback::WriteShowSetting(playback::kKeyLoop, playback::YesNo(chkLoopOn->isChecked()));
    playback::WriteShowSetting(playback::kKeyAutorepeat,
                               playback::YesNo(chkAutorepeat->isChecked()));
    playback::WriteShowSetting(playback::kKeyFullScreen,
                               playback::YesNo(chkFullScreen->isChecked()));
    playback::WriteShowSetting(playback::kKeyEffect, playback::YesNo(chkEffectOn->isChecked()));
    if (con != nullptr) {
      playback::WriteShowSetting(playback::kKeyBackColor, std::to_string(con->rnbackcolor()));
      playback::WriteShowSetting(playback::kKeyForeColor, std::to_string(con->rnforecolor()));
      playback::WriteShowSetting(playback::kKeyUseForAll, playback::YesNo(con->UseForAll()));
    }
  }
  flags_->glloopon = chkLoopOn->isChecked();
  flags_->glautorepeat = chkAutorepeat->isChecked();
  flags_->glfullscreen = chkFullScreen->isChecked();
  flags_->gleffecton = chkEffectOn->isChecked();
  flags_->glstart = true;
  setResult(QDialog::Accepted);
  Release();
}

frmsetshow2::frmsetshow2(StartFlags* flags, QWidget* parent) : frmSetShow(flags, parent, false) {}

// --- msetstartshow ---------------------------------------------------------------

void msetstartshow(frmShow& window, StartFlags* flags) {
  *flags = StartFlags{};
  flags->glloopon = true;
  flags->glautorepeat = true;
  flags->glfullscreen = false;
  flags->gleffecton = false;
  flags->glstart = false;
  const auto goStart = std::make_unique<frmSetShow>(flags, &window);
  goStart->exec();
  if (!flags->glstart) return;
  // Full screen and the colours stay as they are: the dialog only stored them.
  playback::Sequencer& seq = window.seq();
  seq.SetOption(&playback::PlaybackOptions::rlautorepeat, flags->glautorepeat);
  seq.SetOption(&playback::PlaybackOptions::rleffecton, flags->gleffecton);
  seq.SetOption(&playback::PlaybackOptions::rlloopon, flags->glloopon);
  window.mstart();
}

}  // namespace orv::player
