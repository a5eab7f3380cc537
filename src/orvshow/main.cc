// orvshow: the slideshow viewer.
//   orvshow [DEBUG] [FOLDER | FILE.ssv]
// A first argument beginning with DEBUG turns on debug logging; a folder or
// a show set's marker file opens that show set. --help and --version answer
// before any window system is touched.
#include <QApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QWidget>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/error_handler.h"
#include "app/globals.h"
#include "app/log.h"
#include "app/routines.h"
#include "app/startup.h"
#include "app/viewer_command_line.h"
#include "locale/qt_translations.h"
#include "platform/os/termination.h"
#include "playback/quick_response.h"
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

// Without DEBUG, Qt's warnings stay off the terminal; its critical messages
// still come through.
QtMessageHandler qt_default_handler = nullptr;
void QuietMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtCriticalMsg || type == QtFatalMsg) qt_default_handler(type, context, text);
}

// Before Qt starts. Without DEBUG the terminal stays quiet, also on a
// machine without a sound server or sound card: Qt's warnings (Qt
// Multimedia's PulseAudio and device complaints among them) are dropped,
// GStreamer reports nothing (its ALSA elements route ALSA's messages through
// it), and OpenAL Soft, which GStreamer's OpenAL elements load, logs nothing.
// Variables the user has set are left alone. DEBUG leaves everything as the
// environment has it.
void PrepareEnvironment(bool debug) {
  if (debug) return;
  QLoggingCategory::setFilterRules(QStringLiteral("qt.multimedia*=false\n"));
  qt_default_handler = qInstallMessageHandler(QuietMessages);
  if (qEnvironmentVariableIsEmpty("GST_DEBUG")) qputenv("GST_DEBUG", "*:0");
  if (qEnvironmentVariableIsEmpty("ALSOFT_LOGLEVEL")) qputenv("ALSOFT_LOGLEVEL", "0");
}

void DescribeApplication(QApplication& application) {
  QApplication::setApplicationName(QStringLiteral("orvshow"));
  QApplication::setApplicationVersion(QString::fromLatin1(orv::cli::Version()));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.orvshow.orvshow"));
  QIcon icon = QIcon::fromTheme(QStringLiteral("orvshow"));
  if (icon.isNull()) {
    for (int size : {16, 32, 48, 64, 128, 256})
      icon.addFile(QStringLiteral(":/orvshow/icons/%1.png").arg(size), QSize(size, size));
  }
  application.setWindowIcon(icon);
}

// A display the window can go to; without one Qt would end the process.
bool HasWindowSystem() {
#if defined(_WIN32) || defined(__APPLE__)
  return true;
#else
  return !qEnvironmentVariableIsEmpty("DISPLAY") ||
         !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#endif
}

// The desktop's "Open With" handed over a file that is no show set: the
// message goes to a window too, since nobody reads standard error there.
int AnswerInAWindow(const orv::app::ViewerCommandLine& command_line,
                    orv::cli::Parser::Outcome outcome, char** argv) {
  PrepareEnvironment(false);
  const int end_requests = orv::os::TerminationRequestDescriptor();
  int qt_argc = 1;
  OrvApplication application(qt_argc, argv);
  DescribeApplication(application);
  // A request to end closes the box; the status stays the command line's.
  if (end_requests >= 0) {
    auto* notifier = new QSocketNotifier(end_requests, QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, [end_requests] {
      orv::os::DrainTerminationRequests(end_requests);
      for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    });
  }
  orv::ui::QtPresenter presenter;
  return command_line.AnswerInAWindow(outcome, presenter);
}

}  // namespace

int main(int argc, char** argv) {
  orv::app::ViewerCommandLine command_line;
  const auto outcome =
      command_line.Parse(orv::cli::ProgramArguments(argc, argv), orv::os::SystemOs());
  if (outcome != orv::cli::Parser::Outcome::kRun) {
    if (!command_line.error_needs_a_window() || !HasWindowSystem())
      return command_line.Answer(outcome);
    return AnswerInAWindow(command_line, outcome, argv);
  }
  const orv::app::ViewerArguments& arguments = command_line.arguments();
  // A show set named on the command line is opened as if the viewer had been
  // started in its folder.
  if (!arguments.home_folder.empty() &&
      !orv::os::SystemOs().SetCurrentFolder(arguments.home_folder)) {
    std::fprintf(stderr, "orvshow: cannot enter %s\n", arguments.home_folder.c_str());
    return orv::cli::kExitUsage;
  }
  // Before Qt starts: its logging rules and the sound libraries' chatter.
  PrepareEnvironment(arguments.debug);

  // Taken first, so that a request to end that comes during start-up waits
  // for the event loop instead of killing the process.
  const int end_requests = orv::os::TerminationRequestDescriptor();
  // Qt sees only the program's name: the arguments are the viewer's own, and
  // a folder called "-style" stays a folder.
  int qt_argc = 1;
  OrvApplication application(qt_argc, argv);
  DescribeApplication(application);
  // A double click is two clicks within 0.3 seconds.
  application.setDoubleClickInterval(300);
  // Qt has no main window of its own to hide; the show window is a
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

  // --quick: quick response for this run, the settings file unchanged.
  if (arguments.quick_response) orv::playback::ForceQuickResponse();

  // Every box and dialog from here on is a Qt one.
  orv::ui::QtPresenter presenter;
  orv::app::install_presenter(&presenter);

  orv::app::StartupOptions options;
  if (!arguments.debug_argument.empty()) options.arguments.push_back(arguments.debug_argument);
  options.home_folder = arguments.home_folder;
  options.show_set_opener = orv::show::mopendatashow;
  options.table_opener = [](const std::string& folder, const orv::app::TableRequest& request) {
    return orv::app::UseTable3(folder, request);
  };
  orv::app::Startup startup(std::move(options));
  orv::app::Startup::Result result = orv::app::Startup::Result::kEnded;
  if (!orv::app::RunGuarded([&] { result = startup.RunUntilShowWindow(); })) return 1;
  if (result == orv::app::Startup::Result::kEnded) return startup.exit_status();

  // Qt's own dialogs speak the language the strings table selects.
  orv::locale::QtTranslations qt_translations;
  orv::locale::FollowApplicationLanguage(&qt_translations);

  // The show window, the event loop and the end through ShutDown.
  int status = 0;
  if (!orv::app::RunGuarded([&] { status = orv::player::RunViewer(); })) return 1;
  return status;
}
