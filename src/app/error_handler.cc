/*
 * Turns escaped exceptions into one logged message and a choice between going on and giving up the
 * handler. The two report functions work out routine and line and pass them to ErrorHandler, which
 * uses the same text for the log and the message box. A process-wide flag, off until
 * InstallErrorHandler runs, decides between that path and a line on standard error.
 */
#include "app/error_handler.h"

#include <iostream>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "app/log.h"
#include "app/presenter.h"

namespace orv::app {

namespace {

// ON ERROR is a program-wide setting; this is its one place.
bool g_installed = false;

constexpr int kMaxSourceLine = 10000;

}  // namespace

std::string BuildErrorMessage(std::string_view message, std::string_view routine, int line,
                              std::string_view source_text) {
  std::string text(message);
  text += "\r\r";
  text += "Method:    ";
  text += routine;
  text += "\r";
  text += "Line:         ";
  text += std::to_string(line);
  if (!source_text.empty() && source_text != "..." && line >= 1 && line <= kMaxSourceLine) {
    text += "\r\r";
    text += source_text;
  }
  return text;
}

bool ErrorHandler(int number, std::string_view message, std::string_view routine, int line,
                  std::string_view source_text) {
  if (!g_installed) return true;
  presenter().ClearTransient();
  const std::string text = BuildErrorMessage(message, routine, line, source_text);
  // Logged before the box opens, so the entry is already written while the box waits for an
  // answer.
  SLog(gclogfile, kLogFailure, text, /*wait=*/true);
  // goapp is null until the application object is created and after ResetGlobals(), so the title
  // falls back to the fixed caption.
  const std::string title = goapp ? goapp->ccaption : std::string(kCaption);
  int answer = presenter().Message({text, title, mb::kOkCancel | mb::kIconStop});
  // Any answer other than Cancel counts as going on.
  if (answer == mb::kIdCancel) {
    g_installed = false;
    return false;
  }
  return true;
}

void InstallErrorHandler() { g_installed = true; }
void UninstallErrorHandler() { g_installed = false; }
bool ErrorHandlerInstalled() { return g_installed; }

std::string RoutineName(const SourceLocation& where) {
  std::string_view name = where.function_name();
  // Drop the parameter list and the return type: "void ns::f(int)" -> "ns::f".
  size_t paren = name.find('(');
  if (paren != std::string_view::npos) name = name.substr(0, paren);
  // The parameters must be gone first, since rfind would otherwise stop at a space among them:
  // "bool ns::g(int, char)" becomes "bool ns::g", then "ns::g", where the reverse order would
  // leave "char)".
  size_t space = name.rfind(' ');
  if (space != std::string_view::npos) name = name.substr(space + 1);
  return std::string(name.empty() ? std::string_view("?") : name);
}

void Check(bool condition, std::string_view what, SourceLocation where) {
  if (!condition) throw CheckFailure("Internal check failed: " + std::string(what), where);
}

bool ReportError(const std::exception& error, SourceLocation where) {
  if (auto* check = dynamic_cast<const CheckFailure*>(&error)) where = check->where();
  const std::string routine = RoutineName(where);
  const int line = static_cast<int>(where.line());
  if (!g_installed) {
    std::cerr << routine << " line " << line << ": " << error.what() << "\n";
    return true;
  }
  // No source text is passed, so the message ends with the line number.
  return ErrorHandler(kErrorUserDefined, error.what(), routine, line);
}

bool ReportUnknownError(SourceLocation where) {
  const std::string routine = RoutineName(where);
  const int line = static_cast<int>(where.line());
  if (!g_installed) {
    std::cerr << routine << " line " << line << ": unknown error\n";
    return true;
  }
  return ErrorHandler(kErrorUserDefined, "Unknown error", routine, line);
}

}  // namespace orv::app
