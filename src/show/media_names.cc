#include "show/media_names.h"

#include "show/text_util.h"

namespace orv::show {

std::string FileNamePart(std::string_view stored) {
  const size_t cut = stored.find_last_of("\\/");
  std::string_view name = cut == std::string_view::npos ? stored : stored.substr(cut + 1);
  if (name == "." || name == "..") return {};
  return std::string(name);
}

std::string FindMediaFolder(const std::string& show_set_folder, os::Os& os) {
  const std::string base = os::WithSeparator(show_set_folder);
  for (std::string_view name : {std::string_view("SOURCE"), std::string_view("Source"),
                                std::string_view("source")}) {
    const std::string folder = base + std::string(name);
    if (os.FolderExists(folder)) return os::WithSeparator(folder);
  }
  return {};
}

MediaFolder::MediaFolder(std::string folder, os::Os& os)
    : folder_(os::WithSeparator(folder)), os_(&os) {}

ResolvedMedia MediaFolder::Resolve(std::string_view stored) {
  ResolvedMedia out;
  const std::string name = FileNamePart(stored);
  if (name.empty() || folder_.empty()) return out;
  out.path = folder_ + name;
#ifndef _WIN32
  // Windows finds any spelling here; the listing below gives the file's own.
  if (os_->FileExists(out.path)) {
    out.exists = true;
    return out;
  }
#endif
  // Windows also ignores blanks at the end of a name.
  const std::string_view wanted = TrimRightBlanks(name);
  if (!listing_) listing_ = os_->ListFiles(folder_);
  for (const std::string& candidate : *listing_) {
    if (EqualsIgnoreCase(candidate, wanted)) {
      out.path = folder_ + candidate;
      out.exists = os_->FileExists(out.path);
      if (out.exists) return out;
    }
  }
  out.path = folder_ + name;
  return out;
}

std::string EmbeddedMediaName(EmbeddedKind kind, std::string_view type_letter, int64_t number,
                              std::string_view extension) {
  std::string name(1, static_cast<char>(kind));
  name.append(type_letter);
  name.append(ZeroPadded(number, 6));
  if (!extension.empty()) {
    name.push_back('.');
    name.append(extension);
  }
  return name;
}

std::string ThumbnailName(int64_t exhibit_number) {
  return "Th" + ZeroPadded(exhibit_number, 6) + ".jpg";
}

}  // namespace orv::show
