/*
 * Makes a set of record changes atomic by saving what they will overwrite before touching the
 * table. Commit gathers the before-images into a Journal, Serialize turns it into bytes for the
 * journal file, and only then are the changes applied. Undo is the one way back, used by Commit
 * after a failed write and by RecoverTransaction after Parse has accepted a leftover file. The
 * journal's existence marks the transaction as open, so it is removed only after the table has
 * been synced, whether with the new contents or the restored ones.
 */
#include "platform/table/transaction.h"

#include <cstring>
#include <memory>

#include "platform/file/file.h"

namespace orv::table {

using file::File;

namespace {

constexpr char kMagic[8] = {'O', 'R', 'V', 'T', 'J', 'N', '1', '\0'};
constexpr char kTrailer[8] = {'C', 'O', 'M', 'P', 'L', 'E', 'T', 'E'};

bool IsMemoField(const FieldDef& f) {
  return f.type == FieldType::kMemo || f.type == FieldType::kGeneral || f.type == FieldType::kBlob;
}

// Appends the low byte first on any machine, so 258 (0x0102) becomes 02 01 00 00; u32 in Parse
// reverses it.
void PutU32(std::string* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The before-image of one record.
struct Image {
  uint32_t recno = 0;
  // Exactly record_length bytes: they are stored without a length of their own, and Parse cuts
  // them out by the journal's record_length.
  std::string bytes;
  std::vector<std::pair<uint32_t, Value>> memos;  // field, old value
};

struct Journal {
  uint32_t record_count = 0;
  uint32_t record_length = 0;
  std::vector<Image> images;
};

// The header takes 20 bytes (magic 8, three numbers of 4), an image 8 plus its record and memos, a
// memo 9 plus its data, the trailer 8. One 10-byte record without memos gives 20 + 18 + 8 = 46
// bytes. Any change to this layout must be made in Parse too.
std::string Serialize(const Journal& j) {
  std::string out(kMagic, sizeof kMagic);
  PutU32(&out, j.record_count);
  PutU32(&out, j.record_length);
  PutU32(&out, static_cast<uint32_t>(j.images.size()));
  for (const Image& im : j.images) {
    PutU32(&out, im.recno);
    out += im.bytes;
    PutU32(&out, static_cast<uint32_t>(im.memos.size()));
    for (const auto& [field, value] : im.memos) {
      PutU32(&out, field);
      // 0 is null, 1 text, 2 binary; the kind is kept so that Undo writes back a null rather than
      // an empty text, and bytes rather than text.
      const char kind = value.is_null() ? 0 : (value.kind() == Value::Kind::Binary ? 2 : 1);
      out.push_back(kind);
      const std::string data = value.is_null() ? std::string() : value.text_or_bytes();
      PutU32(&out, static_cast<uint32_t>(data.size()));
      out += data;
    }
  }
  out.append(kTrailer, sizeof kTrailer);
  return out;
}

// Reads a journal; false when it is incomplete or not one of ours.
bool Parse(const std::string& in, Journal* j) {
  size_t at = 0;
  // Each read is checked against the end first, so a journal cut off at any point makes Parse
  // return false.
  auto need = [&](size_t n) { return at + n <= in.size(); };
  auto u32 = [&](uint32_t* v) {
    if (!need(4)) return false;
    *v = 0;
    for (int i = 0; i < 4; ++i) *v |= uint32_t{static_cast<uint8_t>(in[at + i])} << (8 * i);
    at += 4;
    return true;
  };
  if (!need(sizeof kMagic) || std::memcmp(in.data(), kMagic, sizeof kMagic) != 0) return false;
  at += sizeof kMagic;
  uint32_t count = 0;
  if (!u32(&j->record_count) || !u32(&j->record_length) || !u32(&count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    Image im;
    uint32_t memos = 0;
    if (!u32(&im.recno) || !need(j->record_length)) return false;
    im.bytes = in.substr(at, j->record_length);
    at += j->record_length;
    if (!u32(&memos)) return false;
    for (uint32_t m = 0; m < memos; ++m) {
      uint32_t field = 0, length = 0;
      if (!u32(&field) || !need(1)) return false;
      const char kind = in[at++];
      if (!u32(&length) || !need(length)) return false;
      std::string data = in.substr(at, length);
      at += length;
      im.memos.emplace_back(field, kind == 0   ? Value()
                                   : kind == 2 ? Value::binary(std::move(data))
                                               : Value::text(std::move(data)));
    }
    j->images.push_back(std::move(im));
  }
  // The trailer must also be the very end of the data; bytes after it make the journal invalid.
  return need(sizeof kTrailer) && std::memcmp(in.data() + at, kTrailer, sizeof kTrailer) == 0 &&
         at + sizeof kTrailer == in.size();
}

Status ReadWhole(const std::string& path, std::string* out) {
  std::unique_ptr<File> f;
  Status s = File::Open(path, File::Mode::kRead, &f);
  if (!s.ok()) return s;
  uint64_t size = 0;
  s = f->Size(&size);
  if (!s.ok()) return s;
  out->assign(size, '\0');
  size_t got = 0;
  s = f->ReadAt(0, out->data(), out->size(), &got);
  out->resize(got);
  return s;
}

// Writes the before-images back, newest change last undone first.
Status Undo(TableFile& file, const Journal& j) {
  Status s = file.Refresh();
  if (!s.ok()) return s;
  for (auto it = j.images.rbegin(); it != j.images.rend(); ++it) {
    if (it->recno > file.record_count()) continue;
    // The raw record goes back first, then its memos through Write; the other order would let the
    // old raw bytes replace whatever Write stores in the record.
    s = file.WriteRawRecord(it->recno, it->bytes);
    // Memo values written in place are put back through the memo file.
    for (const auto& [field, value] : it->memos) {
      if (s.ok()) s = file.Write(it->recno, static_cast<int>(field), value);
    }
    if (!s.ok()) return s;
  }
  // Appended records have no image and are cut off by count: with 10 records before and 12 now,
  // the last two go.
  if (file.record_count() > j.record_count) s = file.TruncateRecords(j.record_count);
  // Callers delete the journal once this succeeds, so the restored data has to be synced first.
  if (s.ok()) s = file.Sync();
  return s;
}

}  // namespace

std::string JournalPathFor(const std::string& dbf_path) { return dbf_path + ".tjn"; }

Status RecoverTransaction(TableFile& file, bool* undone) {
  if (undone) *undone = false;
  const std::string path = JournalPathFor(file.path());
  if (!File::Exists(path)) return Status::Ok();
  std::string data;
  Status s = ReadWhole(path, &data);
  if (!s.ok()) return s;
  Journal j;
  if (Parse(data, &j)) {
    // Checked before anything is written; on a mismatch both the table and the journal stay as
    // they are.
    if (j.record_length != file.record_length())
      return Status::Corrupt(path + ": the journal's records have " +
                             std::to_string(j.record_length) + " bytes, the table's " +
                             std::to_string(file.record_length()));
    s = Undo(file, j);
    if (!s.ok()) return s;
    if (undone) *undone = true;
  }
  // An incomplete journal was written before any change: nothing to undo.
  return File::Remove(path);
}

Status TableTransaction::Commit(const std::vector<RecordChange>& changes) {
  // The new before-images must come from the restored table, not from a half-written one.
  Status s = RecoverTransaction(file_);
  if (!s.ok()) return s;
  s = file_.Refresh();
  if (!s.ok()) return s;

  Journal j;
  j.record_count = file_.record_count();
  j.record_length = file_.record_length();
  const std::vector<FieldDef>& fields = file_.fields();
  // All images are read before the first write, so a record listed twice gets two identical
  // images.
  for (const RecordChange& c : changes) {
    if (c.recno == 0) continue;
    Image im;
    im.recno = c.recno;
    s = file_.ReadRawRecord(c.recno, &im.bytes);
    if (!s.ok()) return s;
    for (const auto& [field, value] : c.values) {
      if (field < 0 || static_cast<size_t>(field) >= fields.size())
        return Status::InvalidArgument(file_.path() + ": no field number " + std::to_string(field));
      // Other fields lie entirely within the raw record bytes saved above.
      if (!IsMemoField(fields[static_cast<size_t>(field)])) continue;
      Value old;
      s = file_.Read(c.recno, field, &old);
      if (!s.ok()) return s;
      im.memos.emplace_back(static_cast<uint32_t>(field), std::move(old));
    }
    j.images.push_back(std::move(im));
  }

  // The journal is on the disk before the table changes.
  const std::string path = JournalPathFor(file_.path());
  {
    std::unique_ptr<File> journal;
    s = File::Open(path, File::Mode::kCreateNew, &journal);
    if (!s.ok()) return s;
    const std::string bytes = Serialize(j);
    s = journal->WriteAt(0, bytes.data(), bytes.size());
    if (s.ok()) s = journal->Sync();
    if (!s.ok()) {
      // Closes the file before it is removed.
      journal.reset();
      (void)File::Remove(path);
      return s;
    }
  }

  for (size_t n = 0; n < changes.size(); ++n) {
    // Returns without Undo, so the journal remains for RecoverTransaction.
    if (before_change && !before_change(n)) {
      return Status::IoError(file_.path() + ": the transaction stopped before change " +
                             std::to_string(n + 1));
    }
    const RecordChange& c = changes[n];
    if (c.recno == 0) {
      uint32_t recno = 0;
      s = file_.Append(c.values, &recno);
      if (s.ok() && c.deleted.value_or(false)) s = file_.SetDeleted(recno, true);
    } else {
      for (const auto& [field, value] : c.values) {
        s = file_.Write(c.recno, field, value);
        if (!s.ok()) break;
      }
      // An existing record can be marked or unmarked; without a value its mark stays.
      if (s.ok() && c.deleted) s = file_.SetDeleted(c.recno, *c.deleted);
    }
    if (!s.ok()) {
      // If the undo fails too, the journal is kept for a later RecoverTransaction. The caller gets
      // the error that stopped the transaction, not that of the undo.
      const Status undo = Undo(file_, j);
      if (undo.ok()) (void)File::Remove(path);
      return s;
    }
  }
  s = file_.Sync();
  if (!s.ok()) {
    const Status undo = Undo(file_, j);
    if (undo.ok()) (void)File::Remove(path);
    return s;
  }
  // This completes the transaction: until the journal is gone, the next RecoverTransaction would
  // undo the changes.
  return File::Remove(path);
}

}  // namespace orv::table
