// The D-Bus screensaver inhibit against a ScreenSaver service of our own on a
// private bus.
#include "platform/os/screensaver/dbus_screensaver.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace orv::os {
namespace {

// Answers like a desktop's ScreenSaver service and records the calls.
class FakeScreenSaver : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

 public:
  // One entry per call, as "application|reason".
  std::vector<QString> applications;
  std::vector<uint> released;
  // Raised before use, so the first cookie is 42. The tests read cookie 0 as "none held", so it
  // must not be handed out.
  uint next = 41;
  // Inhibits minus releases: 0 means that everything taken was given back.
  int active = 0;

 public slots:
  // Called over the bus but run in the test's own thread, so calls are served only while a test
  // lets events run.
  uint Inhibit(const QString& application, const QString& reason) {
    applications.push_back(application + "|" + reason);
    ++active;
    return ++next;
  }
  void UnInhibit(uint cookie) {
    released.push_back(cookie);
    --active;
  }
};

// Service and client are two named connections of this process to a daemon started for each test.
class ScreenSaverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    if (daemon.isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed";
    // Without forking, the daemon stays our child and can be killed; it prints its address on
    // standard output.
    bus_.start(daemon, {"--session", "--nofork", "--nopidfile", "--print-address=1"});
    ASSERT_TRUE(bus_.waitForStarted(5000));
    ASSERT_TRUE(bus_.waitForReadyRead(5000));
    // The daemon picks the address itself, so it must be read before anything can connect.
    address_ = QString::fromUtf8(bus_.readLine()).trimmed();
    QDBusConnection service = QDBusConnection::connectToBus(address_, "orv-fake-saver");
    ASSERT_TRUE(service.isConnected());
    ASSERT_TRUE(service.registerService("org.freedesktop.ScreenSaver"));
    ASSERT_TRUE(service.registerObject("/org/freedesktop/ScreenSaver", &saver,
                                       QDBusConnection::ExportAllSlots));
  }
  // Runs after a skipped or failed SetUp too, when the daemon may not be running. Connection names
  // last for the whole process: left in place, they would give the next test a connection to the
  // dead bus.
  void TearDown() override {
    QDBusConnection::disconnectFromBus("orv-client");
    QDBusConnection::disconnectFromBus("orv-fake-saver");
    if (bus_.state() != QProcess::NotRunning) {
      bus_.kill();
      bus_.waitForFinished(5000);
    }
  }
  QDBusConnection Client() { return QDBusConnection::connectToBus(address_, "orv-client"); }

  QProcess bus_;
  QString address_;
  FakeScreenSaver saver;
};

TEST_F(ScreenSaverTest, InhibitHoldsOneCookieAndReleaseGivesItBack) {
  DBusScreenSaverInhibitor inhibitor(Client());
  inhibitor.Inhibit("Slideshow Viewer 1.0", "A slide show is playing");
  inhibitor.Inhibit("Slideshow Viewer 1.0", "again");  // already inhibited: no second call
  EXPECT_TRUE(inhibitor.inhibited());
  // inhibited() is true at once, but the cookie comes with the service's answer, which needs
  // events to run.
  ASSERT_TRUE(QTest::qWaitFor([&] { return inhibitor.cookie() != 0; }, 5000));
  EXPECT_EQ(saver.applications,
            (std::vector<QString>{"Slideshow Viewer 1.0|A slide show is playing"}));
  const uint cookie = inhibitor.cookie();

  inhibitor.Release();
  EXPECT_FALSE(inhibitor.inhibited());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !saver.released.empty(); }, 5000));
  EXPECT_EQ(saver.released, (std::vector<uint>{cookie}));
  EXPECT_EQ(saver.active, 0);
  inhibitor.Release();  // nothing more to give back
  // Gives a wrong second release time to arrive before the count is checked.
  QTest::qWait(50);
  EXPECT_EQ(saver.released.size(), 1u);
}

TEST_F(ScreenSaverTest, ReleaseBeforeTheAnswerStillGivesTheCookieBack) {
  DBusScreenSaverInhibitor inhibitor(Client());
  inhibitor.Inhibit("orvshow", "show");
  inhibitor.Release();  // the answer is still on its way
  // The active count is 0 before the first call arrives as well, so a recorded release is needed
  // to prove the round trip.
  ASSERT_TRUE(QTest::qWaitFor([&] { return saver.active == 0 && !saver.released.empty(); }, 5000));
  EXPECT_EQ(inhibitor.cookie(), 0u);
  EXPECT_FALSE(inhibitor.inhibited());
}

// Uses no fixture, so it runs even where dbus-daemon is not installed.
TEST(ScreenSaverWithoutBusTest, NoServiceNeverBlocksTheShow) {
  // A connection that is not connected stands for a machine without a desktop bus.
  DBusScreenSaverInhibitor inhibitor(
      QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "orv-nobus"));
  inhibitor.Inhibit("orvshow", "show");
  // The wish to inhibit is kept although no service answers; only the cookie stays 0.
  EXPECT_TRUE(inhibitor.inhibited());
  EXPECT_EQ(inhibitor.cookie(), 0u);
  inhibitor.Release();
  EXPECT_FALSE(inhibitor.inhibited());
  QDBusConnection::disconnectFromBus("orv-nobus");
}

}  // namespace
}  // namespace orv::os

#include "screensaver_test.moc"
