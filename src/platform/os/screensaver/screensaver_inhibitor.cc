/*
 * Provides the desktop's screensaver inhibitor, as a thread execution state on Windows and as
 * D-Bus messages elsewhere. In the D-Bus version Inhibit records the wish at once and the cookie
 * arrives later through OnInhibitReply, which keeps it or hands it straight back. A generation
 * number, raised by both Inhibit and Release, tells a current answer from a late one.
 */
#include "platform/os/screensaver.h"

#ifdef _WIN32

#include <windows.h>

namespace orv::os {
namespace {

// The execution state of the UI thread: display and system stay awake while set.
class WindowsScreenSaverInhibitor : public ScreenSaverInhibitor {
 public:
  ~WindowsScreenSaverInhibitor() override { Release(); }
  void Inhibit(const std::string&, const std::string&) override {
    if (on_) return;
    // ES_CONTINUOUS makes the state last until the next such call. It belongs to the calling
    // thread, so Release has to run on the thread that called Inhibit.
    SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
    on_ = true;
  }
  void Release() override {
    if (!on_) return;
    // ES_CONTINUOUS alone clears the display and system requirements.
    SetThreadExecutionState(ES_CONTINUOUS);
    on_ = false;
  }
  bool inhibited() const override { return on_; }

 private:
  bool on_ = false;
};

}  // namespace

std::unique_ptr<ScreenSaverInhibitor> CreateScreenSaverInhibitor() {
  return std::make_unique<WindowsScreenSaverInhibitor>();
}

}  // namespace orv::os

#else  // D-Bus

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QString>

#include "platform/os/screensaver/dbus_screensaver.h"

namespace orv::os {
namespace {

const char kService[] = "org.freedesktop.ScreenSaver";
const char kPath[] = "/org/freedesktop/ScreenSaver";
const char kInterface[] = "org.freedesktop.ScreenSaver";

}  // namespace

DBusScreenSaverInhibitor::DBusScreenSaverInhibitor(const QDBusConnection& bus) : bus_(bus) {}

DBusScreenSaverInhibitor::~DBusScreenSaverInhibitor() {
  Release();
  // Pending answers arrive at no one; the service frees their cookies when
  // the connection ends.
}

void DBusScreenSaverInhibitor::Inhibit(const std::string& application, const std::string& reason) {
  if (wanted_) return;
  wanted_ = true;
  const quint64 generation = ++generation_;
  // Without a bus the object still counts as inhibited, but no cookie ever arrives, so Release
  // sends nothing.
  if (!bus_.isConnected()) return;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Inhibit");
  call << QString::fromStdString(application) << QString::fromStdString(reason);
  // As a child of context_ the watcher dies with this object, so the lambda cannot run on a
  // destroyed `this`.
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), &context_);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context_,
                   [this, generation](QDBusPendingCallWatcher* w) {
                     QDBusPendingReply<uint> reply = *w;
                     if (!reply.isError()) OnInhibitReply(reply.value(), generation);
                     w->deleteLater();
                   });
}

void DBusScreenSaverInhibitor::OnInhibitReply(uint cookie, quint64 generation) {
  // Example: Inhibit takes generation 1, Release moves to 2, a second Inhibit takes 3. The answer
  // to the first call still carries 1, so its cookie is given back although wanted_ is true again.
  if (wanted_ && generation == generation_ && cookie_ == 0) {
    cookie_ = cookie;
  } else {
    // Released (or asked again) before the answer came: give this one back.
    SendUnInhibit(cookie);
  }
}

void DBusScreenSaverInhibitor::Release() {
  if (!wanted_) return;
  wanted_ = false;
  // Makes an answer still on its way stale, even if Inhibit is called again before it arrives.
  ++generation_;
  if (cookie_ != 0) {
    SendUnInhibit(cookie_);
    cookie_ = 0;
  }
}

void DBusScreenSaverInhibitor::SendUnInhibit(uint cookie) {
  if (!bus_.isConnected()) return;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "UnInhibit");
  call << cookie;
  // NoBlock sends without waiting for an answer.
  bus_.call(call, QDBus::NoBlock);
}

std::unique_ptr<ScreenSaverInhibitor> CreateScreenSaverInhibitor() {
  return std::make_unique<DBusScreenSaverInhibitor>();
}

}  // namespace orv::os

#endif
