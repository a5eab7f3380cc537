// A frame's audio, video and embedded document: mplayaudio2, mplayvideo2,
// mhidewm, mviewole and the media player's end of stream.
#include <QScreen>

#include <cmath>
#include <cstdio>

#include "platform/imaging/image_surface.h"
#include "platform/media/media_player.h"
#include "platform/richtext/rich_text_surface.h"
#include "platform/ole/ole_view.h"
#include "player/frmshow.h"
#include "show/property_string.h"

namespace orv::player {
namespace {

std::string TwoDecimals(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

bool HasVideo(const show::Frame& f) { return f.rcattribute.find('V') != std::string::npos; }

}  // namespace

show::ResolvedMedia frmShow::FindMedia(std::string_view kind, const std::string& stored) {
  show::ResolvedMedia found = showset_->ResolveMedia(seq_.state().rcsourcepath, stored);
  if (!found.exists && !stored.empty()) {
    const std::string folder =
        seq_.state().rcsourcepath.empty() ? "none" : seq_.state().rcsourcepath;
    media_failures_.Report(kind, found.path.empty() ? stored : found.path,
                           "not found in the media folder",
                           "stored as \"" + stored + "\", media folder " + folder);
  }
  return found;
}

std::string frmShow::PositionPart() const {
  return std::to_string(seq_.state().rnshowpointer) + " / " +
         std::to_string(seq_.state().rncountimages);
}

// Takes the player off screen without a stop call, so sound can play while it is hidden: PlayAudio
// hides it first and then calls play().
void frmShow::mhidewm() {
  oleWM->setGeometry(-2 * width(), oleWM->y(), 1, 1);
  oleWM->hide();
}

bool frmShow::PlayAudio() {
  media_error_ = false;
  const show::Frame& f = seq_.current_frame();
  if (f.rcaudiofile.empty()) return false;
  const show::ResolvedMedia media = FindMedia("sound", f.rcaudiofile);
  const std::string& file = media.path;
  const QString qfile = QString::fromStdString(file);
  seq_.FrameSoundStarted(f.rldelayassound, f.rlnotstop);
  // Audio started with "NotStop" plays on into a frame naming the same file.
  if (seq_.state().rlnotstop && MediaPlaying() && oleWM->fileName() == qfile) return true;
  seq_.SetSoundNotStop(f.rlnotstop);
  if (!media.exists) return false;
  mhidewm();
  oleWM->setFileName(qfile);
  oleWM->setVolume(f.rnsoundvalue);
  // A key cut the load short: the key decides what comes next.
  if (media_error_ || oleWM->loadAbandoned()) return false;
  if (!f.rcaudioframe.empty()) {
    const double begin = show::GetValNum(f.rcaudioframe, 1);
    oleWM->setSelectionStart(begin);
    oleWM->setSelectionEnd(show::GetValNum(f.rcaudioframe, 2));
    oleWM->setCurrentPosition(begin);
  } else {
    oleWM->setSelectionStart(0);
    oleWM->setCurrentPosition(0);
    oleWM->setSelectionEnd(oleWM->duration());
  }
  if (MediaPlaying()) oleWM->stop();
  oleWM->play();
  seq_.SetInfoText(PositionPart() + "  ");
  return true;
}

bool frmShow::PlayVideo() {
  media_error_ = false;
  const show::Frame& f = seq_.current_frame();
  if (f.rcvideofile.empty()) return false;
  const show::ResolvedMedia media = FindMedia("video", f.rcvideofile);
  const std::string& file = media.path;
  // A missing film leaves the frame its display time.
  if (!media.exists) return true;
  const QRect screen_rect = ScreenGeometry();
  MoveOutOfSight(LEAD, -2 * screen_rect.width());
  // A 4:3 picture as high as the allowed rectangle.
  const int h = shpAllow_.height();
  const int w = static_cast<int>(std::lround(h * 4.0 / 3.0));
  oleWM->setGeometry(width() >= w ? (width() - w) / 2 : 0, 5, w, h);
  seq_.LetFrameSoundPlayOn();
  oleWM->setShowPositionControls(false);
  oleWM->setEnableContextMenu(false);
  oleWM->setClickToPlay(false);
  oleWM->setEnabled(false);
  oleWM->setFileName(QString::fromStdString(file));
  // A film the backend cannot open has already moved the show on (the error
  // event runs the next step); nothing of this frame may follow. A key that
  // cut the load short decides what comes next; the frame keeps its display
  // time meanwhile.
  if (media_error_ || oleWM->loadAbandoned()) return false;
  oleWM->setVolume(f.rnsoundvalue);
  oleWM->setCurrentPosition(0);
  double begin = 0, length = 0;
  std::string comment;
  if (!f.rcvideoframe.empty()) {
    begin = show::GetValNum(f.rcvideoframe, 1);
    const double end = show::GetValNum(f.rcvideoframe, 2);
    oleWM->setSelectionStart(begin);
    oleWM->setSelectionEnd(end);
    length = end - begin;
    comment = Translate("VIDEO FRAGMENT %##% sec.");
  } else {
    oleWM->setSelectionStart(0);
    oleWM->setSelectionEnd(oleWM->duration());
    length = oleWM->duration();
    comment = Translate("VIDEO %##% sec.");
  }
  const size_t mark = comment.find("%##%");
  if (mark != std::string::npos) comment.replace(mark, 4, TwoDecimals(length));
  HideTextAndOle();
  if (!seq_.options().rlautorepeat) {
    // Started by hand: the player with its controls, usable by the mouse.
    oleWM->setControlBar({true, true, true, true, false});
    if (MediaPlaying()) oleWM->stop();
    oleWM->setEnabled(true);
    oleWM->show();
    oleWM->setFocus();
    oleWM->setSelectionStart(begin);
    oleWM->refresh();
    oleWM->play();
  } else {
    oleWM->setControlBar({});
    oleWM->show();
    oleWM->setFocus();
    oleWM->setSelectionStart(begin);
    oleWM->refresh();
    oleWM->play();
    if (media_error_) {
      media_error_ = false;
      return false;  // the frame keeps its display time
    }
    rcpreviousimagefile_.clear();
  }
  seq_.SetInfoText(PositionPart() + " " + comment);
  SetInfoCaption(comment);
  // The end of the film decides when the next frame comes.
  seq_.FilmTimesTheFrame();
  return true;
}

void frmShow::OnEndOfStream() {
  const show::Frame& f = seq_.current_frame();
  if (HasVideo(f) && seq_.options().rlautorepeat) {
    seq_.SelfRunningFilmEnded();
  } else if (HasVideo(f)) {
    mhidewm();
    cmdForgery->setFocus();
    rcimagefile_assign(f.rcimgfile);
    seq_.DropTransition();
    FreezeDrawing(false);
  } else if (seq_.state().rlallowplayintolaterframes && seq_.state().rlloopaudio) {
    oleWM->play();
  } else if (seq_.state().rlallowplayintolaterframes) {
    seq_.SoundPlayedOut();
  } else if (seq_.state().rlloopaudio) {
    oleWM->play();
  }
}

void frmShow::mviewole() {
  const show::Frame& f = seq_.current_frame();
  if (f.ole_object.empty()) return;
  const int w = shpAllow_.width() - 10;
  OLE->setGeometry((width() - w) / 2, 5, w, shpAllow_.height() - 5);
  MoveImageOutOfSight();
  // What cannot be shown shows "OLE0.bmp" of the show set's media folder.
  const show::ResolvedMedia placeholder =
      showset_->ResolveMedia(seq_.state().rcsourcepath, ole::OleView::kPlaceholderFileName);
  OLE->setPlaceholderFile(placeholder.exists ? QString::fromStdString(placeholder.path)
                                             : QString());
  OLE->setFieldData(QByteArray(f.ole_object.data(), static_cast<qsizetype>(f.ole_object.size())));
  mhidewm();
  MoveOutOfSight(OleRich);
  OLE->show();
  OLE->update();
  rcpreviousimagefile_.clear();
  cmdForgery->setFocus();
}

}  // namespace orv::player
