// Renders the show window offscreen as it looks once a given frame of a show
// has been presented: the real frmShow and its sequencer play the real show
// set, self-running, with the waits between steps collapsed. Nothing here
// draws on its own, so a rendering cannot drift from what the viewer shows.
//
//   ShowRenderer r;
//   if (r.Open(folder, idshow, fullscreen, &error) == kRenderOk &&
//       r.PlayTo(n, &error) == kRenderOk) image = r.Grab();
//
// Needs a QApplication on the calling thread.
#pragma once

#include <QImage>
#include <QSize>
#include <QTemporaryFile>

#include <memory>
#include <string>

namespace orv::player {
class frmShow;
}  // namespace orv::player
namespace orv::playback {
class Session;
class ShowSetTables;
}  // namespace orv::playback
namespace orv::table {
class Session;
}

namespace orv::render {

// Exit statuses of orvshow-render.
enum RenderStatus { kRenderOk = 0, kRenderFailed = 1, kRenderUsage = 2 };

// The smallest show window (the panel's size).
inline constexpr int kMinWindowWidth = 400;
inline constexpr int kMinWindowHeight = 300;

class ShowRenderer {
 public:
  ShowRenderer();
  ~ShowRenderer();
  ShowRenderer(const ShowRenderer&) = delete;
  ShowRenderer& operator=(const ShowRenderer&) = delete;

  // Opens the show set of `folder` and chooses show `idshow`. kRenderUsage
  // with a one-line *error when the folder holds no usable show set or the
  // show is not in it.
  int Open(const std::string& folder, int idshow, bool fullscreen, std::string* error);

  // Starts the show and runs its steps until the `n`-th frame in playing
  // order (1 = the first played) is presented and its transition is over.
  // kRenderUsage when the show has fewer frames.
  int PlayTo(int n, std::string* error);

  // Gives the window a new size as a user would, then waits for the new layout.
  void ResizeWindow(const QSize& size);

  // Waits until the picture is decoded, ends a running transition, stops
  // the blinking with the mark shown (unless keep_blinking), and lets the
  // layout and paint settle.
  void Settle();
  void set_keep_blinking(bool keep) { keep_blinking_ = keep; }
  // The show loops (before the first PlayTo); by default it ends with its
  // last frame.
  void set_loop(bool loop) { loop_ = loop; }

  // The window's client area as it is painted now.
  QImage Grab();

  // Number of frames the chosen show plays (valid after Open).
  int frame_count() const { return frame_count_; }
  player::frmShow& window() { return *window_; }

 private:
  std::unique_ptr<table::Session> session_;
  std::unique_ptr<playback::ShowSetTables> tables_;
  std::unique_ptr<playback::Session> show_session_;
  std::unique_ptr<player::frmShow> window_;
  int frame_count_ = 0;
  int steps_played_ = 0;
  bool fullscreen_ = false;
  bool loop_ = false;
  bool keep_blinking_ = false;
};

// Whose platform a tool's window runs on.
enum class ScreenChoice {
  // Always Qt's offscreen platform on the tool's own screen, whatever the
  // environment names: a video must not depend on the machine's screen.
  kOwn,
  // The tool's own offscreen screen, unless QT_QPA_PLATFORM names a
  // platform other than offscreen (xcb under Xvfb): that one is kept.
  kOwnUnlessNamed,
};

// Before the QApplication: chooses Qt's offscreen platform with one screen
// of `screen` logical pixels at 96 dpi and a pixel ratio of 1, described in
// *config (which must live as long as the application); the variables that
// would scale that screen go. False when the description cannot be written.
bool UseOffscreenScreen(const QSize& screen, QTemporaryFile* config,
                        ScreenChoice choice = ScreenChoice::kOwnUnlessNamed);

// After the window is rendered: empty when `image` has the size (in
// logical pixels) the tool was asked for or `asked` is empty, else a
// one-line error naming the platform and screen it had.
std::string CheckRenderedSize(const QImage& image, const QSize& asked);

struct RenderRequest {
  std::string folder;
  int idshow = 0;
  int frame = 1;
  QSize size;               // windowed size; empty: the show window's own
  bool fullscreen = false;  // full screen on the screen the platform offers
};

// Renders one frame into *image. kRenderOk, or kRenderUsage with *error.
int RenderShowFrame(const RenderRequest& request, QImage* image, std::string* error);

}  // namespace orv::render
