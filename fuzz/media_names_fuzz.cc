// link: orv_show
// Stored media names from untrusted show sets, resolved against a small
// media folder made once at start: names in any letter case, Latin-1 and
// UTF-8 names, links inside and out, a FIFO, a folder. Whatever the name,
// a resolved path lies inside the media folder, and a medium found is an
// ordinary file whose real path lies inside the folder's real path.
//
// Input: byte 0 picks the code page listed names are read in; the rest is
// one stored name per line.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/os.h"
#include "show/media_names.h"

namespace {

std::string Base() {
  const char* tmp = std::getenv("TMPDIR");
  const std::string root =
      access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (tmp && *tmp ? tmp : "/tmp");
  return root + "/orv_media_names_fuzz_" + std::to_string(getpid());
}

void Touch(const std::string& path) {
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fputs("x", f);
    std::fclose(f);
  }
}

struct Fixture {
  std::string set, media;
  std::string real_media;  // with a separator at its end
};

void Remove() {
  const std::string base = Base();
  const std::string media = base + "/set/SOURCE/";
  for (const char* name : {"a.jpg", "Grandma.JPG", "caf\xe9.png", "\xc3\x84rger.png", "blank.png ",
                           "in.jpg", "out.jpg", "up", "pipe.avi", "sub/b.jpg"})
    unlink((media + name).c_str());
  rmdir((media + "sub").c_str());
  rmdir(media.c_str());
  unlink((base + "/set/outside.jpg").c_str());
  rmdir((base + "/set").c_str());
  rmdir(base.c_str());
}

const Fixture& Folder() {
  static const Fixture fixture = [] {
    Fixture f;
    const std::string base = Base();
    f.set = base + "/set/";
    f.media = f.set + "SOURCE/";
    mkdir(base.c_str(), 0700);
    mkdir(f.set.c_str(), 0700);
    mkdir(f.media.c_str(), 0700);
    mkdir((f.media + "sub").c_str(), 0700);
    for (const char* name :
         {"a.jpg", "Grandma.JPG", "caf\xe9.png", "\xc3\x84rger.png", "blank.png ", "sub/b.jpg"})
      Touch(f.media + name);
    Touch(f.set + "outside.jpg");
    (void)symlink("a.jpg", (f.media + "in.jpg").c_str());
    (void)symlink("../outside.jpg", (f.media + "out.jpg").c_str());
    (void)symlink("..", (f.media + "up").c_str());
    (void)mkfifo((f.media + "pipe.avi").c_str(), 0600);
    f.real_media = orv::os::SystemOs().RealPath(f.media) + "/";
    std::atexit(Remove);
    return f;
  }();
  return fixture;
}

// What the system sees of a path: up to its first NUL.
std::string_view Seen(const std::string& path) { return std::string_view(path.c_str()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Fixture& f = Folder();
  if (size == 0) return 0;
  static const int kCodePages[] = {1252, 1251, 1250, 437, 850, 65001, 0, 932};
  constexpr size_t kCount = sizeof kCodePages / sizeof kCodePages[0];
  // One folder per code page, kept: its listing and real paths are read once.
  static std::unique_ptr<orv::show::MediaFolder> folders[kCount];
  const size_t pick = data[0] % kCount;
  if (!folders[pick])
    folders[pick] =
        std::make_unique<orv::show::MediaFolder>(f.media, orv::os::SystemOs(), kCodePages[pick]);
  orv::show::MediaFolder& folder = *folders[pick];

  const std::string_view names(reinterpret_cast<const char*>(data) + 1, size - 1);
  size_t start = 0;
  while (start <= names.size()) {
    size_t end = names.find('\n', start);
    if (end == std::string_view::npos) end = names.size();
    const orv::show::ResolvedMedia r = folder.Resolve(names.substr(start, end - start));
    start = end + 1;
    if (r.path.empty()) {
      if (r.exists) std::abort();
      continue;
    }
    // Media folder + one file name: never a folder above or beside it.
    const std::string_view seen = Seen(r.path);
    if (seen.substr(0, f.media.size()) != f.media) std::abort();
    const std::string_view name = seen.substr(f.media.size());
    if (name.find('/') != std::string_view::npos) std::abort();
    if (!r.exists) continue;
    if (name == "." || name == ".." || r.missing != orv::show::MediaMissing::kNone) std::abort();
    struct stat st;
    if (stat(std::string(seen).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) std::abort();
    const std::string real = orv::os::SystemOs().RealPath(std::string(seen));
    if (real.size() <= f.real_media.size() ||
        real.compare(0, f.real_media.size(), f.real_media) != 0)
      std::abort();
  }
  return 0;
}
