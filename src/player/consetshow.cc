#include "player/consetshow.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QShortcut>
#include <QStyle>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "app/presenter.h"
#include "app/recent_sets.h"
#include "app/settings.h"
#include "player/frmshow.h"
#include "playback/show_settings.h"
#include "app/log.h"
#include "show/markup.h"
#include "player/video_export_panel.h"
#include "show/property_string.h"
#include "locale/lookup.h"
#include "platform/os/os.h"
#include "ui/file_name_incrementer.h"
#include "ui/file_picker.h"
#include "ui/pause.h"

namespace orv::player {
namespace {

// The description without its markup. The box lays out what a box can show,
// never megabytes: the panel must answer keys at once whatever a set holds.
QString DescriptionForBox(const std::string& descript) {
  bool cut = false;
  // The markup goes first, so that it does not use up the limit; the log line below gives the size
  // with markup.
  const std::string shown =
      show::BoundForLayout(show::ClearText(descript), show::kMaxLaidOutBytes, &cut);
  if (cut)
    app::SLog(app::gclogfile, app::kLogInfo,
              "show description of " + std::to_string(descript.size()) + " bytes cut to " +
                  std::to_string(show::kMaxLaidOutBytes) + " for the panel");
  return QString::fromStdString(shown);
}

}  // namespace

namespace {

std::string Blank(const std::string& s) {
  return s.find_first_not_of(' ') == std::string::npos ? std::string() : s;
}

// Captions pass through the string lookup.
QString Text(const char* caption) { return QString::fromStdString(locale::I(caption)); }

}  // namespace

consetshow::consetshow(frmShow* window, playback::ShowSetAccess* showset, QWidget* parent)
    : consetshow(window, showset, parent, true) {}

consetshow::consetshow(frmShow* window, playback::ShowSetAccess* showset, QWidget* parent,
                       bool with_colors)
    : QWidget(parent), window_(window), showset_(showset) {
  Build(with_colors);
  ReadOptions();
}

void consetshow::Build(bool with_colors) {
  resize(kPanelWidth, kPanelHeight);
  // The panel keeps the system's colours whatever the show window's background:
  // each role is set so that none is inherited from the window.
  QPalette own = QApplication::palette();
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    for (QPalette::ColorRole r : {QPalette::Window, QPalette::WindowText, QPalette::Base,
                                  QPalette::Text, QPalette::Button, QPalette::ButtonText})
      own.setColor(g, r, own.color(g, r));
  setPalette(own);
  setAutoFillBackground(true);
  Mylabel2 = new QLabel(Text("Slideshow name"), this);
  Mylabel2->setGeometry(10, 8, 300, 18);
  cboNameShow = new QComboBox(this);
  cboNameShow->setEditable(false);
  cboNameShow->setGeometry(10, 28, 340, 24);
  cboNameShow->setToolTip(Text("Ctrl+E exports the chosen show as a video file (MP4)"));
  cmdOpen = new QPushButton(this);
  cmdOpen->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
  cmdOpen->setToolTip(Text("Open"));
  cmdOpen->setGeometry(358, 26, 32, 28);
  edtDescription = new QPlainTextEdit(this);
  edtDescription->setReadOnly(true);
  edtDescription->setGeometry(10, 58, 380, 86);

  chkLoopOn = new QCheckBox(Text("Loop"), this);
  chkLoopOn->setGeometry(10, 152, 170, 22);
  chkAutorepeat = new QCheckBox(Text("Self-running"), this);
  chkAutorepeat->setGeometry(10, 176, 170, 22);
  chkFullScreen = new QCheckBox(Text("Fullscreen"), this);
  chkFullScreen->setGeometry(10, 200, 170, 22);
  chkEffectOn = new QCheckBox(Text("Effects"), this);
  chkEffectOn->setGeometry(10, 224, 170, 22);
  chkBgrSound = new QCheckBox(Text("Musical support"), this);
  chkBgrSound->setGeometry(10, 248, 170, 22);
  chkBgrSound->hide();
  chkBgrSound->setEnabled(false);

  if (with_colors) {
    con = new concolors(this);
    con->move(200, 150);
  }
  // Left of the colour chooser, above Start; the whole line is its tooltip.
  lblMedia = new QLabel(this);
  lblMedia->setGeometry(10, 246, 188, 18);
  cmdStart = new QPushButton(Text("Start"), this);
  cmdStart->setGeometry(10, 264, 120, 28);
  cmdStart->setDefault(true);
  CmdCancel = new QPushButton(Text("Quit"), this);
  CmdCancel->setGeometry(270, 264, 120, 28);
  cmdRecent = new QToolButton(this);
  cmdRecent->setText(Text("Recent sets"));
  cmdRecent->setToolButtonStyle(Qt::ToolButtonTextOnly);
  cmdRecent->setPopupMode(QToolButton::InstantPopup);
  cmdRecent->setGeometry(140, 264, 120, 28);
  cmdRecent->setMenu(new QMenu(cmdRecent));
  connect(cmdRecent->menu(), &QMenu::aboutToShow, this, &consetshow::FillRecentMenu);
  FillRecentMenu();

  connect(cboNameShow, &QComboBox::activated, this, &consetshow::ChooseShow);
  connect(cmdOpen, &QPushButton::clicked, this, &consetshow::OpenClicked);
  connect(cmdStart, &QPushButton::clicked, this, &consetshow::StartClicked);
  connect(CmdCancel, &QPushButton::clicked, this, &consetshow::QuitClicked);
  connect(chkBgrSound, &QCheckBox::toggled, this,
          [this](bool on) { window_->seq().SetBackgroundMusicWanted(on); });
  // Ctrl+E exports the chosen show as a video; no control is added. The
  // whole window's: after a show the focus need not be on a panel control.
  // The panel is hidden and disabled during a show, where Ctrl+E is the
  // show's key.
  auto* export_key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), this);
  export_key->setContext(Qt::WindowShortcut);
  connect(export_key, &QShortcut::activated, this, [this] { ExportVideoClicked(); });
}

consetshow::~consetshow() { StopMediaCounts(); }

void consetshow::StopMediaCounts() {
  ++media_generation_;  // a count already posted is dropped
  for (MediaCounting& c : media_counts_) c.cancel->store(true);
  for (MediaCounting& c : media_counts_) c.thread.join();
  media_counts_.clear();
  media_counted_.clear();
  lblMedia->clear();
  lblMedia->setToolTip(QString());
}

void consetshow::CountMedia(const playback::ShowEntry& show) {
  const std::string key = window_->seq().state().rcsourcepath + "|" + std::to_string(show.idshow);
  if (key == media_counted_) return;
  playback::ShowSetAccess::MediaCountJob job = showset_->CountMediaOf(show.idshow);
  if (!job) return;
  // The count before stops at its next frame and is joined once it is done,
  // so a new choice never waits for it.
  for (MediaCounting& c : media_counts_) c.cancel->store(true);
  for (auto it = media_counts_.begin(); it != media_counts_.end();) {
    if (!it->done->load()) {
      ++it;
      continue;
    }
    it->thread.join();
    it = media_counts_.erase(it);
  }
  media_counted_ = key;
  lblMedia->clear();
  lblMedia->setToolTip(QString());
  const unsigned generation = ++media_generation_;
  MediaCounting counting;
  counting.cancel = std::make_shared<std::atomic<bool>>(false);
  counting.done = std::make_shared<std::atomic<bool>>(false);
  counting.thread =
      std::thread([this, job, show, generation, cancel = counting.cancel, done = counting.done] {
        const show::MediaCount count = job(*cancel);
        // The panel waits for this thread before it goes, so it is still there.
        if (!count.cancelled)
          QMetaObject::invokeMethod(
              this, [this, generation, show, count] { TakeMediaCount(generation, show, count); },
              Qt::QueuedConnection);
        done->store(true);
      });
  media_counts_.push_back(std::move(counting));
}

void consetshow::TakeMediaCount(unsigned generation, const playback::ShowEntry& show,
                                const show::MediaCount& count) {
  if (generation != media_generation_) return;  // another show was chosen since
  const std::string what = "show " + std::to_string(show.idshow) + " \"" + show.name + "\"";
  if (!count.error.empty())
    app::SLog(app::gclogfile, app::kLogFailure,
              "media of " + what + " not all counted: " + count.error);
  const std::string line = show::MissingMediaLine(count);
  if (line.empty()) return;
  // Each file as the show tells it when it meets it, once for the run. The
  // log is written here, on the panel's thread: a bounded list keeps a show
  // that misses thousands of files from holding the panel (the rest are
  // told when the show meets them).
  constexpr size_t kListed = 200;
  app::SLog(app::gclogfile, app::kLogFailure, what + ": " + line);
  if (count.missing.size() > kListed)
    app::SLog(app::gclogfile, app::kLogFailure,
              "the first " + std::to_string(kListed) + " of them follow; the others are told " +
                  "when the show meets them");
  for (size_t i = 0; i < count.missing.size() && i < kListed; ++i) {
    const show::MissingMedium& m = count.missing[i];
    const char* kind = m.kind == "image"   ? "picture"
                       : m.kind == "audio" ? "sound"
                       : m.kind == "video" ? "video"
                                           : "text";
    window_->media_failures().Report(kind, m.path.empty() ? m.stored : m.path,
                                     "not found in the media folder",
                                     "stored as \"" + m.stored + "\", " + m.reason);
  }
  lblMedia->setText(QString::fromStdString(line));
  lblMedia->setToolTip(QString::fromStdString(line + " (the list is in the log)"));
}

void consetshow::ExportVideoClicked() {
  const int idshow = window_->seq().state().rnidshow;
  if (idshow == 0 || !showset_->Usable() ||
      window_->seq().state().rnmodeshow != playback::WindowMode::kPanel)
    return;
  if (findChild<VideoExportJob*>() != nullptr) return;  // one export at a time
  // The set's folder is the parent of its media folder.
  std::string media = window_->seq().state().rcsourcepath;
  while (!media.empty() && (media.back() == '/' || media.back() == '\\')) media.pop_back();
  const size_t cut = media.find_last_of("/\\");
  const std::string folder = cut == std::string::npos ? std::string(".") : media.substr(0, cut);
  playback::ShowEntry show;
  std::string name = "show";
  if (showset_->CurrentShow(&show) && !show.name.empty()) name = show.name;
  // Not the set's folder: a set is often read-only (a disc, a received copy).
  const std::string start = VideoStartFolder();
  app::FileRequest request;
  request.save = true;
  request.title = locale::I("Export video");
  request.filter = ui::FileFilterList("mp4", "Video");
  request.filter_index = 2;  // the video entry, not all files
  request.start_folder = os::WithSeparator(start);
  const std::string proposal = ui::NextFreeFileName(request.start_folder + VideoFileNameFor(name));
  request.default_name = proposal.substr(request.start_folder.size());
  const std::string chosen = app::presenter().ChooseFile(request);
  if (chosen.empty()) return;
  const std::string out = WithVideoExtension(chosen);
  if (out != chosen && QFileInfo::exists(QString::fromStdString(out))) {
    // The dialog asked about the name as typed, not about this one.
    app::MessageRequest ask;
    ask.title = locale::I("Export video");
    ask.text = out + "\r" + locale::I("This file exists already. Replace it?");
    ask.type = app::mb::kYesNo | app::mb::kIconQuestion | app::mb::kDefault2;
    if (app::presenter().Message(ask) != app::mb::kIdYes) return;
  }
  RememberVideoFolder(out);
  auto* job = new VideoExportJob(this);
  connect(job, &VideoExportJob::finished, this, [job, out](bool ok, const QString& message) {
    app::MessageRequest m;
    m.title = locale::I("Export video");
    // Where the file is: it need not be where the set is.
    m.text = ok ? locale::I("The video is written.") + "\r" + out : message.toStdString();
    job->deleteLater();
    app::presenter().Message(m);
  });
  if (!job->Start(window_, folder, idshow, out)) {
    delete job;
    app::MessageRequest m;
    m.title = locale::I("Export video");
    m.text = locale::I("orvshow-video is not installed.");
    app::presenter().Message(m);
  }
}

void consetshow::ReadOptions() {
  chkLoopOn->setChecked(app::GetShowLProperty(playback::kKeyLoop, true));
  chkAutorepeat->setChecked(app::GetShowLProperty(playback::kKeyAutorepeat, true));
  chkFullScreen->setChecked(app::GetShowLProperty(playback::kKeyFullScreen, false));
  chkEffectOn->setChecked(app::GetShowLProperty(playback::kKeyEffect, true));
  msetname("off");
  if (con == nullptr) return;
  const playback::StoredColors colors = playback::ReadStoredColors(/*yellow_when_black=*/true);
  con->rnbackcolor_assign(colors.back);
  con->rnforecolor_assign(colors.fore);
  con->SetUseForAll(app::GetShowLProperty(playback::kKeyUseForAll, false));
}

void consetshow::NameSetInTitle() {
  std::string title = app::goapp ? app::goapp->ccaption : std::string(app::kCaption);
  std::string folder = showset_->OpenSetFolder();
  while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  const std::string name = folder.substr(folder.find_last_of("/\\") + 1);
  if (!name.empty()) title += " \xE2\x80\x94 " + name;  // an em dash
  window_->setWindowTitle(QString::fromStdString(title));
}

void consetshow::msetname(const std::string& rcstr) {
  if (rcstr == "on" || rcstr == "off") NameSetInTitle();
  if (rcstr == "off") {
    cboNameShow->clear();
    row_ids_.clear();
    edtDescription->clear();
    for (QWidget* w : {static_cast<QWidget*>(cboNameShow), static_cast<QWidget*>(edtDescription),
                       static_cast<QWidget*>(cmdStart), static_cast<QWidget*>(chkBgrSound)})
      w->setEnabled(false);
    StopMediaCounts();
    // Why no show can be chosen; Open is the way on. The words for a start
    // without a set are the panel's own; the engine's reasons stay as they are.
    std::string reason = showset_->UnusableReason();
    if (reason == playback::kNoShowSetText) reason = locale::I(reason);
    if (!reason.empty()) {
      edtDescription->setPlainText(QString::fromStdString(reason));
      edtDescription->setEnabled(true);
      cmdOpen->setFocus();
    }
  } else if (rcstr == "on") {
    for (QCheckBox* c : {chkLoopOn, chkAutorepeat, chkFullScreen, chkEffectOn}) c->setEnabled(true);
    playback::ShowEntry current;
    const bool has_current = showset_->CurrentShow(&current);
    FillShowList(has_current ? current.idshow : 0);
    edtDescription->setPlainText(has_current ? DescriptionForBox(current.descript) : QString());
    if (has_current) CountMedia(current);
    cboNameShow->setEnabled(true);
    edtDescription->setEnabled(true);
    cmdStart->setEnabled(true);
    const std::string& music = window_->seq().state().rcbgrsound;
    if (!Blank(music).empty() &&
        showset_->ResolveMedia(window_->seq().state().rcsourcepath, music).exists) {
      chkBgrSound->setEnabled(true);
      chkBgrSound->setChecked(true);
      chkBgrSound->setFocus();  // the box stays hidden
    } else {
      chkBgrSound->setChecked(false);
      chkBgrSound->setEnabled(false);
      cmdOpen->setFocus();
    }
    update();
  }
}

void consetshow::FillShowList(int current_id) {
  const QSignalBlocker quiet(cboNameShow);
  cboNameShow->clear();
  row_ids_.clear();
  int current_row = -1;
  for (const playback::ShowEntry& show : showset_->Shows()) {
    if (show.idshow == current_id) current_row = static_cast<int>(row_ids_.size());
    cboNameShow->addItem(QString::fromStdString(show.name));
    row_ids_.push_back(show.idshow);
  }
  cboNameShow->setCurrentIndex(current_row);
}

void consetshow::ChooseShow(int index) {
  if (index < 0 || index >= static_cast<int>(row_ids_.size())) return;
  playback::Sequencer& seq = window_->seq();
  seq.rnidshow_assign(row_ids_[index]);  // makes it the current show, takes its music, "on"
  playback::ShowEntry show;
  if (!showset_->CurrentShow(&show)) return;
  edtDescription->setPlainText(DescriptionForBox(show.descript));
  TakeBgrSound(show);
}

void consetshow::TakeBgrSound(const playback::ShowEntry& show) {
  playback::Sequencer& seq = window_->seq();
  const std::string file = show::GetPrExh("BgrSound", show.property);
  const show::ResolvedMedia music = showset_->ResolveMedia(seq.state().rcsourcepath, file);
  if (!Blank(file).empty() && music.exists) {
    seq.SetBackgroundMusic(music.path);
    chkBgrSound->setEnabled(true);
    chkBgrSound->setChecked(true);
  } else {
    seq.SetBackgroundMusic(std::string());
    chkBgrSound->setEnabled(false);
    chkBgrSound->setChecked(false);
  }
}

std::string consetshow::AskForShowSet() {
  app::FileRequest request;
  request.title = window_->Translate("Open");
  request.filter = "Slideshow|*.ssv";
  const std::string file = app::presenter().ChooseFile(request);
  return file.empty() ? std::string() : os::FolderOf(file);
}

void RememberSet(const std::string& folder) {
  std::string error;
  if (!app::RememberRecentSet(folder, &error))
    app::SLog(app::gclogfile, app::kLogFailure, "Recent show sets: " + error, /*wait=*/true);
}

void consetshow::FillRecentMenu() {
  QMenu* menu = cmdRecent->menu();
  menu->clear();
  const std::vector<std::string> sets = app::RecentSets();
  for (const std::string& folder : sets) {
    const QString name = QString::fromStdString(folder);
    QAction* action = menu->addAction(QDir::toNativeSeparators(name));
    action->setEnabled(QDir(name).exists());
    connect(action, &QAction::triggered, this, [this, folder] {
      if (window_->seq().state().rnmodeshow == playback::WindowMode::kPanel) OpenFolder(folder);
    });
  }
  cmdRecent->setEnabled(!sets.empty());
}

void consetshow::OpenClicked() {
  if (window_->seq().state().rnmodeshow != playback::WindowMode::kPanel) return;
  const std::string folder = AskForShowSet();
  if (folder.empty()) return;
  OpenFolder(folder);
}

void consetshow::OpenFolder(const std::string& folder) {
  const std::string error = showset_->CheckShowSet(folder);
  if (!error.empty()) {
    app::MessageRequest box;
    box.text = error;
    box.title = app::goapp ? app::goapp->ccaption : std::string(app::kCaption);
    box.type = app::mb::kOk | app::mb::kIconStop;
    app::presenter().Message(box);
    return;
  }
  window_->FreezeDrawing(true);
  msetname("off");
  (void)showset_->OpenShowSet(folder);
  playback::Sequencer& seq = window_->seq();
  seq.SetMediaFolder(showset_->MediaFolderOf(folder));
  if (!showset_->Usable()) {
    msetname("off");  // tells why; Open stays the way forward
    window_->FreezeDrawing(false);
    return;
  }
  msetname("on");
  playback::ShowEntry first;
  if (showset_->FirstShow(&first)) seq.rnidshow_assign(first.idshow);
  RememberSet(folder);
  FillRecentMenu();
  window_->FreezeDrawing(false);
}

void consetshow::StartClicked() {
  // The choices are stored, then the session starts with them.
  playback::StartChoices choices;
  playback::PlaybackOptions& o = choices.options;
  o = window_->seq().options();
  o.rlloopon = chkLoopOn->isChecked();
  o.rlautorepeat = chkAutorepeat->isChecked();
  o.rlfullscreen = chkFullScreen->isChecked();
  o.rleffecton = chkEffectOn->isChecked();
  playback::WriteShowSetting(playback::kKeyLoop, playback::YesNo(o.rlloopon));
  playback::WriteShowSetting(playback::kKeyAutorepeat, playback::YesNo(o.rlautorepeat));
  playback::WriteShowSetting(playback::kKeyFullScreen, playback::YesNo(o.rlfullscreen));
  playback::WriteShowSetting(playback::kKeyEffect, playback::YesNo(o.rleffecton));
  if (con != nullptr) {
    playback::WriteShowSetting(playback::kKeyBackColor, std::to_string(con->rnbackcolor()));
    playback::WriteShowSetting(playback::kKeyForeColor, std::to_string(con->rnforecolor()));
    playback::WriteShowSetting(playback::kKeyUseForAll, playback::YesNo(con->UseForAll()));
    o.rluseforall = con->UseForAll();
    choices.colors = o.rluseforall ? playback::FrameColors{con->rnbackcolor(), con->rnforecolor()}
                                   : playback::FrameColors{playback::kBlack, playback::kYellow};
  }
  const Status started = window_->session().Start(choices);
  if (!started.ok()) {
    // A show without a frame to play is back in the panel at once: say so
    // instead of only flicking, with the engine's reason when its frames
    // could not be listed.
    app::SLog(app::gclogfile, app::kLogFailure, "show not started: " + std::string(started.text()));
    TellNoFrameToShow(window_->seq().failure());
  }
}

void TellNoFrameToShow(const Status& why) {
  app::MessageRequest box;
  box.text = locale::I("The slideshow has no frame to show.");
  if (!why.ok()) box.text += "\n\n" + why.text();
  box.title = app::goapp ? app::goapp->ccaption : std::string(app::kCaption);
  box.type = app::mb::kOk | (why.ok() ? app::mb::kIconInformation : app::mb::kIconStop);
  app::presenter().Message(box);
}

void consetshow::QuitClicked() { window_->release(); }

}  // namespace orv::player
