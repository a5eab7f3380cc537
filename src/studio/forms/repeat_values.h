// Repeat-value lists: for each entry field of each window the last fifteen
// values the user typed, most recent first (F3 steps through them, Ctrl+F3
// offers them all), kept in the free tables Repeat, Repeat_R and Repeat_S of
// the repeat folder.
//
// Repeat.DBF, one row per value:
//   form_name  C 30   the window's name, upper case
//   cont_name  C 30   the name of the control's container, upper case
//   field_name C 30   the field name, upper case; "-1" on a retired row
//   rep_value  M      the value's text, trimmed (numbers as decimal text)
//   sequence   I 4    rank, 1 for the most recent; 0 on a retired row
//   tags: deleted (DELETED()), byfield (field_name), byseq (sequence)
// A retired row is also marked deleted and is reused for the next new value.
// Repeat_R (rep_num N 10, sequence I) and Repeat_S (rep_maj N 10, rep_sub M,
// sequence I) are created alongside with the tags deleted and byseq.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/table/value.h"
#include "ui/myformsecondary.h"
#include "ui/text_box_host.h"

namespace orv::table {
class Session;
}

namespace orv::ui {

class mygrid;

// Most values one list keeps.
inline constexpr int kRepeatListSize = 15;
// Aliases of the three tables and of the choice table.
inline constexpr const char* kRepeatAlias = "repeat";
inline constexpr const char* kRepeatRAlias = "repeat_r";
inline constexpr const char* kRepeatSAlias = "repeat_s";
inline constexpr const char* kChoiceAlias = "curlist";

// Where the tables live.
struct RepeatPlaces {
  std::string repeat_directory;  // the application's repeat folder; may be empty
  std::string default_folder;    // the per-user default (gcpathrepeat)
  std::string project_ini;       // receives "Advanced", "RepeatDirectory" on fallback
  std::string tmp_session;       // folder of curList.dbf
};

// The Ctrl+F3 list window: shows curList in rank order; OK leaves the choice
// as the current row, Cancel closes curList.
class frmCTRLF3list : public myformsecondary {
  Q_OBJECT
 public:
  explicit frmCTRLF3list(table::Session& session, QWidget* parent = nullptr);
  mygrid* grdList;
  void OkClicked() override;
  bool mcancel() override;

 private:
  table::Session& session_;
};

class RepeatLists {
 public:
  RepeatLists(table::Session& session, RepeatPlaces places);

  // Opens the three tables shared, creating them (or, with `recreate`, all
  // of them anew) when needed. False when they cannot be opened.
  bool mkRepeat(bool recreate = false);
  // Files `value` as the most recent value of its list.
  void reppush(const std::string& field_name, const Value& value, const std::string& window_name,
               const std::string& container_name);
  // The value after `value` in rank order (F3).
  Value repeat(const Value& value, const std::string& field_name, const std::string& container_name,
               const std::string& window_name);
  // The value the user chose from the whole list (Ctrl+F3), or empty.
  Value replist(const Value& value, const std::string& field_name,
                const std::string& container_name, const std::string& window_name);

  // The values of a list in rank order (for the list window and tests).
  std::vector<std::string> Values(const std::string& field_name, const std::string& container_name,
                                  const std::string& window_name);
  // The folder the tables are in once mkRepeat has run.
  const std::string& folder() const { return folder_; }

  // The window name as the application standardizes it (mstandf); the
  // viewer's application has no rule of its own, so names stay as they come.
  std::function<std::string(const std::string&)> mstandf;
  // Shows the list window modally; tests may replace it.
  std::function<void(frmCTRLF3list&)> show_list;

 private:
  struct Row {
    uint32_t recno;
    int sequence;
    std::string value;
  };
  std::vector<Row> ListRows(const std::string& window, const std::string& container,
                            const std::string& field);
  std::string Standard(const std::string& window) const;
  table::Session& session_;
  RepeatPlaces places_;
  std::string folder_;
};

// The boxes' repeat-value operations answered from a RepeatLists: an
// application that keeps the lists installs it (install_text_box_host), and
// the boxes' changed values, F3 and Ctrl+F3 then reach the lists.
class RepeatListsHost : public TextBoxHost {
 public:
  explicit RepeatListsHost(RepeatLists& lists) : lists_(lists) {}
  void reppush(const std::string& name, const Value& value, const std::string& form_name,
               const std::string& container_name) override {
    lists_.reppush(name, value, form_name, container_name);
  }
  Value repeat(const Value& value, const std::string& name, const std::string& container_name,
               const std::string& form_name) override {
    return lists_.repeat(value, name, container_name, form_name);
  }
  Value replist(const Value& value, const std::string& name, const std::string& container_name,
                const std::string& form_name) override {
    return lists_.replist(value, name, container_name, form_name);
  }

 private:
  RepeatLists& lists_;
};

// True when a value is never filed: empty, ending with "=", or a zero ("0",
// or two zeros joined by ".", "-", ";" or ":").
bool NotFiled(const std::string& trimmed_value);

}  // namespace orv::ui
