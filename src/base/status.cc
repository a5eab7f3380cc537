#include "base/status.h"

namespace orv {

std::string Status::ToString() const {
  const char* name = "ok";
  switch (code_) {
    case Code::kOk:
      return "ok";
    case Code::kNotFound:
      name = "not found";
      break;
    case Code::kIoError:
      name = "i/o error";
      break;
    case Code::kCorrupt:
      name = "corrupt";
      break;
    case Code::kLocked:
      name = "locked";
      break;
    case Code::kInvalidArgument:
      name = "invalid argument";
      break;
    case Code::kUnsupported:
      name = "unsupported";
      break;
    case Code::kReadOnly:
      name = "read only";
      break;
    case Code::kExists:
      name = "exists";
      break;
    case Code::kEmpty:
      name = "empty";
      break;
  }
  return text_.empty() ? name : std::string(name) + ": " + text_;
}

}  // namespace orv
