/*
 * Counts the distinct media files named by the frames of one show and collects the missing ones.
 * CountShowMedia opens the set, walks the frames in playing order and hands four stored names per
 * frame to a MediaTally, which resolves each distinct name once through MediaFolder. Read problems
 * do not stop the walk: the first is kept and returned beside the partial count.
 */
#include "show/show_media.h"

#include "platform/table/table.h"
#include "show/property_string.h"
#include "show/show_set.h"
#include "show/text_util.h"

namespace orv::show {

void MediaTally::Add(std::string_view kind, std::string_view stored) {
  // The key is trimmed and folded to treat spellings as one file, while Resolve gets the stored
  // name untouched so that it can try the exact spelling first.
  std::string name = FileNamePart(stored);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.empty()) return;
  const std::string key = FoldNameCase(name);
  if (seen_.count(key) != 0) return;
  const ResolvedMedia found = folder_->Resolve(stored);
  // Missing names are remembered too, so each is reported once, under the kind that named it
  // first.
  seen_.emplace(key, found.exists);
  ++count_.files;
  if (!found.exists)
    count_.missing.push_back({std::string(kind), std::string(stored), found.path, found.reason});
}

MediaCount CountShowMedia(const std::string& folder, int64_t idshow, os::Os& os,
                          const std::atomic<bool>* cancel) {
  table::Session session;
  std::string error;
  if (OpenShowSet(session, os, folder, &error) != kShowSetOpened) {
    MediaCount out;
    out.error = error;
    return out;
  }
  MediaFolder media(FindMediaFolder(os::WithSeparator(folder), os), os);
  MediaTally tally(&media);
  std::vector<uint32_t> order;
  const table::Status listed = FramesInPlayingOrder(session, idshow, &order);
  table::TableFile& frames = session.Find(kFramesAlias)->file();
  const int field = frames.FieldIndex("property");
  std::string unread;
  if (!listed.ok()) unread = listed.ToString();
  if (field < 0 && unread.empty()) unread = frames.path() + ": no field property";
  for (size_t i = 0; field >= 0 && i < order.size(); ++i) {
    // Relaxed order is enough because the flag stands alone and no other data is handed over
    // through it.
    if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
      MediaCount out = tally.take();
      out.cancelled = true;
      return out;
    }
    Value property;
    const table::Status read = frames.Read(order[i], field, &property);
    if (!read.ok()) {
      if (unread.empty()) unread = read.ToString();
      continue;
    }
    // The views taken below point into `text`, so it must outlive the four calls; the tally copies
    // what it keeps.
    const std::string text = property.text_or_bytes();
    if (IsNo(GetPrExhView("ShowOn", text))) continue;
    tally.Add("image", GetPrExhView("IFileName", text));
    tally.Add("audio", GetPrExhView("AFileName", text));
    tally.Add("video", GetPrExhView("VFileName", text));
    tally.Add("text", GetPrExhView("TFileName", text));
  }
  MediaCount out = tally.take();
  out.error = unread;
  return out;
}

// The noun follows the total and the verb the missing ones: 1 of 12 gives "1 of 12 media files is
// missing".
std::string MissingMediaLine(const MediaCount& count) {
  if (count.missing.empty()) return {};
  const size_t n = count.missing.size();
  return std::to_string(n) + " of " + std::to_string(count.files) +
         (count.files == 1 ? " media file" : " media files") + (n == 1 ? " is" : " are") +
         " missing";
}

}  // namespace orv::show
