/*
 * Gives the command-line tools a common front end on top of QCommandLineParser. The constructor
 * registers the shared options, and Parse then either answers the command line itself and returns
 * an exit status, or returns nothing, which tells the tool to go on. In that last case the
 * libraries' own messages have been silenced unless debugging was asked for.
 */
#include "tools/common/tool_command_line.h"

#include <QLoggingCategory>

#include <cstdio>

#include "platform/os/command_line.h"
#include "platform/file/file.h"

namespace orv::tools {

namespace {

// The handler that was active before QuietMessages; null until LibraryMessages stores it, hence
// the test before the call.
QtMessageHandler qt_default_handler = nullptr;

// Drops debug, info and warning messages and passes critical and fatal ones on.
void QuietMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if ((type == QtCriticalMsg || type == QtFatalMsg) && qt_default_handler != nullptr)
    qt_default_handler(type, context, text);
}

}  // namespace

void LibraryMessages(bool debug) {
  if (debug) return;
  QLoggingCategory::setFilterRules(QStringLiteral("qt.multimedia*=false\n"));
  QtMessageHandler previous = qInstallMessageHandler(QuietMessages);
  // Called twice, the quiet handler must not become its own default.
  if (previous != QuietMessages) qt_default_handler = previous;
  // A value the user has set wins; an empty one counts as unset. GStreamer reads the variable when
  // it initialises, so this has to run before that.
  if (qEnvironmentVariableIsEmpty("GST_DEBUG")) qputenv("GST_DEBUG", "*:0");
  if (qEnvironmentVariableIsEmpty("ALSOFT_LOGLEVEL")) qputenv("ALSOFT_LOGLEVEL", "0");
}

ToolCommandLine::ToolCommandLine(const QString& program, const QString& synopsis,
                                 const QString& description)
    : program_(program), synopsis_(synopsis) {
  // Qt wraps the options' texts, not the description.
  parser_.setApplicationDescription(
      QString::fromStdString(cli::WrapText(description.toStdString(), 0)));
  // Makes -help mean --help instead of the bundled letters h, e, l and p.
  parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser_.addOption(help_);
  parser_.addOption(version_);
  parser_.addOption(debug_);
}

std::optional<int> ToolCommandLine::Parse(int argc, char** argv) {
  // The parser skips the first entry as the program's name, so one is supplied even when argc is
  // 0.
  QStringList arguments{argc > 0 ? QString::fromLocal8Bit(argv[0]) : program_};
  for (const std::string& argument : cli::ProgramArguments(argc, argv))
    arguments << ArgumentText(argument);
  // parse() only reports an error, where process() would print and exit by itself.
  const bool parsed = parser_.parse(arguments);
  // --help and --version answer even a command line that is wrong otherwise.
  if (parser_.isSet(help_)) {
    std::fputs(HelpText().toLocal8Bit().constData(), stdout);
    // Flushing here turns output that could not be written, as on a full disk, into a failing
    // status.
    return std::fflush(stdout) == 0 ? cli::kExitDone : cli::kExitFailed;
  }
  if (parser_.isSet(version_)) {
    std::printf("%s %s\n", program_.toLocal8Bit().constData(), cli::Version());
    return std::fflush(stdout) == 0 ? cli::kExitDone : cli::kExitFailed;
  }
  if (!parsed) return Reject(parser_.errorText());
  // Only now is the debug option known.
  LibraryMessages(debug());
  return std::nullopt;
}

int ToolCommandLine::Reject(const QString& why) const {
  const QByteArray name = program_.toLocal8Bit();
  std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", name.constData(),
               why.toLocal8Bit().constData(), name.constData());
  return cli::kExitUsage;
}

QString ToolCommandLine::ArgumentText(const std::string& bytes) {
  return QString::fromStdU16String(file::PathToUtf16(bytes));
}

std::string ToolCommandLine::ArgumentBytes(const QString& text) {
  return file::PathFromUtf16(text.toStdU16String());
}

QString ToolCommandLine::HelpText() const {
  // Qt's text names the program only once an application object exists: the
  // usage line is ours.
  QString text = parser_.helpText();
  // Drops Qt's usage line. Without a line break indexOf gives -1, and mid(0) keeps the whole text.
  text = text.mid(text.indexOf('\n') + 1);
  text.prepend("Usage: " + program_ + " " + synopsis_ + "\n");
  for (const QString& p : paragraphs_) text += "\n" + p;
  text += "\n" + QString::fromStdString(cli::ExitStatusHelp());
  return text;
}

}  // namespace orv::tools
