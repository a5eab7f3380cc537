/*
 * Does the application object's folder, OCX and shutdown work, reaching the file system through
 * the Os pointer and logging its steps with waiting writes. Opening a show set and ending the
 * process go through replaceable callbacks, each with a fixed fallback. mchekocxdll and
 * registercontrol both copy into the system folder, and both skip a file that is already there.
 */
#include "app/forgery_app.h"

#include <cstdio>
#include <cstdlib>

#include "app/globals.h"
#include "app/log.h"

namespace orv::app {

namespace {

bool HasDllExtension(const std::string& name) {
  // Guards the unsigned subtraction below: for a name of three characters size() - 4 would wrap to
  // a huge position and substr would throw.
  if (name.size() < 4) return false;
  std::string ext = name.substr(name.size() - 4);
  for (char& c : ext) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return ext == ".DLL";
}

void LogStep(std::string_view prefix, const std::string& text) {
  SLog(gclogfile, prefix, text, /*wait=*/true);
}

}  // namespace

// os_ is set in the initialiser list because Init() already asks it for the temporary folder.
cusForgeryApp::cusForgeryApp(orv::os::Os& os) : os_(&os) { Init(); }

void cusForgeryApp::Init() { ctmp_path = cgetemppath(); }

int cusForgeryApp::mopendatashow(const std::string& folder) {
  // The opener receives this object, so it can set rcerror itself; the fallback below sets it
  // here.
  if (show_set_opener_) return show_set_opener_(*this, folder);
  // Without the show-data layer no show set can be opened.
  rcerror = "Show not open";
  return 2;
}

void cusForgeryApp::onshutdown() {
  // With a callback installed this function returns to its caller once the callback does; without
  // one it never returns.
  if (exit_) {
    exit_(0);
    return;
  }
  // At once: every log line and settings write is already on disk.
  std::fflush(nullptr);
  // _Exit runs no destructors or atexit handlers and need not flush stdio buffers, hence the
  // fflush before it.
  std::_Exit(0);
}

std::string cusForgeryApp::addpath(const std::string& file, const std::string& folder) const {
  return orv::os::WithSeparator(folder) + file;
}

std::string cusForgeryApp::cgetsystemdir() { return os_->SystemFolder(); }

std::string cusForgeryApp::cgetemppath() { return os_->TempFolder(); }

void cusForgeryApp::mchekocxdll(const std::string& ocx_folder) {
  const std::string system = orv::os::WithSeparator(cgetsystemdir());
  std::string ocx = ocx_folder;
  std::vector<std::string> files;
  // When the folder is missing, files stays empty and the loop below does nothing.
  if (os_->FolderExists(ocx)) {
    ocx = orv::os::WithSeparator(ocx);
    files = os_->ListFiles(ocx);
    LogStep(kLogRegistration, "Destination - " + system);
  }
  if (system.empty() || !os_->FolderExists(system)) return;
  for (const std::string& name : files) {
    const std::string source = ocx + name;
    const std::string destination = system + name;
    if (!os_->FileExists(source) || os_->FileExists(destination)) continue;
    // The copy result only adds a log line; the existence test after it decides the outcome. A
    // failed copy that leaves no file therefore logs two failure lines.
    if (os_->CopyFileNoOverwrite(source, destination) == orv::os::CopyResult::kFailed) {
      LogStep(kLogFailure, "Error Copy to " + destination);
    }
    if (os_->FileExists(destination)) {
      // Successful copies of other file types, such as .ocx, are not logged.
      if (HasDllExtension(name)) LogStep(kLogRegistration, "Copy " + source + " to " + destination);
    } else {
      LogStep(kLogFailure, "NOT COPY " + source + " to " + destination);
    }
  }
}

bool cusForgeryApp::registercontrol(const std::string& library, const std::string& prog_id,
                                    const std::string& folder) {
  std::string from = orv::os::WithSeparator(folder);
  if (!os_->FolderExists(from)) from.clear();  // then the bare file name is looked for
  // A control that can already be created ends the work here, before any log line or copy.
  if (os_->CanCreateControl(prog_id)) return true;

  const std::string file_name = library + ".ocx";
  const std::string destination = addpath(file_name, cgetsystemdir());
  const std::string source = from + file_name;
  LogStep(kLogRegistration, "Registration " + library);
  if (!os_->FileExists(source)) {
    LogStep(kLogFailure, "Required " + library + ".OCX file is not found!");
    return false;
  }
  if (!os_->FileExists(destination)) os_->CopyFileNoOverwrite(source, destination);
  // The file in the system folder is registered, not the source, so a copy that was already there
  // is the one used.
  orv::os::RegisterResult result = os_->RegisterControlLibrary(destination);
  if (!result.loaded || result.code != 0) {
    LogStep(kLogFailure, "Unknown error during OCX registration! " + library + ".OCX");
    return false;
  }
  LogStep(kLogInfo, "The registration has passed successfully " + library + ".OCX");
  return true;
}

bool cusForgeryApp::mchekm() {
  const std::string system = cgetsystemdir();
  // Stops at the first missing library, so the later names are not looked up.
  for (const char* codec : kVideoCodecLibraries) {
    if (!os_->FileExists(addpath(codec, system))) return false;
  }
  return true;
}

}  // namespace orv::app
