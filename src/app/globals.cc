#include "app/globals.h"

#include "app/forgery_app.h"

namespace orv::app {

bool gldebug = false;
std::string gchomepath;
std::string gclogfile;
std::string gcpathshowset;
std::string gcpathgraphics;
bool glsetupvideocompression = true;
bool glmodalmode = false;
bool glmodal = false;
orv::Date gndatek_pr;
std::unique_ptr<std::vector<ReminderRow>> gaReminders;
std::unique_ptr<orv::ini::oldinireg> goini;
std::unique_ptr<cusForgeryApp> goapp;
orv::player::frmShow* goslideshow = nullptr;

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
  gaReminders.reset();
  goini.reset();
  goapp.reset();
  goslideshow = nullptr;
}

}  // namespace orv::app
