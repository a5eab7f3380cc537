// Operating-system facts and calls the program needs, behind one interface
// so that tests can replace any of them: an old system version, a system
// folder in a temporary directory, a control factory, a self-registration
// result. `SystemOs()` is the real implementation (POSIX; Windows behind
// _WIN32). No Qt in here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv::os {

// The folder separator of this system; folder texts end in it.
#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

// True for '/' and, on Windows, also '\'.
bool IsSeparator(char c);
// `folder` with one separator at its end (unchanged when it has one; empty
// stays empty).
std::string WithSeparator(const std::string& folder);
// The folder of `file`: what comes before its last "/" or "\\" (either, as
// names from a set or a dialog may use both); empty when it has none.
std::string FolderOf(const std::string& file);

enum class CopyResult {
  kCopied,
  kExists,  // the destination was there already and is left alone
  kSourceMissing,
  kFailed,  // read or write error; no partial destination is left
};

// Result of calling a control library's self-registration entry point.
struct RegisterResult {
  bool loaded = false;  // the library could be loaded and has the entry point
  int32_t code = -1;    // the entry point's result (an HRESULT); 0 is success
};

class Os {
 public:
  virtual ~Os() = default;

  // Name and version as the system reports them, e.g. "Linux 6.1.0-13-amd64"
  // or "Windows 10.0.19045". Only ever shown, never compared.
  virtual std::string SystemDescription() = 0;
  // The major version the start-up rules compare: Windows' own on Windows,
  // 6 everywhere else (no control libraries to register there).
  virtual int MajorVersion() = 0;

  // The Windows system folder with a separator at its end; empty when the
  // system reports none (always empty off Windows).
  virtual std::string SystemFolder() = 0;
  // The temporary-files folder, ending in a separator; empty when unknown.
  virtual std::string TempFolder() = 0;
  // Root of the system drive ("c:\" on Windows, "/" elsewhere).
  virtual std::string SystemDriveRoot() = 0;

  // Free bytes for an unprivileged user on the drive or mount holding `path`.
  // False when the system cannot tell.
  virtual bool FreeSpace(const std::string& path, uint64_t* bytes) = 0;
  // Bytes of physical memory currently available.
  virtual uint64_t MemoryAvailable() = 0;

  // The current folder with a separator at its end; empty on failure.
  virtual std::string CurrentFolder() = 0;
  virtual bool SetCurrentFolder(const std::string& folder) = 0;

  virtual bool FolderExists(const std::string& path) = 0;
  // True for an existing ordinary file (not a folder).
  virtual bool FileExists(const std::string& path) = 0;
  // Names (not paths) of the ordinary files of `folder`, sorted; hidden
  // files are included, folders are not.
  virtual std::vector<std::string> ListFiles(const std::string& folder) = 0;
  // `path` with every symbolic link, "." and ".." resolved, as the system
  // finds it now; empty when it does not exist. Not pure: fakes that pass
  // the file calls to the real system get the real answer too.
  virtual std::string RealPath(const std::string& path);
  // "PATH: File name too long" when the system refuses `path` for its
  // length (longer than PATH_MAX, or a name longer than a folder takes),
  // else empty; for the message that would otherwise say "not found". Not
  // pure, as RealPath.
  virtual std::string NameTooLong(const std::string& path);
  // Copies `from` to `to`; never replaces an existing `to`.
  virtual CopyResult CopyFileNoOverwrite(const std::string& from, const std::string& to) = 0;

  // Whether an instance of the control named by its programmatic identifier
  // can be created (and is destroyed again at once). Off Windows the program
  // carries its own replacements of the controls, so this is true.
  virtual bool CanCreateControl(const std::string& prog_id) = 0;
  // Loads the library, calls its "DllRegisterServer" and unloads it.
  virtual RegisterResult RegisterControlLibrary(const std::string& library_path) = 0;
};

// The real operating system; lives for the whole run.
Os& SystemOs();

// Local calendar time of now.
struct LocalTime {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0;
};
LocalTime Now();

// Sleeps the calling thread.
void SleepMilliseconds(int ms);

}  // namespace orv::os
