// Every dialog the program shows goes through one presenter: message boxes,
// the colour and file dialogs and the transient message window. The program
// installs the Qt presenter; tests install a ScriptedPresenter that answers
// without a person and records what was asked.
#pragma once

#include <deque>
#include <string>
#include <vector>

namespace orv::app {

// Message-box type codes (as Windows defines them): buttons in the low
// nibble, icon in 0xF0, default button in 0xF00.
namespace mb {
inline constexpr int kOk = 0, kOkCancel = 1, kAbortRetryIgnore = 2, kYesNoCancel = 3, kYesNo = 4,
                     kRetryCancel = 5;
inline constexpr int kIconStop = 0x10, kIconQuestion = 0x20, kIconExclamation = 0x30,
                     kIconInformation = 0x40;
inline constexpr int kDefault2 = 0x100, kDefault3 = 0x200;
// Button results; kTimedOut when the optional time-out ran out.
inline constexpr int kIdOk = 1, kIdCancel = 2, kIdAbort = 3, kIdRetry = 4, kIdIgnore = 5,
                     kIdYes = 6, kIdNo = 7, kTimedOut = -1;
}  // namespace mb

struct MessageRequest {
  std::string text;
  std::string title;
  int type = mb::kOk;
  int timeout_ms = 0;  // 0: wait for the user
};

struct FileRequest {
  bool save = false;
  std::string title;
  // Pairs "description|patterns" joined by "|", e.g. "Slideshow|*.ssv|All files (*.*)|*.*".
  std::string filter;
  std::string start_folder;
  std::string default_name;
  int filter_index = 0;  // 1-based filter entry selected first; 0 = the first
};

class Presenter {
 public:
  virtual ~Presenter() = default;
  // Returns one of the mb::kId* results.
  virtual int Message(const MessageRequest& request) = 0;
  // Colour numbers are red + 256 * green + 65536 * blue. False when cancelled.
  virtual bool ChooseColor(int initial, int* chosen) = 0;
  // Full name of the chosen file; empty when cancelled.
  virtual std::string ChooseFile(const FileRequest& request) = 0;
  // A transient, centred message window (0 = until cleared or replaced).
  virtual void ShowTransient(const std::string& text, int timeout_ms) = 0;
  virtual void ClearTransient() = 0;
};

// The installed presenter. Before any is installed, a ScriptedPresenter that
// answers the default button of every box serves (so a program without a
// screen never blocks).
Presenter& presenter();
// Installs `p` (not owned; nullptr restores the default). Returns the previous one.
Presenter* install_presenter(Presenter* p);

// Answers from queues, records every request. An empty queue answers the
// box's default button, cancels colour and file dialogs.
class ScriptedPresenter : public Presenter {
 public:
  int Message(const MessageRequest& request) override;
  bool ChooseColor(int initial, int* chosen) override;
  std::string ChooseFile(const FileRequest& request) override;
  void ShowTransient(const std::string& text, int timeout_ms) override;
  void ClearTransient() override;

  std::deque<int> message_answers;
  std::deque<int> color_answers;         // -1 = cancel
  std::deque<std::string> file_answers;  // "" = cancel

  std::vector<MessageRequest> messages;
  std::vector<int> color_requests;
  std::vector<FileRequest> file_requests;
  std::vector<std::string> transients;  // every text shown
  int transient_clears = 0;
};

// The result of pressing the default button of a box of this type.
int DefaultAnswer(int type);

}  // namespace orv::app
