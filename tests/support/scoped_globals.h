// Guards for the process-wide state a test changes: each puts back what was
// there before when it goes, also when an assertion ends the test early, so
// no later test in the same process sees the change (or a presenter that is
// gone).
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "app/presenter.h"

namespace orv::testing {

// Installs `p` as the presenter for the guard's lifetime.
class PresenterGuard {
 public:
  explicit PresenterGuard(app::Presenter* p) : previous_(app::install_presenter(p)) {}
  PresenterGuard(const PresenterGuard&) = delete;
  PresenterGuard& operator=(const PresenterGuard&) = delete;
  ~PresenterGuard() { app::install_presenter(previous_); }

 private:
  app::Presenter* previous_;
};

#ifndef _WIN32
// Sets the environment variable `name` for the guard's lifetime.
class EnvVarGuard {
 public:
  EnvVarGuard(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    setenv(name, value.c_str(), 1);
  }
  EnvVarGuard(const EnvVarGuard&) = delete;
  EnvVarGuard& operator=(const EnvVarGuard&) = delete;
  ~EnvVarGuard() {
    if (saved_)
      setenv(name_.c_str(), saved_->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }

 private:
  std::string name_;
  std::optional<std::string> saved_;
};
#endif

}  // namespace orv::testing
