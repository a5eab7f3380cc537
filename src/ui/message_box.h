// MessageBox2: the one routine that shows a message or asks a question.
//
// Its arguments come in any order and are sorted by type: texts are the
// message, the title and an extra text (in that order), numbers the box type
// and the time-out in milliseconds; other values (logical, omitted) are ignored.
#pragma once

#include <string>
#include <vector>

#include "app/presenter.h"
#include "platform/table/value.h"

namespace orv::ui {

struct MessageBoxArgs {
  std::string message;
  std::string title;
  std::string extra;  // shown by the custom dialog only
  int type = 0;
  int timeout_ms = 0;
  bool has_message = false;
};

// Sorts up to five arguments; later ones are ignored. `default_title` stands in
// when no second text is given.
MessageBoxArgs SortMessageBoxArgs(const std::vector<Value>& args, const std::string& default_title);

// What decides between the native box and the custom dialog.
struct MessageBoxSetting {
  bool settings_file_exists = false;  // the application's settings file is named and present
  std::string msg2off;                // "Prompts" / "MSG2OFF" as stored
  bool has_custom_font = false;       // the application defines the custom dialog's font size
};

// The setting as the application object and the settings file give it now.
MessageBoxSetting CurrentMessageBoxSetting();

// True when the custom dialog is to be shown; the viewer's application object
// has no custom dialog font, so there it is always the native box.
bool UseCustomMessageBox(const MessageBoxSetting& setting);

// The caption boxes get when no title is given: the application's caption
// when it is a text, else "ORV".
std::string DefaultMessageTitle();

// Shows the box through `presenter` and returns the button code.
int ShowMessageBox(const MessageBoxArgs& args, app::Presenter& presenter);

// The program's routine: sorts, fills in the defaults from the application
// object and shows the box through the installed presenter.
int MessageBox2(const std::vector<Value>& args);

// Turns a C++ argument into the program's value.
inline Value AnyValue(const Value& v) { return v; }
inline Value AnyValue(const std::string& s) { return Value::text(s); }
inline Value AnyValue(const char* s) { return Value::text(s ? s : ""); }
inline Value AnyValue(int n) { return Value::number(n); }
inline Value AnyValue(double n) { return Value::number(n); }
inline Value AnyValue(bool b) { return Value::logical(b); }

template <typename... A>
requires(sizeof...(A) <= 5) int MessageBox2(const A&... args) {
  return MessageBox2(std::vector<Value>{AnyValue(args)...});
}

}  // namespace orv::ui
