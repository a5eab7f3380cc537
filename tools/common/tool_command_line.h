// The command line of a tool that links Qt. QCommandLineParser reads the
// options; this adds what every program of the project answers the same
// way: --help on standard output, --version with the project's version, the
// exit-status paragraph, and status 2 with a one-line error for a wrong
// command line. It works before any Qt application object exists, so that
// --help needs neither a display nor a media backend.
#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

namespace orv::tools {

class ToolCommandLine {
 public:
  // `synopsis` follows the program's name in the usage line.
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

  // File names are bytes on POSIX systems, and a folder unzipped from a
  // Windows archive may have a name that is not UTF-8 ("caf\xe9"). Parse
  // reads each argument with ArgumentText (table::PathToUtf16), and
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
};

}  // namespace orv::tools
