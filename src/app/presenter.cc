/*
 * Routes boxes and dialogs to the installed presenter, or to a scripted fallback while none is
 * installed. The scripted one records each request first, then takes the front answer of the
 * matching queue. With no message answer queued, DefaultAnswer works the button out of the type
 * code.
 */
#include "app/presenter.h"

#include <utility>

namespace orv::app {

namespace {

Presenter* g_installed = nullptr;

}  // namespace

Presenter& presenter() {
  // Answers the default button of every box, so that a program without a
  // screen never blocks.
  static ScriptedPresenter fallback;
  return g_installed ? *g_installed : fallback;
}

// Handing back the old pointer lets a caller put it back later.
Presenter* install_presenter(Presenter* p) { return std::exchange(g_installed, p); }

// The low nibble picks the row, so the rows must keep the order of the codes kOk to kRetryCancel.
// Type 0x124 gives row 4 and index 1, hence kIdNo.
int DefaultAnswer(int type) {
  // Buttons of each box type, left to right.
  static constexpr int kButtons[][3] = {
      {mb::kIdOk, 0, 0},                            // kOk
      {mb::kIdOk, mb::kIdCancel, 0},                // kOkCancel
      {mb::kIdAbort, mb::kIdRetry, mb::kIdIgnore},  // kAbortRetryIgnore
      {mb::kIdYes, mb::kIdNo, mb::kIdCancel},       // kYesNoCancel
      {mb::kIdYes, mb::kIdNo, 0},                   // kYesNo
      {mb::kIdRetry, mb::kIdCancel, 0},             // kRetryCancel
  };
  int buttons = type & 0xF;
  if (buttons > mb::kRetryCancel) return mb::kIdOk;
  int index = (type & 0xF00) >> 8;  // kDefault2 -> 1, kDefault3 -> 2
  // A default beyond the box's buttons falls back to the first: 0x204 names a third button of a
  // yes/no box and gives kIdYes.
  if (index > 2 || kButtons[buttons][index] == 0) index = 0;
  return kButtons[buttons][index];
}

int ScriptedPresenter::Message(const MessageRequest& request) {
  messages.push_back(request);
  if (message_answers.empty()) return DefaultAnswer(request.type);
  int answer = message_answers.front();
  message_answers.pop_front();
  return answer;
}

bool ScriptedPresenter::ChooseColor(int initial, int* chosen) {
  color_requests.push_back(initial);
  if (color_answers.empty()) return false;
  int answer = color_answers.front();
  color_answers.pop_front();
  // A negative answer is used up like any other, but leaves *chosen unwritten.
  if (answer < 0) return false;
  *chosen = answer;
  return true;
}

std::string ScriptedPresenter::ChooseFile(const FileRequest& request) {
  file_requests.push_back(request);
  if (file_answers.empty()) return {};
  std::string answer = std::move(file_answers.front());
  file_answers.pop_front();
  return answer;
}

void ScriptedPresenter::ShowTransient(const std::string& text, int timeout_ms) {
  transients.push_back(text);
}

void ScriptedPresenter::ClearTransient() { ++transient_clears; }

}  // namespace orv::app
