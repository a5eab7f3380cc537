// Result of an operation that can fail: a code and, on failure, a text that
// says what went wrong and where. The table engine, the general-field decoder
// and everything above them return this one type.
//
// Success is a null pointer, so the many ok results of a record walk cost
// a pointer each; the code and text live on the heap only for a failure.
#pragma once

#include <memory>
#include <string>
#include <utility>

namespace orv {

enum class StatusCode {
  kOk = 0,
  kNotFound,         // file, alias, field or tag that does not exist
  kIoError,          // the operating system refused a read or a write
  kCorrupt,          // the file's contents contradict its format
  kLocked,           // another holder has the file or the lock
  kInvalidArgument,  // the caller asked for something impossible
  kUnsupported,      // valid format, but a feature we do not handle
  kReadOnly,         // write on a table opened for reading only
  kExists,           // create over an existing file or alias
  kEmpty,            // nothing to decode (an empty general field)
};

class [[nodiscard]] Status {
 public:
  using Code = StatusCode;

  Status() = default;
  // A status made with kOk is success, whatever the text.
  Status(Code code, std::string text)
      : state_(code == Code::kOk ? nullptr : new State{code, std::move(text)}) {}
  Status(const Status& other) : state_(other.state_ ? new State(*other.state_) : nullptr) {}
  Status& operator=(const Status& other) {
    if (this != &other) state_.reset(other.state_ ? new State(*other.state_) : nullptr);
    return *this;
  }
  Status(Status&&) noexcept = default;
  Status& operator=(Status&&) noexcept = default;

  static Status Ok() { return Status(); }
  static Status NotFound(std::string t) { return {Code::kNotFound, std::move(t)}; }
  static Status IoError(std::string t) { return {Code::kIoError, std::move(t)}; }
  static Status Corrupt(std::string t) { return {Code::kCorrupt, std::move(t)}; }
  static Status Locked(std::string t) { return {Code::kLocked, std::move(t)}; }
  static Status InvalidArgument(std::string t) { return {Code::kInvalidArgument, std::move(t)}; }
  static Status Unsupported(std::string t) { return {Code::kUnsupported, std::move(t)}; }
  static Status ReadOnly(std::string t) { return {Code::kReadOnly, std::move(t)}; }
  static Status Exists(std::string t) { return {Code::kExists, std::move(t)}; }
  static Status Empty(std::string t) { return {Code::kEmpty, std::move(t)}; }

  bool ok() const { return state_ == nullptr; }
  Code code() const { return state_ ? state_->code : Code::kOk; }
  const std::string& text() const;
  // "corrupt: <text>" and the like, for logs and tool output.
  std::string ToString() const;

 private:
  struct State {
    Code code;
    std::string text;
  };
  std::unique_ptr<State> state_;
};

}  // namespace orv
