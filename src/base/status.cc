/*
 * Turns a Status into text, treating the null state of a success apart from the failures.
 */
#include "base/status.h"

namespace orv {

const std::string& Status::text() const {
  // The function returns a reference, so a success needs an empty string that outlives the call.
  static const std::string kNone;
  return state_ ? state_->text : kNone;
}

std::string Status::ToString() const {
  if (!state_) return "ok";
  const char* name = "ok";
  switch (state_->code) {
    // The constructor stores no state for kOk, so a status built by it never gets here.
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
  // A corrupt status with the text "bad header" reads "corrupt: bad header"; without text,
  // "corrupt".
  return state_->text.empty() ? name : std::string(name) + ": " + state_->text;
}

}  // namespace orv
