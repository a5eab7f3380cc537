// The freedesktop ScreenSaver inhibit over D-Bus (Linux and other free desktops).
//
// Inhibit sends "Inhibit"(application, reason) to org.freedesktop.ScreenSaver
// and keeps the cookie of the answer; Release sends "UnInhibit"(cookie). Calls
// are asynchronous so a slow or absent desktop never stalls the show; a
// Release that comes before the answer releases the cookie once it arrives.
// The service also drops the inhibit by itself when our connection ends.
#pragma once

#ifndef _WIN32

#include <QDBusConnection>
#include <QObject>

#include "platform/os/screensaver.h"

namespace orv::os {

class DBusScreenSaverInhibitor : public ScreenSaverInhibitor {
 public:
  // Uses `bus` (the session bus in the program, a private bus in tests).
  explicit DBusScreenSaverInhibitor(const QDBusConnection& bus = QDBusConnection::sessionBus());
  ~DBusScreenSaverInhibitor() override;

  void Inhibit(const std::string& application, const std::string& reason) override;
  void Release() override;
  bool inhibited() const override { return wanted_; }

  // The cookie the service gave; 0 while none is held.
  uint cookie() const { return cookie_; }

 private:
  void OnInhibitReply(uint cookie, quint64 generation);
  void SendUnInhibit(uint cookie);

  QDBusConnection bus_;
  QObject context_;  // owner of the reply watchers
  bool wanted_ = false;
  uint cookie_ = 0;
  quint64 generation_ = 0;  // counts Inhibit calls; stale answers are released
};

}  // namespace orv::os

#endif  // !_WIN32
