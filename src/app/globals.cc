#include "app/globals.h"

#include <vector>

#include "app/forgery_app.h"

namespace orv::app {
namespace {

// The resets of the layers above; built on first use, so registering from
// their static initialisers is safe.
std::vector<void (*)()>& Resets() {
  static std::vector<void (*)()> resets;
  return resets;
}

}  // namespace

bool gldebug = false;
std::string gchomepath;
std::string gclogfile;
std::string gcpathshowset;
std::string gcpathgraphics;
bool glsetupvideocompression = true;
bool glmodalmode = false;
bool glmodal = false;
orv::Date gndatek_pr;
std::unique_ptr<orv::ini::oldinireg> goini;
std::unique_ptr<cusForgeryApp> goapp;

void ResetGlobals() {
  gldebug = false;
  gchomepath.clear();
  gclogfile.clear();
  gcpathshowset.clear();
  gcpathgraphics.clear();
  glsetupvideocompression = true;
  glmodalmode = false;
  glmodal = false;
  gndatek_pr = {};
  goini.reset();
  goapp.reset();
  for (void (*reset)() : Resets()) reset();
}

void OnResetGlobals(void (*reset)()) { Resets().push_back(reset); }

}  // namespace orv::app
