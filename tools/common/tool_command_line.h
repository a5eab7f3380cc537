// The command line of a tool that links Qt. QCommandLineParser reads the
// options; this adds what every program of the project answers the same
// way: --help on standard output, --version with the project's version, the
// exit-status paragraph, and status 2 with a one-line error for a wrong
// command line. It works before any Qt application object exists, so that
// --help needs neither a display nor a media backend. Unless --debug is
// given, Parse also keeps the libraries quiet (LibraryMessages below), so
// that a tool prints only its own messages.
#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

namespace orv::tools {

class ToolCommandLine {
 public:
  // `synopsis` follows the program's name in the usage line, which must
  // fit in cli::kHelpWidth (help2man reads one line); `description` is
  // wrapped there. Option texts are phrases without line breaks: Qt wraps
  // them at the descriptions' column.
  ToolCommandLine(const QString& program, const QString& synopsis, const QString& description);

  // Options and positional arguments are added here.
  QCommandLineParser& parser() { return parser_; }
  // Further paragraphs of the help text, after the options; each ends in a newline.
  void AddParagraph(const QString& text) { paragraphs_ << text; }

  // Parses argv. nullopt: go on with the job; otherwise the exit status to
  // end with (the help or the version printed, or the error reported).
  std::optional<int> Parse(int argc, char** argv);
  // A wrong command line found after parsing: reports `why`, returns 2.
  int Reject(const QString& why) const;

  QString HelpText() const;
  QString program() const { return program_; }
  // --debug: the libraries' messages reach the terminal.
  bool debug() const { return parser_.isSet(debug_); }

  // File names are bytes on POSIX systems, and a folder unzipped from a
  // Windows archive may have a name that is not UTF-8 ("caf\xe9"). Parse
  // reads each argument with ArgumentText (file::PathToUtf16), and
  // ArgumentBytes gives the bytes back unchanged: arguments that name files
  // are taken with it, never with toStdString or toLocal8Bit.
  static QString ArgumentText(const std::string& bytes);
  static std::string ArgumentBytes(const QString& text);

 private:
  QString program_, synopsis_;
  QStringList paragraphs_;
  QCommandLineParser parser_;
  QCommandLineOption help_{{"h", "help"}, "print this help and exit"};
  QCommandLineOption version_{{"v", "version"}, "print the version and exit"};
  QCommandLineOption debug_{"debug",
                            "let Qt, GStreamer and the sound libraries print their messages "
                            "(without it the terminal shows only this program's own)"};
};

// Before the Qt application: without `debug`, Qt's and its plugins'
// warnings and Qt Multimedia's logging are dropped (critical messages still
// come through), GStreamer reports nothing (its ALSA elements route ALSA's
// messages through it) and OpenAL Soft, which GStreamer's OpenAL elements
// load, logs nothing; variables the user has set are left alone. With
// `debug` everything stays as the environment has it.
void LibraryMessages(bool debug);

}  // namespace orv::tools
