// orvshow: the slideshow viewer. One optional argument: a text beginning
// with DEBUG turns on debug logging.
#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QWidget>

#include <exception>
#include <string>
#include <vector>

#include "app/error_handler.h"
#include "app/globals.h"
#include "app/log.h"
#include "app/routines.h"
#include "app/startup.h"
#include "platform/os/termination.h"
#include "player/viewer.h"
#include "show/app_show_set.h"
#include "ui/qt_presenter.h"

namespace {

// Exceptions that escape an event handler reach the error handler; the
// event loop then goes on.
class OrvApplication : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
      orv::app::ReportError(e);
    } catch (...) {
      orv::app::ReportUnknownError();
    }
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Taken first, so that a request to end that comes during start-up waits
  // for the event loop instead of killing the process.
  const int end_requests = orv::os::TerminationRequestDescriptor();
  OrvApplication application(argc, argv);
  // 2. Double-click interval of 0.3 seconds.
  application.setDoubleClickInterval(300);
  // 5. Qt has no main window of its own to hide; the show window is a
  // top-level window. Closing the last window must not end the run by
  // itself: the show window decides.
  application.setQuitOnLastWindowClosed(false);
  // The system ending the session asks through the shutdown handler.
  QObject::connect(&application, &QGuiApplication::commitDataRequest,
                   [](QSessionManager&) { orv::app::ShutDown(); });
  // So does the system's termination signal (shutdown, logout, Ctrl+C).
  if (end_requests >= 0) {
    auto* notifier = new QSocketNotifier(end_requests, QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, [end_requests] {
      orv::os::DrainTerminationRequests(end_requests);
      orv::app::ShutDown();
    });
  }

  // Every box and dialog from here on is a Qt one.
  orv::ui::QtPresenter presenter;
  orv::app::install_presenter(&presenter);

  orv::app::StartupOptions options;
  if (argc > 1) options.arguments.push_back(argv[1]);
  options.show_set_opener = orv::show::mopendatashow;
  options.table_opener = [](const std::string& folder, const orv::app::TableRequest& request) {
    return orv::app::UseTable3(folder, request);
  };
  orv::app::Startup startup(std::move(options));
  orv::app::Startup::Result result = orv::app::Startup::Result::kEnded;
  if (!orv::app::RunGuarded([&] { result = startup.RunUntilShowWindow(); })) return 1;
  if (result == orv::app::Startup::Result::kEnded) return startup.exit_status();

  // 14.-21. The show window, the event loop and the end through ShutDown.
  int status = 0;
  if (!orv::app::RunGuarded([&] { status = orv::player::RunViewer(); })) return 1;
  return status;
}
