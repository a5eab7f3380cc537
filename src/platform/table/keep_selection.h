// Keeps a session's selected work area across a block that selects others:
// the area selected on construction is selected again on destruction.
#pragma once

#include "platform/table/table.h"

namespace orv::table {

class KeepSelection {
 public:
  explicit KeepSelection(Session& s) : session_(s), area_(s.selected_area()) {}
  ~KeepSelection() { (void)session_.SelectArea(area_); }
  KeepSelection(const KeepSelection&) = delete;
  KeepSelection& operator=(const KeepSelection&) = delete;

 private:
  Session& session_;
  int area_;
};

}  // namespace orv::table
