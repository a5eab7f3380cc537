// The application operations the text and edit boxes call: the read-only
// notice's owner, the context-menu key, text macros, the paste trigger, the
// memo editor, the repeat-value lists and the right-click editor. None of
// them is part of the box library; an application installs a host that
// offers the ones it has. Without a host (as in the viewer) the boxes do
// without: no macros, no memo editor, nothing filed in repeat lists.
#pragma once

#include <QString>

#include "platform/table/value.h"

class QWidget;

namespace orv::ui {

// Kinds of box a text macro expands in.
inline constexpr int kMacroTextBox = 9;
inline constexpr int kMacroEditBox = 10;

// What the boxes tell the application's memo editor about the box it edits.
struct MemoRequest {
  QString value;
  QString title;  // rctitle when rltitle is set and rctitle is not empty
  QWidget* box = nullptr;
  QString rcrco;
  QString rcname, rcparentcont, rcformname;  // the box's, its container's and its window's names
};

class TextBoxHost {
 public:
  virtual ~TextBoxHost() = default;
  // True while the context-menu key is down (mismenukeyon).
  virtual bool mismenukeyon() { return false; }
  // Expands the Shift+key macro `key_code` in `box` (mtextmacro); true when
  // a macro took the key.
  virtual bool mtextmacro(int key_code, int kind, QWidget* box) { return false; }
  // Called after a paste or copy from a text box (mtriggerins).
  virtual void mtriggerins() {}
  // Opens the memo editor on an edit box's value (openmemo, F7).
  virtual void openmemo(const MemoRequest& request) {}
  // The right-click editor (meditdata of roRclickObj); false when the
  // application holds none, and the right-click is forwarded instead.
  virtual bool meditdata(QWidget* box) { return false; }
  // Repeat-value lists: file a changed value; the next value (F3); the
  // value chosen from the whole list (Ctrl+F3). Empty answers change nothing.
  virtual void reppush(const std::string& name, const Value& value, const std::string& form_name,
                       const std::string& container_name) {}
  virtual Value repeat(const Value& value, const std::string& name,
                       const std::string& container_name, const std::string& form_name) {
    return {};
  }
  virtual Value replist(const Value& value, const std::string& name,
                        const std::string& container_name, const std::string& form_name) {
    return {};
  }
};

// The installed host; nullptr when the application offers none.
TextBoxHost* text_box_host();
// Installs `host` (not owned; nullptr removes it). Returns the previous one.
TextBoxHost* install_text_box_host(TextBoxHost* host);

}  // namespace orv::ui
