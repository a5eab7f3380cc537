/*
 * Unpacks a compound file held in memory into named, copied byte strings. ReadCompoundFile has
 * Open check the header and build the lookup tables in dependency order: the FAT first, then the
 * directory, mini FAT and mini stream, which are all read by following FAT chains. Streams then
 * walks the directory and collects each stream through Chain, using the tables Open left behind,
 * so it has nothing to list unless Open ran first. A bad header, FAT or directory fails the whole
 * file, while a broken mini FAT costs just the small streams.
 */
#include "platform/ole/compound_file.h"

#include <cstdint>
#include <unordered_set>

#include "platform/ole/byte_reader.h"

namespace orv::ole {

namespace {

constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr size_t kHeaderDifatEntries = 109;
constexpr size_t kDirectoryEntrySize = 128;
constexpr size_t kMaxStreams = 1024;
constexpr uint64_t kMaxTotalBytes = 64ull * 1024 * 1024;

// Reading outside `d` gives the end-of-chain mark, so a truncated table ends a chain instead of
// leading to a wrong sector. The offset is clamped because substr throws when it is past the end.
uint32_t U32(std::string_view d, size_t at) {
  Reader r(d.substr(std::min(at, d.size())));
  uint32_t v = 0;
  return r.U32(&v) ? v : kEndOfChain;
}
uint16_t U16(std::string_view d, size_t at) {
  Reader r(d.substr(std::min(at, d.size())));
  uint16_t v = 0;
  return r.U16(&v) ? v : 0;
}

class CompoundFile {
 public:
  explicit CompoundFile(std::string_view file) : file_(file) {}

  bool Open() {
    if (file_.size() < 512 || file_.substr(0, 8) != kCompoundFileSignature) return false;
    const uint16_t shift = U16(file_, 30);
    mini_shift_ = U16(file_, 32);
    if ((shift != 9 && shift != 12) || mini_shift_ != 6) return false;
    sector_size_ = size_t{1} << shift;
    cutoff_ = U32(file_, 56);
    sector_count_ = file_.size() / sector_size_;  // an upper bound on any chain's length
    // The FAT: its sectors are listed in the header's DIFAT, then in DIFAT sectors.
    const uint32_t fat_sectors = U32(file_, 44);
    if (fat_sectors > sector_count_) return false;
    std::vector<uint32_t> fat_list;
    for (size_t i = 0; i < kHeaderDifatEntries && fat_list.size() < fat_sectors; ++i)
      fat_list.push_back(U32(file_, 76 + 4 * i));
    uint32_t difat = U32(file_, 68);
    for (size_t guard = 0; fat_list.size() < fat_sectors && difat <= kMaxRegularSector; ++guard) {
      if (guard > sector_count_) return false;
      const std::string_view sector = Sector(difat);
      if (sector.empty()) return false;
      // The last u32 of a DIFAT sector links to the next one, so a 512-byte sector lists 127 FAT
      // sectors and keeps the link at byte 508.
      for (size_t i = 0; i + 1 < sector_size_ / 4 && fat_list.size() < fat_sectors; ++i)
        fat_list.push_back(U32(sector, 4 * i));
      difat = U32(sector, sector_size_ - 4);
    }
    // Concatenated in list order, so fat_[n] is the successor of sector n: with 512-byte sectors,
    // sector 130 is entry 2 of the second FAT sector.
    for (uint32_t s : fat_list) {
      const std::string_view sector = Sector(s);
      if (sector.empty()) return false;
      for (size_t i = 0; i < sector_size_ / 4; ++i) fat_.push_back(U32(sector, 4 * i));
    }
    if (!Chain(fat_, U32(file_, 48), /*mini=*/false, UINT64_MAX, &directory_)) return false;
    if (directory_.size() < kDirectoryEntrySize) return false;
    // The mini FAT and the mini stream (the root entry's data).
    std::string mini_fat_bytes;
    if (U32(file_, 64) > 0 && Chain(fat_, U32(file_, 60), false, UINT64_MAX, &mini_fat_bytes)) {
      for (size_t i = 0; i + 4 <= mini_fat_bytes.size(); i += 4)
        mini_fat_.push_back(U32(mini_fat_bytes, i));
    }
    const std::string_view root = std::string_view(directory_).substr(0, kDirectoryEntrySize);
    if (static_cast<unsigned char>(root[66]) == 5)
      Chain(fat_, U32(root, 116), false, U32(root, 120), &mini_stream_);
    return true;
  }

  void Streams(std::vector<CompoundStream>* out) {
    uint64_t total = 0;
    for (size_t at = 0; at + kDirectoryEntrySize <= directory_.size() && out->size() < kMaxStreams;
         at += kDirectoryEntrySize) {
      const std::string_view entry = std::string_view(directory_).substr(at, kDirectoryEntrySize);
      if (static_cast<unsigned char>(entry[66]) != 2) continue;  // not a stream
      const uint64_t size = U32(entry, 120);  // the high half is 0 in version 3 files
      // total never exceeds the cap, so the subtraction cannot wrap. The first stream that would
      // pass it ends the listing; those already collected stay.
      if (size > kMaxTotalBytes - total) break;
      CompoundStream stream;
      const size_t name_bytes = std::min<size_t>(U16(entry, 64), 64);
      for (size_t i = 0; i + 1 < name_bytes; i += 2) {
        const uint16_t unit = U16(entry, i);
        if (unit == 0) break;
        stream.name.push_back(unit < 0x100 ? static_cast<char>(unit) : '?');
      }
      const bool mini = size < cutoff_;
      if (!Chain(mini ? mini_fat_ : fat_, U32(entry, 116), mini, size, &stream.data)) continue;
      total += size;
      out->push_back(std::move(stream));
    }
  }

 private:
  std::string_view Sector(uint32_t n) const {
    // Computed in 64 bits, as (n + 1) * sector_size_ can pass 32 bits. A sector cut off by the end
    // of the file counts as missing.
    const uint64_t at = (uint64_t{n} + 1) * sector_size_;
    if (n > kMaxRegularSector || at + sector_size_ > file_.size()) return {};
    return file_.substr(at, sector_size_);
  }

  std::string_view MiniSector(uint32_t n) const {
    const size_t size = size_t{1} << mini_shift_;
    const uint64_t at = uint64_t{n} * size;
    if (at + size > mini_stream_.size()) return {};
    return std::string_view(mini_stream_).substr(at, size);
  }

  // Follows a chain from `start` and appends its sectors, up to `limit` bytes.
  bool Chain(const std::vector<uint32_t>& table, uint32_t start, bool mini, uint64_t limit,
             std::string* out) const {
    out->clear();
    uint32_t sector = start;
    std::unordered_set<uint32_t> visited;  // as long as the chain, not as the table
    while (sector != kEndOfChain && out->size() < limit) {
      if (sector >= table.size() || !visited.insert(sector).second)
        return false;  // a broken link or a loop
      const std::string_view bytes = mini ? MiniSector(sector) : Sector(sector);
      if (bytes.empty()) return false;
      // The last sector is cut to the limit: a 700-byte stream in 512-byte sectors takes 512
      // bytes, then 188.
      out->append(bytes.substr(
          0, static_cast<size_t>(std::min<uint64_t>(bytes.size(), limit - out->size()))));
      sector = table[sector];
    }
    // Without a limit, reaching the end mark is success; with one, a chain that ends before
    // `limit` bytes is a failure. A limit of 0 succeeds without looking at the table.
    return limit == UINT64_MAX || out->size() == limit;
  }

  std::string_view file_;
  size_t sector_size_ = 512;
  uint16_t mini_shift_ = 6;
  uint32_t cutoff_ = 4096;
  size_t sector_count_ = 0;
  std::vector<uint32_t> fat_;
  std::vector<uint32_t> mini_fat_;
  std::string directory_;
  std::string mini_stream_;
};

}  // namespace

bool ReadCompoundFile(std::string_view file, std::vector<CompoundStream>* streams) {
  streams->clear();
  CompoundFile cf(file);
  if (!cf.Open()) return false;
  cf.Streams(streams);
  return true;
}

}  // namespace orv::ole
