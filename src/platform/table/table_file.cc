/*
 * Opens, creates, reads and changes DBF tables: a header, field descriptors and fixed-length
 * records in one file, with an optional memo file and structural index beside it. Open parses the
 * header and layout into Impl, and record numbers become file offsets from these. Decoded reads go
 * through a cached view and the record codec. Record writes drop that cache and go straight to the
 * file, and a record that exists already is rewritten between the index's BeforeChange and
 * AfterChange. Byte-range locks keep exclusive opens, appenders, table holders and record holders
 * apart.
 */
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/table/cached_reader.h"
#include "platform/table/codepage.h"
#include "platform/table/dbf_header.h"
#include "platform/table/field_descriptor.h"
#include "platform/file/file.h"
#include "platform/table/lock_ranges.h"
#include "platform/table/memo_file.h"
#include "platform/table/record_codec.h"
#include "platform/table/structure_journal.h"
#include "platform/table/table.h"
#include "platform/table/table_paths.h"

namespace orv::table {

using file::File;

// State behind one open table. Once Open has filled it, ctx points at header, layout and path in
// this same object, and reader and ctx.memo borrow from dbf and memo, so an Impl must not be
// copied or moved. Members are destroyed in reverse order, so the borrowers go before the files
// they use.
struct TableFile::Impl {
  std::string path;
  OpenOptions options;
  std::unique_ptr<File> dbf;
  std::unique_ptr<MemoFile> memo;
  DbfHeader header;
  TableLayout layout;
  RecordContext ctx;
  // Mutable because the const read methods move the cache. It has no file until Open assigns one.
  mutable CachedReader reader{nullptr};
  std::unique_ptr<StructuralIndex> index;
  // Why the structural index could not be opened; Open itself still succeeds then.
  Status index_status;
  // What became of a pending structure change, including the notice that a read-only open left its
  // journal alone.
  Status journal_status;
  // Whether this object holds kTableLock; the destructor and UnlockTable release the lock only if
  // it is set.
  bool table_locked = false;
  bool dirty_date = false;  // the update date is set on the first change

  // Record numbers start at 1: with a 296-byte header and 50-byte records, record 3 starts at 296
  // + 2 * 50 = 396. The product is 64-bit, so large files do not wrap. Record 0 would wrap to a
  // huge offset, so check the number first. Append and TruncateRecords also use it for the
  // position just after the last record.
  uint64_t RecordOffset(uint32_t recno) const {
    return uint64_t{header.header_length} + uint64_t{recno - 1} * header.record_length;
  }

  // Checks against the count held in memory. Records that another process appends stay out of
  // range until Refresh or an Append here picks up the new count.
  Status CheckRecno(uint32_t recno) const {
    if (recno == 0 || recno > header.record_count)
      return Status::InvalidArgument(path + ": record " + std::to_string(recno) +
                                     " is out of range 1.." + std::to_string(header.record_count));
    return Status::Ok();
  }

  // The bytes of record `recno`, valid until the next read.
  Status View(uint32_t recno, const uint8_t** record) const {
    size_t got = 0;
    Status s = reader.View(RecordOffset(recno), header.record_length, record, &got);
    if (!s.ok()) return s;
    // The file may have been shortened since Open compared its size with the header, so each view
    // checks its length again.
    if (got < header.record_length)
      return Status::Corrupt(path + ": record " + std::to_string(recno) +
                             " is cut off by the end of the file");
    return Status::Ok();
  }

  // Open also sets options.read_only when the file could be opened only for reading, so this
  // covers both the caller's wish and what the file permits.
  Status Writable() const {
    if (options.read_only || !dbf->writable())
      return Status::ReadOnly(path + ": the table is open for reading only");
    return Status::Ok();
  }

  // The date of last update (bytes 1-3), once per open: on the first change.
  Status WriteDate() {
    if (dirty_date) return Status::Ok();
    header.SetUpdateDateToday();
    dirty_date = true;
    // The whole header is serialized, but only three bytes go out. Writing more would put our
    // possibly older record count over one that another process has moved on.
    uint8_t b[kDbfHeaderSize];
    header.Serialize(b);
    return dbf->WriteAt(1, b + 1, 3);
  }

  // The record count (bytes 4-7); only under the append lock, since other
  // processes may have moved it on.
  Status WriteCount() {
    uint8_t b[kDbfHeaderSize];
    header.Serialize(b);
    return dbf->WriteAt(4, b + 4, 4);
  }
};

namespace {

// Takes the append lock, waiting a little for another appender to finish.
Status TakeAppendLock(File* file) {
  // Sleeps up to 400 times for 5 ms, about two seconds in all, and then hands kLocked to the
  // caller. Other errors return at once.
  for (int attempt = 0;; ++attempt) {
    Status s = file->Lock(kAppendLock, 1, true);
    if (s.code() != Code::kLocked || attempt >= 400) return s;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Needs the parsed header and layout. On success t.memo owns the memo file and ctx.memo borrows
// it; both stay null when the table calls for no memo file or when a missing one is tolerated.
Status OpenMemo(TableFile::Impl& t, bool writable) {
  bool memo_fields = false;
  for (const auto& f : t.layout.fields) memo_fields = memo_fields || IsMemoType(f.type, t.header);
  if (!memo_fields && !t.header.has_memo()) return Status::Ok();
  // These two version bytes go with a ".dbt" memo file; the others use the FoxPro format.
  const bool dbt = t.header.version == 0x83 || t.header.version == 0x03;
  const std::string memo_path = MemoPathFor(t.path, dbt);
  std::unique_ptr<File> file;
  Status s = File::Open(memo_path, writable ? File::Mode::kReadWrite : File::Mode::kRead, &file);
  // A memo file without write permission is opened for reading, and the table itself keeps its own
  // write mode.
  if (s.code() == Code::kReadOnly && writable) s = File::Open(memo_path, File::Mode::kRead, &file);
  // A missing file fails the open only if the header promises one and a field needs it. With just
  // one of the two, the table opens and ctx keeps the reason.
  if (s.code() == Code::kNotFound) {
    t.ctx.memo_problem = "the memo file " + memo_path + " is missing";
    // A header that promises a memo file makes its absence an error at
    // once; FoxPro refuses such a table too.
    if (t.header.has_memo() && memo_fields)
      return Status::NotFound(t.path + ": the memo file " + memo_path + " is missing");
    return Status::Ok();
  }
  if (!s.ok()) return s;
  s = dbt ? OpenDbt(std::move(file), &t.memo) : OpenFpt(std::move(file), &t.memo);
  if (!s.ok()) return s;
  t.ctx.memo = t.memo.get();
  return Status::Ok();
}

}  // namespace

TableFile::TableFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Releases the locks this object knows it holds while the file is still open. The append lock
// never outlives a call to Append, so it needs no care here.
TableFile::~TableFile() {
  if (impl_ && impl_->dbf) {
    if (impl_->table_locked) impl_->dbf->UnlockExclusiveAnyMode(kTableLock);
    impl_->dbf->Unlock(kOpenLock, 1);
  }
}

// On any failure *out stays empty, because it is set only at the very end, and the half-built Impl
// closes its files as it goes. The order matters: journal, open lock, header, size checks, layout,
// memo file, index.
Status TableFile::Open(const std::string& dbf_path, const OpenOptions& options,
                       std::unique_ptr<TableFile>* out) {
  out->reset();
  auto t = std::make_unique<Impl>();
  t->path = dbf_path;
  t->options = options;
  if (!options.read_only) {
    // Must come before the table file is opened, so that the header and layout below are read from
    // the table as the finished change leaves it.
    Status finished = FinishStructureChange(dbf_path, &t->journal_status);
    if (!finished.ok()) return finished;
  } else if (File::Exists(StructureJournalPath(dbf_path))) {
    // Reading changes no file, and a journal may come with a set from
    // anybody: the files are read as they are.
    t->journal_status = Status::ReadOnly(StructureJournalPath(dbf_path) +
                                         ": not carried out, the table is open for reading only"
                                         " and is read as it is");
  }
  // An exclusive open needs a descriptor that may take a write lock.
  const bool want_write = !options.read_only || options.exclusive;
  // A read-only exclusive open thus gets a writable file, but options.read_only stays set and
  // Writable() still refuses changes.
  Status s = File::Open(dbf_path, want_write ? File::Mode::kReadWrite : File::Mode::kRead, &t->dbf);
  if (s.code() == Code::kReadOnly && want_write) {
    // A table on read-only media or without write permission opens for
    // reading only (show sets are often burnt to disc); writes then say so.
    s = File::Open(dbf_path, File::Mode::kRead, &t->dbf);
    t->options.read_only = true;
  }
  if (!s.ok()) return s;
  // A file opened for reading cannot take a write lock, so an exclusive request falls back to a
  // shared lock there.
  const bool can_lock_exclusive = t->dbf->writable();
  s = t->dbf->Lock(kOpenLock, 1, options.exclusive && can_lock_exclusive);
  if (s.code() == Code::kLocked)
    return Status::Locked(dbf_path + (options.exclusive
                                          ? ": the table is in use elsewhere"
                                          : ": the table is open exclusively elsewhere"));
  if (!s.ok()) return s;

  // The header before the size: another process appends the record first
  // and the count after, so a count read first always fits the size read
  // after it.
  uint8_t head[kDbfHeaderSize];
  size_t got = 0;
  s = t->dbf->ReadAt(0, head, sizeof head, &got);
  if (!s.ok()) return s;
  uint64_t size = 0;
  s = t->dbf->Size(&size);
  if (!s.ok()) return s;
  if (got < kDbfHeaderSize)
    return Status::Corrupt(dbf_path + ": the file is " + std::to_string(size) +
                           " bytes, shorter than a table header (32 bytes)");
  t->header = DbfHeader::Parse(head);
  const DbfHeader& h = t->header;
  if (!h.known_version())
    return Status::Unsupported(dbf_path + ": unknown table version byte 0x" + [&] {
      char b[4];
      std::snprintf(b, sizeof b, "%02X", h.version);
      return std::string(b);
    }());
  // The 32 fixed bytes must be followed by at least one more, so 33 is the least that passes.
  if (h.header_length < kDbfHeaderSize + 1)
    return Status::Corrupt(dbf_path + ": header length " + std::to_string(h.header_length) +
                           " is too small");
  if (h.header_length > size)
    return Status::Corrupt(dbf_path + ": header length " + std::to_string(h.header_length) +
                           " is beyond the end of the file (" + std::to_string(size) + " bytes)");
  // A record needs its deletion mark in byte 0 and at least one byte of data.
  if (h.record_length < 2)
    return Status::Corrupt(dbf_path + ": record length " + std::to_string(h.record_length) +
                           " is too small");
  // Worked in 64 bits, since count times length can pass 4 GB. With a 296-byte header, 1000
  // records of 50 bytes need 50296 bytes. A longer file is accepted: an end mark may follow, or a
  // record whose count is not yet written.
  const uint64_t needed = uint64_t{h.header_length} + uint64_t{h.record_count} * h.record_length;
  if (needed > size)
    return Status::Corrupt(dbf_path + ": the header says " + std::to_string(h.record_count) +
                           " records of " + std::to_string(h.record_length) + " bytes after " +
                           std::to_string(h.header_length) + " header bytes (" +
                           std::to_string(needed) + " bytes), but the file holds only " +
                           std::to_string(size) + " bytes");
  // The header's full length is known only from its first 32 bytes, so the descriptors take a
  // second read.
  std::vector<uint8_t> header_bytes(h.header_length);
  s = t->dbf->ReadAt(0, header_bytes.data(), header_bytes.size(), &got);
  if (!s.ok()) return s;
  if (got < header_bytes.size())
    return Status::Corrupt(dbf_path + ": the header shrank while reading");
  s = ParseFieldDescriptors(h, header_bytes.data(), header_bytes.size(), dbf_path, &t->layout);
  if (!s.ok()) return s;

  // These pointers stay good when t is moved into the TableFile below, because only the unique_ptr
  // moves and not the Impl.
  t->ctx.header = &t->header;
  t->ctx.layout = &t->layout;
  t->ctx.path = &t->path;
  // A code page given by the caller wins over the mark in the header.
  t->ctx.code_page = options.code_page != 0
                         ? CodePage::FromNumber(options.code_page)
                         : CodePage::FromMark(h.code_page_mark, h.is_visual_foxpro() ? 1252 : 850);
  if (!t->ctx.code_page.known())
    return Status::InvalidArgument("unknown code page " + std::to_string(options.code_page));
  // The memo file is opened for writing only if the table accepts changes, which a read-only
  // exclusive open does not, although its file is writable.
  s = OpenMemo(*t, t->dbf->writable() && !t->options.read_only);
  if (!s.ok()) return s;
  t->reader = CachedReader(t->dbf.get());

  // The index is opened through the finished TableFile, so this comes last. From here on t is
  // empty and the state is reached through table->impl_.
  std::unique_ptr<TableFile> table(new TableFile(std::move(t)));
  if (table->has_structural_index() && !options.skip_structural_index) {
    std::unique_ptr<StructuralIndex> index;
    Status is = OpenStructuralIndex(*table, &index);
    if (is.ok()) {
      table->impl_->index = std::move(index);
    } else {
      // The table stays usable in record order; the caller can show why.
      table->impl_->index_status = is;
    }
  }
  *out = std::move(table);
  return Status::Ok();
}

// Builds the header in memory, writes it as an empty table and opens that exclusively for the
// caller. Layout and version are settled before any file is touched, so a bad specification leaves
// nothing on disk.
Status TableFile::Create(const std::string& dbf_path, const TableSpec& spec,
                         std::unique_ptr<TableFile>* out) {
  out->reset();
  TableLayout layout;
  Status s = PlanLayout(spec.version, spec.fields, &layout);
  if (!s.ok()) return s;
  DbfHeader h;
  h.version = static_cast<uint8_t>(spec.version);
  bool memo_fields = false;
  // IsMemoType takes the header as well as the type, so the version byte has to be in h before
  // this loop.
  for (const auto& f : layout.fields) memo_fields = memo_fields || IsMemoType(f.type, h);
  // The fields decide the version byte, not only the caller: kFoxPro2Memo without memo fields
  // becomes 0xFB, and kFoxPro2 with them becomes 0xF5. In the default case memo fields set a flag
  // instead.
  switch (spec.version) {
    case TableVersion::kDBase3:
    case TableVersion::kDBase3Memo:
      if (memo_fields)
        return Status::Unsupported(dbf_path +
                                   ": this engine writes no dBASE \".dbt\" memo files; "
                                   "use a FoxPro version for memo fields");
      h.version = 0x03;
      break;
    case TableVersion::kFoxPro2:
    case TableVersion::kFoxPro2Memo:
      h.version = memo_fields ? 0xF5 : 0xFB;
      break;
    default:
      if (memo_fields) h.flags |= kFlagMemo;
      // Varchar and Varbinary fields need the version that knows them.
      for (const auto& f : layout.fields)
        if (f.type == FieldType::kVarchar || f.type == FieldType::kVarbinary) h.version = 0x32;
      break;
  }
  const bool vfp = h.is_visual_foxpro();
  h.code_page_mark = spec.code_page_mark;
  h.record_length = static_cast<uint16_t>(layout.record_length);
  std::vector<uint8_t> descriptors = SerializeFieldDescriptors(layout, vfp);
  const size_t header_length = kDbfHeaderSize + descriptors.size() + (vfp ? kVfpBacklinkSize : 0);
  // The header stores its length in 16 bits; checking before the cast keeps a larger value from
  // wrapping to a small one.
  if (header_length > 65535) return Status::InvalidArgument(dbf_path + ": too many fields");
  h.header_length = static_cast<uint16_t>(header_length);
  h.SetUpdateDateToday();

  // The zero fill leaves the backlink area of a Visual FoxPro header empty. The extra byte holds
  // the end mark, at the place where record 1 will start.
  std::vector<uint8_t> bytes(header_length + 1, 0);
  h.Serialize(bytes.data());
  std::memcpy(bytes.data() + kDbfHeaderSize, descriptors.data(), descriptors.size());
  bytes[header_length] = kEndOfFile;

  std::unique_ptr<File> file;
  // kCreateNew refuses an existing file, so the cleanup further down can only remove a file that
  // was created here.
  s = File::Open(dbf_path, File::Mode::kCreateNew, &file);
  if (s.code() == Code::kExists) return Status::Exists(dbf_path + ": the table exists already");
  if (!s.ok()) return s;
  // Hold the file exclusively from the first byte on.
  s = file->Lock(kOpenLock, 1, true);
  if (s.ok()) s = file->WriteAt(0, bytes.data(), bytes.size());
  if (s.ok() && memo_fields) {
    const std::string memo_path = MemoPathFor(dbf_path, false);
    if (File::Exists(memo_path)) (void)File::Remove(memo_path);  // a stale one of a former table
    std::unique_ptr<File> memo_file;
    s = File::Open(memo_path, File::Mode::kCreateNew, &memo_file);
    std::unique_ptr<MemoFile> memo;
    if (s.ok()) s = CreateFpt(std::move(memo_file), spec.memo_block_size, &memo);
  }
  if (!s.ok()) {
    // Closed before removal, since Windows does not normally delete a file that is still open.
    file.reset();
    (void)File::Remove(dbf_path);
    return s;
  }
  // Closing gives up the exclusive lock, which would otherwise stand in the way of the one Open
  // takes on its own descriptor.
  file.reset();
  OpenOptions options;
  options.exclusive = true;
  return Open(dbf_path, options, out);
}

const std::string& TableFile::path() const { return impl_->path; }
TableVersion TableFile::version() const { return static_cast<TableVersion>(impl_->header.version); }
uint8_t TableFile::code_page_mark() const { return impl_->header.code_page_mark; }
int TableFile::code_page() const { return impl_->ctx.code_page.number(); }
bool TableFile::has_structural_index() const {
  return (impl_->header.flags & kFlagStructuralIndex) != 0;
}
bool TableFile::read_only() const { return impl_->Writable().code() == Code::kReadOnly; }
bool TableFile::exclusive() const { return impl_->options.exclusive; }
const std::vector<FieldDef>& TableFile::fields() const { return impl_->layout.fields; }
uint32_t TableFile::record_count() const { return impl_->header.record_count; }
uint32_t TableFile::header_length() const { return impl_->header.header_length; }
uint32_t TableFile::record_length() const { return impl_->header.record_length; }
uint8_t TableFile::table_flags() const { return impl_->header.flags; }
bool TableFile::in_database() const { return (impl_->header.flags & kFlagDatabase) != 0; }
bool TableFile::has_memo_file() const { return impl_->memo != nullptr; }
uint32_t TableFile::memo_block_size() const { return impl_->memo ? impl_->memo->block_size() : 0; }
const Status& TableFile::index_status() const { return impl_->index_status; }
const Status& TableFile::journal_status() const { return impl_->journal_status; }
// Date bytes that form no valid date give a default Date, so callers never see a half-valid one.
Date TableFile::last_update() const {
  const DbfHeader& h = impl_->header;
  Date d{static_cast<int16_t>(h.update_full_year()), static_cast<int8_t>(h.update_month),
         static_cast<int8_t>(h.update_day)};
  return d.valid() ? d : Date{};
}

// Names are cut to the 10 characters a DBF field name can hold, so "CUSTOMER_NUMBER" finds
// "CUSTOMER_N". Only the caller's letters are upper-cased, so a match relies on stored names being
// upper case. With duplicates the first field wins; an empty or unknown name gives -1.
int TableFile::FieldIndex(std::string_view name) const {
  if (name.empty()) return -1;
  if (name.size() > 10) name = name.substr(0, 10);
  const auto& fields = impl_->layout.fields;
  for (size_t i = 0; i < fields.size(); ++i) {
    const std::string& f = fields[i].name;
    if (f.size() != name.size()) continue;
    bool same = true;
    for (size_t k = 0; k < f.size() && same; ++k)
      same = std::toupper(static_cast<unsigned char>(name[k])) == static_cast<unsigned char>(f[k]);
    if (same) return static_cast<int>(i);
  }
  return -1;
}

// Byte 0 of a record is its deletion mark, and anything but '*' counts as not deleted. On an error
// *deleted is false.
Status TableFile::IsDeleted(uint32_t recno, bool* deleted) const {
  *deleted = false;
  Status s = impl_->CheckRecno(recno);
  if (!s.ok()) return s;
  const uint8_t* record = nullptr;
  s = impl_->View(recno, &record);
  if (!s.ok()) return s;
  *deleted = record[0] == '*';
  return Status::Ok();
}

Status TableFile::Read(uint32_t recno, int field, Value* out) const {
  if (field < 0 || static_cast<size_t>(field) >= impl_->layout.fields.size())
    return Status::InvalidArgument(impl_->path + ": no field number " + std::to_string(field));
  // With 5 records, number 6 reads as blank and 7 is an error; in an empty table record 1 is the
  // blank one. ReadRecord and IsDeleted have no such case.
  if (recno == impl_->header.record_count + 1) {
    // The phantom record at end of file reads as blank values.
    std::vector<uint8_t> blank(impl_->header.record_length);
    BlankRecord(impl_->ctx, blank.data());
    return DecodeField(impl_->ctx, blank.data(), field, out);
  }
  Status s = impl_->CheckRecno(recno);
  if (!s.ok()) return s;
  const uint8_t* record = nullptr;
  s = impl_->View(recno, &record);
  if (!s.ok()) return s;
  return DecodeField(impl_->ctx, record, field, out);
}

// Values is resized to the field count even if the call then fails, while *deleted is set only
// once the record has been read.
Status TableFile::ReadRecord(uint32_t recno, std::vector<Value>* values, bool* deleted) const {
  const Impl& t = *impl_;
  values->resize(t.layout.fields.size());
  Status s = t.CheckRecno(recno);
  if (!s.ok()) return s;
  const uint8_t* view = nullptr;
  s = t.View(recno, &view);
  if (!s.ok()) return s;
  *deleted = view[0] == '*';
  // Memo values come through the memo file's own reader, so the record's
  // bytes stay where they are while the fields are decoded.
  return DecodeRecord(t.ctx, view, values);
}

// Reads the record, encodes the new value into a copy and writes back only the bytes concerned.
Status TableFile::Write(uint32_t recno, int field, const Value& value) {
  Status s = impl_->Writable();
  if (!s.ok()) return s;
  if (field < 0 || static_cast<size_t>(field) >= impl_->layout.fields.size())
    return Status::InvalidArgument(impl_->path + ": no field number " + std::to_string(field));
  s = impl_->CheckRecno(recno);
  if (!s.ok()) return s;
  const uint8_t* current = nullptr;
  s = impl_->View(recno, &current);
  if (!s.ok()) return s;
  // The view lasts only until the next read or Drop, and both the index call and the write come
  // later, so the record is copied.
  std::vector<uint8_t> record(current, current + impl_->header.record_length);
  const std::vector<uint8_t> current_flags(
      record.begin() + impl_->layout.null_flags_offset,
      record.begin() + impl_->layout.null_flags_offset + impl_->layout.null_flags_width);
  if (impl_->index) {
    // The index is told while the old record is still in the file. If it refuses, nothing has been
    // written.
    s = impl_->index->BeforeChange(recno);
    if (!s.ok()) return s;
  }
  // A failure here does not return at once: BeforeChange has run, so control must still reach
  // AfterChange below.
  s = EncodeField(impl_->ctx, record.data(), field, value);
  // Only the field's bytes (and the null flags) go back, so that another
  // process changing another field of the same record loses nothing.
  if (s.ok()) {
    const FieldSlot& slot = impl_->layout.slots[static_cast<size_t>(field)];
    const uint64_t at = impl_->RecordOffset(recno);
    const auto width = static_cast<size_t>(impl_->layout.fields[static_cast<size_t>(field)].width);
    // Without this the next View could return the bytes from before the write.
    impl_->reader.Drop();
    s = impl_->dbf->WriteAt(at + slot.offset, record.data() + slot.offset, width);
    const uint32_t flags_at = impl_->layout.null_flags_offset;
    // The null flags lie apart from the field's own bytes, so they take a second write, made only
    // if encoding changed them.
    if (s.ok() && impl_->layout.null_flags_width &&
        std::memcmp(record.data() + flags_at, current_flags.data(), current_flags.size()) != 0)
      s = impl_->dbf->WriteAt(at + flags_at, record.data() + flags_at,
                              impl_->layout.null_flags_width);
  }
  if (s.ok()) s = impl_->WriteDate();
  // Runs after a failed write too, to close what BeforeChange began. The earlier error is the one
  // reported.
  if (impl_->index) {
    Status a = impl_->index->AfterChange(recno);
    if (s.ok()) s = a;
  }
  return s;
}

// Field numbers are checked before the lock is taken, so a bad call does not hold up other
// appenders. The lock is then kept until the index has been updated.
Status TableFile::Append(const std::vector<std::pair<int, Value>>& values, uint32_t* recno) {
  Status s = impl_->Writable();
  if (!s.ok()) return s;
  Impl& t = *impl_;
  for (const auto& [field, value] : values)
    if (field < 0 || static_cast<size_t>(field) >= t.layout.fields.size())
      return Status::InvalidArgument(t.path + ": no field number " + std::to_string(field));

  s = TakeAppendLock(t.dbf.get());
  if (!s.ok()) return s;
  // Declared only once the lock is held, so every return below releases it and a failed attempt
  // releases nothing.
  struct Unlocker {
    File* f;
    ~Unlocker() { f->Unlock(kAppendLock, 1); }
  } unlocker{t.dbf.get()};

  // Another process may have appended since we looked.
  uint8_t head[kDbfHeaderSize];
  size_t got = 0;
  // The new number must come from the count in the file, or two appenders would write the same
  // record. If we know of 10 records and the file says 12, this one becomes 13.
  s = t.dbf->ReadAt(0, head, sizeof head, &got);
  if (!s.ok()) return s;
  if (got == kDbfHeaderSize)
    t.header.record_count = std::max(t.header.record_count, DbfHeader::Parse(head).record_count);

  // One byte longer than a record, so that the new end mark goes out in the same write. The record
  // itself lands on the old mark.
  std::vector<uint8_t> record(t.header.record_length + 1);
  BlankRecord(t.ctx, record.data());
  record[t.header.record_length] = kEndOfFile;
  std::vector<bool> given(t.layout.fields.size(), false);
  for (const auto& [field, value] : values) given[static_cast<size_t>(field)] = true;
  bool descriptors_changed = false;
  for (size_t i = 0; i < t.layout.fields.size(); ++i) {
    FieldDef& f = t.layout.fields[i];
    // A value the caller gives (a copy of a record, say) does not use up a number.
    if (!f.autoincrement || given[i]) continue;
    // The field gets the current number and the counter moves on: with next 7 and step 2 the
    // record holds 7 and the counter 9. The counter in memory stays advanced even if the append
    // fails later.
    s = EncodeField(t.ctx, record.data(), static_cast<int>(i), Value::integer(f.autoinc_next));
    if (!s.ok()) return s;
    f.autoinc_next += f.autoinc_step;
    descriptors_changed = true;
  }
  // Memo values go to the memo file before the record points at them.
  for (const auto& [field, value] : values) {
    // Values are applied in the order given, so the last one wins if a field appears twice.
    s = EncodeField(t.ctx, record.data(), field, value);
    if (!s.ok()) return s;
  }
  const uint32_t n = t.header.record_count + 1;
  // The record first, the count after: a crash in between leaves a table
  // whose header still describes only complete records.
  t.reader.Drop();
  s = t.dbf->WriteAt(t.RecordOffset(n), record.data(), record.size());
  if (!s.ok()) return s;
  // Raised only after the record is written, so a failed write leaves the count in memory as it
  // was.
  t.header.record_count = n;
  s = t.WriteCount();
  if (s.ok()) s = t.WriteDate();
  if (!s.ok()) return s;
  if (descriptors_changed) {
    for (size_t i = 0; i < t.layout.fields.size(); ++i) {
      const FieldDef& f = t.layout.fields[i];
      if (!f.autoincrement) continue;
      uint8_t next[4];
      const auto v = static_cast<uint32_t>(f.autoinc_next);
      // Stored low byte first: 300 becomes 2C 01 00 00.
      for (int k = 0; k < 4; ++k) next[k] = static_cast<uint8_t>(v >> (8 * k));
      s = t.dbf->WriteAt(kDbfHeaderSize + t.layout.slots[i].descriptor * kFieldDescriptorSize + 19,
                         next, 4);
      if (!s.ok()) return s;
    }
  }
  *recno = n;
  // A new record has no earlier state, so there is no BeforeChange. *recno is already set: an
  // error from here means the record exists but the index was not updated.
  if (t.index) return t.index->AfterChange(n);
  return Status::Ok();
}

// A blank record still draws numbers for its autoincrement fields, since no value is given for
// them.
Status TableFile::AppendBlank(uint32_t* recno) { return Append({}, recno); }

// Changes only the mark in byte 0. The record keeps its data and number, so the deletion can be
// undone with false.
Status TableFile::SetDeleted(uint32_t recno, bool deleted) {
  Status s = impl_->Writable();
  if (!s.ok()) return s;
  s = impl_->CheckRecno(recno);
  if (!s.ok()) return s;
  if (impl_->index) {
    s = impl_->index->BeforeChange(recno);
    if (!s.ok()) return s;
  }
  const uint8_t mark = deleted ? '*' : ' ';
  impl_->reader.Drop();
  s = impl_->dbf->WriteAt(impl_->RecordOffset(recno), &mark, 1);
  if (s.ok()) s = impl_->WriteDate();
  if (impl_->index) {
    Status a = impl_->index->AfterChange(recno);
    if (s.ok()) s = a;
  }
  return s;
}

// Takes over only the count and the flags from the file; lengths and layout stay as Open read
// them. Nothing in memory changes until the checks have passed. Unlike in Append, the count may
// also go down.
Status TableFile::Refresh() {
  uint8_t head[kDbfHeaderSize];
  size_t got = 0;
  Status s = impl_->dbf->ReadAt(0, head, sizeof head, &got);
  if (!s.ok()) return s;
  if (got < kDbfHeaderSize) return Status::Corrupt(impl_->path + ": the header is cut off");
  const DbfHeader fresh = DbfHeader::Parse(head);
  uint64_t size = 0;
  s = impl_->dbf->Size(&size);
  if (!s.ok()) return s;
  const uint64_t needed = uint64_t{impl_->header.header_length} +
                          uint64_t{fresh.record_count} * impl_->header.record_length;
  if (needed > size)
    return Status::Corrupt(impl_->path + ": the header now says " +
                           std::to_string(fresh.record_count) +
                           " records, but the file holds only " + std::to_string(size) + " bytes");
  impl_->header.record_count = fresh.record_count;
  impl_->header.flags = fresh.flags;
  impl_->reader.Drop();
  // Memo values another process wrote in place are read anew too.
  if (impl_->memo) impl_->memo->DropCache();
  return Status::Ok();
}

Status TableFile::LockTable() {
  // Calls are not counted, so a single UnlockTable releases the lock however often this was
  // called.
  if (impl_->table_locked) return Status::Ok();
  // Also for a table open for reading only: a show set on a disc is
  // locked to check that nobody else is changing it.
  Status s = impl_->dbf->LockExclusiveAnyMode(kTableLock);
  if (s.code() == Code::kLocked)
    return Status::Locked(impl_->path + ": the table is locked by another user");
  if (!s.ok()) return s;
  impl_->table_locked = true;
  return Status::Ok();
}

void TableFile::UnlockTable() {
  if (!impl_->table_locked) return;
  impl_->dbf->UnlockExclusiveAnyMode(kTableLock);
  impl_->table_locked = false;
}

bool TableFile::table_locked() const { return impl_->table_locked; }

// Locks one byte at kRecordLockBase + recno and does not wait if it is taken. Write and SetDeleted
// do not ask for this lock, so callers who need it take it themselves.
Status TableFile::LockRecord(uint32_t recno) {
  Status s = impl_->CheckRecno(recno);
  if (!s.ok()) return s;
  s = impl_->dbf->Lock(kRecordLockBase + recno, 1, true);
  if (s.code() == Code::kLocked)
    return Status::Locked(impl_->path + ": record " + std::to_string(recno) +
                          " is in use by another user");
  return s;
}

// Record locks are not tracked here, so callers pair the two calls. The number is not checked,
// which lets a lock go even after the table has shrunk below it.
void TableFile::UnlockRecord(uint32_t recno) { impl_->dbf->Unlock(kRecordLockBase + recno, 1); }

// Reads past the cache straight from the file, leaving the cached view alone. The bytes include
// the deletion mark; use them only if the call succeeds.
Status TableFile::ReadRawRecord(uint32_t recno, std::string* bytes) const {
  Status s = impl_->CheckRecno(recno);
  if (!s.ok()) return s;
  bytes->assign(impl_->header.record_length, '\0');
  size_t got = 0;
  s = impl_->dbf->ReadAt(impl_->RecordOffset(recno), bytes->data(), bytes->size(), &got);
  if (s.ok() && got != bytes->size())
    return Status::Corrupt(impl_->path + ": record " + std::to_string(recno) + " is cut off");
  return s;
}

// Takes bytes laid out as ReadRawRecord returns them and encodes nothing, so mark, null flags and
// memo references are stored as given. The length must match exactly, or the write would run into
// the next record or leave old bytes behind. The update date is not touched.
Status TableFile::WriteRawRecord(uint32_t recno, const std::string& bytes) {
  Status s = impl_->Writable();
  if (!s.ok()) return s;
  s = impl_->CheckRecno(recno);
  if (!s.ok()) return s;
  if (bytes.size() != impl_->header.record_length)
    return Status::InvalidArgument(impl_->path + ": a record of " + std::to_string(bytes.size()) +
                                   " bytes where records have " +
                                   std::to_string(impl_->header.record_length));
  if (impl_->index) {
    s = impl_->index->BeforeChange(recno);
    if (!s.ok()) return s;
  }
  impl_->reader.Drop();
  s = impl_->dbf->WriteAt(impl_->RecordOffset(recno), bytes.data(), bytes.size());
  if (impl_->index) {
    Status a = impl_->index->AfterChange(recno);
    if (s.ok()) s = a;
  }
  return s;
}

Status TableFile::TruncateRecords(uint32_t count) {
  Status s = impl_->Writable();
  if (!s.ok()) return s;
  Impl& t = *impl_;
  if (count >= t.header.record_count) return Status::Ok();
  // The index forgets records from the last one down while their bytes are still in the file. If
  // this fails, the header and the file have not been changed yet.
  for (uint32_t recno = t.header.record_count; recno > count && t.index; --recno) {
    s = t.index->Forget(recno);
    if (!s.ok()) return s;
  }
  t.reader.Drop();
  t.header.record_count = count;
  // The count goes first: if the rest is interrupted, the file is merely longer than the header
  // needs, which Open accepts.
  s = t.WriteCount();
  const uint8_t eof = kEndOfFile;
  // With a 296-byte header, 50-byte records and count 2, the end mark goes to byte 396 and the
  // file is cut to 397 bytes.
  if (s.ok()) s = t.dbf->WriteAt(t.RecordOffset(count + 1), &eof, 1);
  if (s.ok()) s = t.dbf->Truncate(t.RecordOffset(count + 1) + 1);
  return s;
}

// The memo file is synced only if the table file succeeded. The structural index is not covered
// here.
Status TableFile::Sync() {
  Status s = impl_->dbf->Sync();
  if (s.ok() && impl_->memo) s = impl_->memo->Sync();
  return s;
}

// The table keeps ownership; the result is null if there is no index or it could not be opened.
StructuralIndex* TableFile::structural_index() { return impl_->index.get(); }

// Replaces and destroys any former index. The header flag is not changed here;
// SetStructuralIndexFlag does that.
void TableFile::set_structural_index(std::unique_ptr<StructuralIndex> index) {
  impl_->index = std::move(index);
  impl_->index_status = Status::Ok();
}

Status TableFile::SetStructuralIndexFlag(bool on) {
  Status s = impl_->Writable();
  if (!s.ok()) return s;
  uint8_t& flags = impl_->header.flags;
  flags = on ? static_cast<uint8_t>(flags | kFlagStructuralIndex)
             : static_cast<uint8_t>(flags & ~kFlagStructuralIndex);
  // Only the flags byte is written, so the count and date in the file stay as they are.
  return impl_->dbf->WriteAt(28, &flags, 1);
}

}  // namespace orv::table
