/*
 * Creates a pair of files beside a target, then either renames the first to the target or removes
 * both. Create registers each file for removal on termination as soon as it exists; Commit and
 * Discard take that back once the temporary name is gone. An open descriptor marks a file that
 * Discard still has to remove. LeftoverPid reads the process id back out of such names for
 * RemoveStaleLeftovers.
 */
#include "export/temporary_output.h"

#include <filesystem>
#include <random>
#include <system_error>

#include "platform/os/termination.h"

namespace orv::video {
namespace fs = std::filesystem;
namespace {

constexpr int kRandomLetters = 6;
constexpr int kAttempts = 100;

// Going through u8string has the bytes taken as UTF-8, whatever the platform's own narrow encoding
// is.
fs::path Utf8Path(const std::string& s) { return fs::path(std::u8string(s.begin(), s.end())); }

std::string Utf8(const fs::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

std::string RandomLetters() {
  static std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<int> letter(0, 25);
  std::string s;
  for (int i = 0; i < kRandomLetters; ++i) s += static_cast<char>('a' + letter(generator));
  return s;
}

bool AllDigits(const std::string& s) {
  // At most ten digits, so std::stoll in LeftoverPid cannot overflow.
  if (s.empty() || s.size() > 10) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool AllLetters(const std::string& s) {
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  return !s.empty();
}

// The last point-separated part of `s`, cut off it.
std::string CutLastPart(std::string* s) {
  const size_t dot = s->find_last_of('.');
  if (dot == std::string::npos) return {};
  std::string part = s->substr(dot + 1);
  s->resize(dot);
  return part;
}

}  // namespace

TemporaryOutput::~TemporaryOutput() { Discard(); }

bool TemporaryOutput::Create(const std::string& target, std::string* error) {
  Discard();
  target_ = target;
  const fs::path t = Utf8Path(target);
  const std::string stem = os::BesideTargetPrefix(Utf8(t.filename()), os::CurrentProcessId());
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string video = Utf8(t.parent_path() / Utf8Path(stem + RandomLetters() + ".part"));
    const os::NewFile::Result made = video_.Create(video, /*owner_only=*/false, error);
    if (made == os::NewFile::Result::kExists) continue;
    if (made == os::NewFile::Result::kFailed) return false;
    os::RemoveOnTermination(video);
    const std::string data = video + ".data";
    const os::NewFile::Result side = data_.Create(data, /*owner_only=*/true, error);
    if (side == os::NewFile::Result::kCreated) {
      os::RemoveOnTermination(data);
      return true;
    }
    // Without its data file the video of this attempt goes too, before new letters are tried.
    Discard();
    if (side == os::NewFile::Result::kFailed) return false;
  }
  *error = "no free temporary name beside " + target;
  return false;
}

std::string TemporaryOutput::data_location() const {
  const std::string reopen = data_.ReopenName();
  return reopen.empty() ? data_.path() : reopen;
}

bool TemporaryOutput::Commit(std::string* error) {
  std::error_code ec;
  // If this fails both files stay open and registered, so Discard can still remove them.
  fs::rename(Utf8Path(video_.path()), Utf8Path(target_), ec);
  if (ec) {
    *error = ec.message();
    return false;
  }
  os::RemoveOnTermination(video_.path(), false);
  // Closed first, so that Discard passes over the video and removes only the data file.
  video_.Close();
  Discard();
  return true;
}

void TemporaryOutput::Discard() {
  for (os::NewFile* f : {&video_, &data_}) {
    const std::string path = f->path();
    const bool open = f->descriptor() >= 0;
    f->Close();
    if (!open) continue;
    std::error_code ec;
    fs::remove(Utf8Path(path), ec);
    os::RemoveOnTermination(path, false);
  }
}

int LeftoverPid(const std::string& name) {
  if (name.size() < 2 || name[0] != '.') return 0;
  std::string s = name;
  for (const char* end : {".part.data", ".part"}) {
    const std::string e = end;
    if (s.size() > e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0) {
      s.resize(s.size() - e.size());
      std::string last = CutLastPart(&s);
      // ".a.mp4.1234.qwerty.part" yields "qwerty" first, so the part before it, 1234, is taken;
      // without a random part 1234 comes up at once.
      if (static_cast<int>(last.size()) == kRandomLetters && AllLetters(last))
        last = CutLastPart(&s);
      // ".NAME.PID": something must be left for NAME.
      if (!AllDigits(last) || s.size() < 2) return 0;
      const long long pid = std::stoll(last);
      // Ten digits can exceed an int: 9999999999 gives 0, as does a process id of zero.
      return pid > 0 && pid <= 0x7FFFFFFF ? static_cast<int>(pid) : 0;
    }
  }
  return 0;
}

int RemoveStaleLeftovers(const std::string& target) {
  fs::path folder = Utf8Path(target).parent_path();
  // A bare file name has no parent path; its folder is the current one.
  if (folder.empty()) folder = ".";
  return os::RemoveLeftoversOfGoneProcesses(Utf8(folder), LeftoverPid);
}

}  // namespace orv::video
