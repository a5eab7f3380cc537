/*
 * Turns a name stored in a show set into a file inside the set's media folder, or into a reason
 * why there is none. Resolve cuts the stored name to its last part, checks the folder through
 * RealFolder, tries the exact spelling except on Windows, then looks up the folded name in a
 * listing. Each candidate passes through Take, which demands an ordinary file whose real path lies
 * below the real media folder. The real path and the listing are computed on first use and kept
 * until Refresh, so files added later can go unseen until then.
 */
#include "show/media_names.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "base/text.h"
#include "platform/table/codepage.h"
#include "show/text_util.h"

namespace orv::show {
namespace {

struct FoldPair {
  char32_t from, to;
};
// Must stay sorted by ascending `from`: FoldCodePoint searches it by halving and would miss
// entries out of order.
constexpr FoldPair kFolding[] = {
#include "show/case_folding.inc"
};

// Maps one code point to exactly one. A code point without an entry in the table comes back
// unchanged.
char32_t FoldCodePoint(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
  const auto* it = std::lower_bound(std::begin(kFolding), std::end(kFolding), c,
                                    [](const FoldPair& p, char32_t v) { return p.from < v; });
  return it != std::end(kFolding) && it->from == c ? it->to : c;
}

// The lead byte carries the length mark and the top bits, each later byte six more bits. U+00E9
// gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | c >> 6));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | c >> 12));
    out->push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | c >> 18));
    out->push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

bool IsUtf8(std::string_view s) {
  char32_t cp;
  for (size_t i = 0; i < s.size();) {
    const size_t n = orv::Utf8SequenceAt(s, i, &cp);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// True when `path` is `folder` itself or lies below it (`folder` ends in a
// separator).
bool Below(const std::string& path, const std::string& folder) {
  // The separator at the end of `folder` makes the prefix test stop at a whole name:
  // "/set/SOURCE2/a" is not below "/set/SOURCE/". An empty folder, as RealFolder gives on failure,
  // contains nothing.
  return !folder.empty() && path.size() > folder.size() &&
         path.compare(0, folder.size(), folder) == 0;
}

// "/set/SOURCE/" gives "/set", "/SOURCE/" gives "/", and a bare "SOURCE/" gives ".", the current
// folder.
std::string ParentOf(const std::string& folder_with_separator) {
  std::string f = folder_with_separator;
  while (!f.empty() && os::IsSeparator(f.back())) f.pop_back();
  const size_t cut = f.find_last_of(os::kSeparator == '/' ? "/" : "\\/");
  if (cut == std::string::npos) return ".";
  // A root keeps its separator: "C:" alone is the current folder of drive C.
  const bool root = cut == 0 || (os::kSeparator == '\\' && f[cut - 1] == ':');
  return root ? f.substr(0, cut + 1) : f.substr(0, cut);
}

}  // namespace

std::string FoldNameCase(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  char32_t cp;
  for (size_t i = 0; i < utf8.size();) {
    const size_t n = orv::Utf8SequenceAt(utf8, i, &cp);
    if (n == 0) {
      // An undecodable byte is copied alone and decoding resumes at the next one, so the loop
      // always advances.
      out.push_back(utf8[i++]);
      continue;
    }
    AppendUtf8(FoldCodePoint(cp), &out);
    i += n;
  }
  return out;
}

std::string FileNamePart(std::string_view stored) {
  // Both separators count on every platform, since names stored on Windows carry backslashes that
  // other systems would take as part of the name.
  const size_t cut = stored.find_last_of("\\/");
  std::string_view name = cut == std::string_view::npos ? stored : stored.substr(cut + 1);
  if (name == "." || name == "..") return {};
  return std::string(name);
}

std::string FindMediaFolder(const std::string& show_set_folder, os::Os& os) {
  const std::string base = os::WithSeparator(show_set_folder);
  for (std::string_view name :
       {std::string_view("SOURCE"), std::string_view("Source"), std::string_view("source")}) {
    const std::string folder = base + std::string(name);
    if (os.FolderExists(folder)) return os::WithSeparator(folder);
  }
  return {};
}

MediaFolder::MediaFolder(std::string folder, os::Os& os)
    : folder_(os::WithSeparator(folder)), os_(&os) {}

MediaFolder::MediaFolder(std::string folder, os::Os& os, int code_page)
    : folder_(os::WithSeparator(folder)), os_(&os), code_page_(code_page) {}

// The optional is filled before the checks, so a failure is remembered too, as an empty text with
// its cause in folder_problem_, and is not tried again until Refresh.
const std::string& MediaFolder::RealFolder() {
  if (real_folder_) return *real_folder_;
  real_folder_.emplace();
  folder_problem_.clear();
  const std::string real = os_->RealPath(folder_);
  if (real.empty()) {
    folder_problem_ = "the media folder " + folder_ + " cannot be found";
    return *real_folder_;
  }
  // The media folder itself must not be a link that leads out of the set.
  const std::string set = os_->RealPath(ParentOf(folder_));
  // Comparing real paths catches a media folder that is itself a link: its target must still lie
  // below the real parent folder.
  if (set.empty() || !Below(real, os::WithSeparator(set))) {
    folder_problem_ = "the media folder " + folder_ + " leads outside the show set, to " + real;
    return *real_folder_;
  }
  *real_folder_ = os::WithSeparator(real);
  return *real_folder_;
}

// Success overwrites the whole result. A refusal changes only the reason and its kind, and a plain
// absence leaves `out` as the caller prepared it.
bool MediaFolder::Take(const std::string& path, ResolvedMedia* out) {
  if (!os_->FileExists(path)) {
    // Only a result still at kNotFound is refined, so an earlier, more telling refusal is not
    // overwritten.
    if (out->missing == MediaMissing::kNotFound && !os_->RealPath(path).empty()) {
      out->missing = MediaMissing::kNotRegularFile;
      out->reason = path + " is not an ordinary file";
    }
    return false;
  }
  const std::string real = os_->RealPath(path);
  if (!Below(real, RealFolder())) {
    out->missing = MediaMissing::kOutsideMediaFolder;
    out->reason = path + " is a link to " + real + ", outside the media folder";
    return false;
  }
  out->path = path;
  out->exists = true;
  out->missing = MediaMissing::kNone;
  out->reason.clear();
  return true;
}

std::string MediaFolder::AsUtf8(const std::string& listed) const {
  // Bytes that already form valid UTF-8, plain ASCII included, are never reinterpreted through the
  // code page.
  if (IsUtf8(listed)) return listed;
  const table::CodePage cp = table::CodePage::FromNumber(code_page_);
  if (!cp.known()) return listed;
  std::string utf8;
  cp.ToUtf8(listed, &utf8);
  return utf8;
}

ResolvedMedia MediaFolder::Resolve(std::string_view stored) {
  ResolvedMedia out;
  const std::string name = FileNamePart(stored);
  if (name.empty()) {
    out.missing = MediaMissing::kNoName;
    out.reason = "no file name";
    return out;
  }
  if (folder_.empty()) {
    out.missing = MediaMissing::kNoMediaFolder;
    out.reason = "the show set has no media folder";
    return out;
  }
  out.path = folder_ + name;
  if (RealFolder().empty()) {
    out.missing = MediaMissing::kMediaFolderOutsideSet;
    out.reason = folder_problem_;
    return out;
  }
  // This is the outcome if nothing below matches; Take also relies on kNotFound being set
  // beforehand.
  out.missing = MediaMissing::kNotFound;
  out.reason = name + " is not in the media folder " + folder_;
#ifndef _WIN32
  // Windows finds any spelling here; its listing below gives the file's own.
  if (Take(folder_ + name, &out)) return out;
#endif
  // Windows ignores letter case and blanks at the end of a name.
  const std::string wanted = FoldNameCase(TrimRightBlanks(name));
  if (!listing_) {
    listing_.emplace();
    // Names differing only in case share one key, so each key holds a list. The original spelling
    // is stored, because that is what opens the file.
    for (std::string& listed : os_->ListFiles(folder_))
      (*listing_)[FoldNameCase(AsUtf8(listed))].push_back(std::move(listed));
  }
  // Starts with the refusal of the exact name, if there was one; a usable file under another
  // spelling still wins over it.
  ResolvedMedia best = out;
  const auto same = listing_->find(wanted);
  // A named empty vector lets both branches of the conditional refer to existing objects, so the
  // candidate list is not copied.
  static const std::vector<std::string> kNone;
  for (const std::string& candidate : same == listing_->end() ? kNone : same->second) {
#ifndef _WIN32
    if (candidate == name) continue;  // tried above
#endif
    // Each candidate starts from the same state, so one refusal cannot leak into the next attempt.
    ResolvedMedia attempt = out;
    if (Take(folder_ + candidate, &attempt)) return attempt;
    // A refused match says more than "not found".
    if (best.missing == MediaMissing::kNotFound) best = attempt;
  }
#ifdef _WIN32
  // A name the listing does not spell (a short 8.3 name) the system may still find.
  if (best.missing == MediaMissing::kNotFound) {
    ResolvedMedia attempt = out;
    if (Take(folder_ + name, &attempt)) return attempt;
  }
#endif
  best.path = folder_ + name;
  return best;
}

}  // namespace orv::show
