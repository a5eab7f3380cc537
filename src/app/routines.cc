/*
 * Ends the program through the application object, finds files whatever the case of their names,
 * and accepts every folder for writing.
 */
#include "app/routines.h"

#include "app/forgery_app.h"
#include "app/globals.h"

namespace orv::app {

namespace {

// Works on ASCII alone, independent of the locale; bytes outside A to Z pass unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string IsValidPathUAC(const std::string&, const std::string&) { return {}; }

bool ShutDown() {
  if (!goapp) return false;
  goapp->onshutdown();
  return true;
}

std::string FindFileIgnoringCase(const std::string& folder, const std::string& name,
                                 orv::os::Os& os) {
  // The exact spelling wins even when another file differs only in case; otherwise the first match
  // in listing order is returned.
  if (os.FileExists(orv::os::WithSeparator(folder) + name)) return name;
  for (const std::string& candidate : os.ListFiles(folder)) {
    if (EqualsIgnoreCase(candidate, name)) return candidate;
  }
  return {};
}

}  // namespace orv::app
