// The application's stored values (getappinfo / setappinfo): named values the
// application keeps between runs, such as "ShowQuickTip" and "Date_Entry".
// The viewer's application object keeps none; windows that use them take a
// store from their caller and do without when given none.
#pragma once

#include <map>
#include <string>

#include "platform/table/value.h"

namespace orv::ui {

class AppValues {
 public:
  virtual ~AppValues() = default;
  // The stored value; an omitted (null) value when there is none.
  virtual Value getappinfo(const std::string& name) = 0;
  virtual void setappinfo(const std::string& name, const Value& value) = 0;
};

// Values kept for the run only.
class MemoryAppValues : public AppValues {
 public:
  Value getappinfo(const std::string& name) override {
    auto it = values.find(name);
    return it == values.end() ? Value() : it->second;
  }
  void setappinfo(const std::string& name, const Value& value) override { values[name] = value; }
  std::map<std::string, Value> values;
};

}  // namespace orv::ui
