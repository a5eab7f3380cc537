/*
 * Turns a loose list of values into a message box and returns its answer. MessageBox2 sorts the
 * values by type, reads the current settings, and lets UseCustomMessageBox choose between the
 * frmYN dialog and the application's presenter.
 */
#include "ui/message_box.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "app/forgery_app.h"
#include "app/globals.h"
#include "app/settings.h"
#include "ui/frm_yn.h"

namespace orv::ui {

// Texts and numbers are counted separately, so their order relative to each other does not matter:
// ("Sure?", 36, "Title") and ("Sure?", "Title", 36) give the same result. Values past the fifth
// are ignored.
MessageBoxArgs SortMessageBoxArgs(const std::vector<Value>& args,
                                  const std::string& default_title) {
  MessageBoxArgs out;
  int texts = 0, numbers = 0;
  const size_t n = std::min<size_t>(args.size(), 5);
  for (size_t i = 0; i < n; ++i) {
    const Value& v = args[i];
    if (v.is_text()) {
      if (texts == 0) {
        out.message = v.as_text();
        out.has_message = true;
      } else if (texts == 1) {
        out.title = v.as_text();
      } else if (texts == 2) {
        out.extra = v.as_text();
      }
      ++texts;
    } else if (v.is_numeric()) {
      const double d = v.to_double();
      // Converting infinity or NaN to int is undefined, so these become 0. Fractions are cut
      // toward zero: 2.9 gives 2.
      const int whole = std::isfinite(d) ? static_cast<int>(std::trunc(d)) : 0;
      if (numbers == 0)
        out.type = whole;
      else if (numbers == 1)
        out.timeout_ms = whole > 0 ? whole : 0;
      ++numbers;
    }
  }
  // Counts the texts instead of testing for an empty title, so a title passed as "" stays empty.
  if (texts < 2) out.title = default_title;
  return out;
}

bool UseCustomMessageBox(const MessageBoxSetting& setting) {
  if (!setting.settings_file_exists) return false;
  if (!setting.msg2off.empty() && setting.msg2off[0] == 'Y') return false;
  return setting.has_custom_font;
}

std::string DefaultMessageTitle() {
  if (app::goapp) return app::goapp->ccaption;
  return "ORV";
}

int ShowMessageBox(const MessageBoxArgs& args, app::Presenter& presenter) {
  app::MessageRequest request;
  request.text = args.message;
  request.title = args.title;
  request.type = args.type;
  request.timeout_ms = args.timeout_ms;
  return presenter.Message(request);
}

MessageBoxSetting CurrentMessageBoxSetting() {
  MessageBoxSetting setting;
  app::cusForgeryApp* a = app::goapp.get();
  if (a == nullptr || a->rcini.empty()) return setting;
  std::error_code ec;
  // With the error code overload a file system error does not throw and counts as no settings
  // file.
  setting.settings_file_exists = std::filesystem::is_regular_file(
      std::filesystem::path(std::u8string(a->rcini.begin(), a->rcini.end())), ec);
  if (setting.settings_file_exists && app::goini)
    app::goini->GetIniEntry(setting.msg2off, "Prompts", "MSG2OFF", a->rcini);
  // The custom dialog's font size is no member of this application object.
  setting.has_custom_font = false;
  return setting;
}

int MessageBox2(const std::vector<Value>& args) {
  const MessageBoxArgs sorted = SortMessageBoxArgs(args, DefaultMessageTitle());
  if (UseCustomMessageBox(CurrentMessageBoxSetting())) {
    // Saved and put back, so a box opened while another modal window is active does not clear that
    // window's flag.
    const bool modal_before = app::glmodal;
    app::glmodal = true;
    const int answer = (new frmYN(sorted))->Run();
    app::glmodal = modal_before;
    return answer;
  }
  return ShowMessageBox(sorted, app::presenter());
}

}  // namespace orv::ui
