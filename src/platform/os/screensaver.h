// Keeping the screensaver and display sleep away while a show plays.
//
// The show window asks for the inhibit when it enters show mode and releases
// it in panel mode and when it closes. The real implementation talks to the
// desktop (freedesktop ScreenSaver over D-Bus on Linux, the thread execution
// state on Windows) and lives in platform/os/screensaver/; tests install a
// recorder. No Qt in this interface.
#pragma once

#include <memory>
#include <string>

namespace orv::os {

class ScreenSaverInhibitor {
 public:
  virtual ~ScreenSaverInhibitor() = default;
  // Keeps the screensaver and display sleep off until Release. A second call
  // while inhibited changes nothing. Never blocks: the desktop's answer is
  // awaited in the background.
  virtual void Inhibit(const std::string& application, const std::string& reason) = 0;
  // Gives the screensaver back; nothing happens when not inhibited.
  virtual void Release() = 0;
  // True between Inhibit and Release.
  virtual bool inhibited() const = 0;
};

// Does nothing; for systems without a desktop service.
class NoScreenSaverInhibitor : public ScreenSaverInhibitor {
 public:
  void Inhibit(const std::string&, const std::string&) override { on_ = true; }
  void Release() override { on_ = false; }
  bool inhibited() const override { return on_; }

 private:
  bool on_ = false;
};

// The desktop's inhibitor (defined in platform/os/screensaver/).
std::unique_ptr<ScreenSaverInhibitor> CreateScreenSaverInhibitor();

}  // namespace orv::os
