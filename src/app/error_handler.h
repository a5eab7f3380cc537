// The global error handler. Every error that no routine handles itself (an
// exception escaping an event handler or a start-up step, a failed internal
// check) ends here with the routine and line where it happened: the handler
// logs it with "!>" and shows it with OK and Cancel. OK goes on; Cancel
// uninstalls the handler for the rest of the run. Crash signals are not
// caught.
#pragma once

#include <exception>
#include "app/source_location.h"
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace orv::app {

// Error number of an error raised by the program itself (as FoxPro's ERROR
// command gives).
inline constexpr int kErrorUserDefined = 1098;

// The handler's message: the error text, an empty line, "Method:    "
// routine, "Line:         " line and, when the source text is known, is
// not "..." and the line lies in 1 to 10000, an empty line and that text;
// the pieces joined by carriage returns.
std::string BuildErrorMessage(std::string_view message, std::string_view routine, int line,
                              std::string_view source_text = {});

// Handles one error: clears any transient message, logs, asks. Returns true
// when execution goes on (OK), false after Cancel, which uninstalls the
// handler. Not installed: does nothing and returns true.
bool ErrorHandler(int number, std::string_view message, std::string_view routine, int line,
                  std::string_view source_text = {});

void InstallErrorHandler();
void UninstallErrorHandler();
bool ErrorHandlerInstalled();

// "orv::app::Startup::Run" from a compiler's full function signature.
std::string RoutineName(const SourceLocation& where);

// A failed internal check, carrying the place of the check.
class CheckFailure : public std::logic_error {
 public:
  CheckFailure(const std::string& what, SourceLocation where)
      : std::logic_error(what), where_(where) {}
  const SourceLocation& where() const { return where_; }

 private:
  SourceLocation where_;
};

// Throws CheckFailure("Internal check failed: <what>") when `condition` is false.
void Check(bool condition, std::string_view what, SourceLocation where = SourceLocation::current());

// Hands an exception that escaped to the handler. A CheckFailure reports
// the place of its check, anything else the place given. The result is
// ErrorHandler's; when the handler is not installed the error goes to
// standard error only.
bool ReportError(const std::exception& error, SourceLocation where = SourceLocation::current());
bool ReportUnknownError(SourceLocation where = SourceLocation::current());

// Runs `body`, reporting whatever it throws. Returns false when it threw.
template <class Body>
bool RunGuarded(Body&& body, SourceLocation where = SourceLocation::current()) {
  try {
    std::forward<Body>(body)();
    return true;
  } catch (const std::exception& e) {
    ReportError(e, where);
  } catch (...) {
    ReportUnknownError(where);
  }
  return false;
}

}  // namespace orv::app
