/*
 * Writes one show set through a fixed run of calls. Create makes the folders and two empty tables,
 * AddShow and AddFrame append records, AddMediaFile fills the media folder, and Finish builds the
 * tags, closes the tables and writes the marker. The two table pointers carry the state: the
 * record calls and Finish return InvalidArgument while a pointer they need is null, which it is
 * before Create and again after Finish. Values reach the tables by field name, so the names used
 * in AddShow and AddFrame must match those in the two table specs.
 */
#include "show/show_set_writer.h"

#include <utility>
#include <vector>

#include "platform/os/file_store.h"
#include "platform/os/os.h"
#include "platform/table/index.h"
#include "show/media_names.h"

namespace orv::show {

namespace {

using table::FieldDef;
using table::FieldType;
using table::Status;

FieldDef Field(const char* name, FieldType type, int width, bool binary = false) {
  FieldDef f;
  f.name = name;
  f.type = type;
  f.width = width;
  f.binary = binary;
  return f;
}

// The field is looked up by name on each write, so callers may give values in any order. A name
// that the table lacks gives NotFound with the table's path instead of writing to a wrong column.
Status WriteField(table::TableFile& file, uint32_t recno, const char* name, const Value& value) {
  const int index = file.FieldIndex(name);
  if (index < 0) return Status::NotFound(std::string("field ") + name + " in " + file.path());
  return file.Write(recno, index, value);
}

// Appends a blank record, then fills it field by field; a field without a pair keeps what
// AppendBlank left in it. The first failing step ends the call with its status, and the appended
// record stays in the table.
Status WriteRecord(table::TableFile& file, const std::vector<std::pair<const char*, Value>>& values,
                   bool deleted) {
  uint32_t recno = 0;
  Status s = file.AppendBlank(&recno);
  if (!s.ok()) return s;
  for (const auto& [name, value] : values) {
    s = WriteField(file, recno, name, value);
    if (!s.ok()) return s;
  }
  if (deleted) return file.SetDeleted(recno, true);
  return Status::Ok();
}

table::TagSpec Tag(const char* name, const char* expression) {
  table::TagSpec tag;
  tag.name = name;
  tag.expression = expression;
  return tag;
}

}  // namespace

table::TableSpec ShowsTableSpec() {
  table::TableSpec spec;
  spec.fields = {Field("IDSHOW", FieldType::kInteger, 4), Field("NAME", FieldType::kCharacter, 15),
                 Field("DESCRIPT", FieldType::kMemo, 4),  Field("PROPERTY", FieldType::kMemo, 4),
                 Field("ORDER", FieldType::kInteger, 4),  Field("TT", FieldType::kCharacter, 1)};
  return spec;
}

// The four embedded-data memos are flagged binary because AddFrame writes them with Value::binary,
// while the file names and properties are plain text memos.
table::TableSpec FramesTableSpec() {
  table::TableSpec spec;
  spec.fields = {Field("IDSHOW", FieldType::kInteger, 4),
                 Field("FRAME", FieldType::kInteger, 4),
                 Field("XNAME", FieldType::kCharacter, 30),
                 Field("IFILENAME", FieldType::kMemo, 4),
                 Field("AFILENAME", FieldType::kMemo, 4),
                 Field("VFILENAME", FieldType::kMemo, 4),
                 Field("TFILENAME", FieldType::kMemo, 4),
                 Field("IMAGE", FieldType::kMemo, 4, /*binary=*/true),
                 Field("AUDIO", FieldType::kMemo, 4, true),
                 Field("VIDEO", FieldType::kMemo, 4, true),
                 Field("TEXT", FieldType::kMemo, 4, true),
                 Field("OLE_OBJECT", FieldType::kGeneral, 4),
                 Field("DESCRIPT", FieldType::kMemo, 4),
                 Field("PROPERTY", FieldType::kMemo, 4),
                 Field("TT", FieldType::kCharacter, 1)};
  return spec;
}

std::vector<table::TagSpec> ShowsTableTags() {
  return {Tag("idshow", "idshow"), Tag("name", "name"), Tag("order", "order")};
}

// The "id" key joins both numbers as text, each right-aligned to six characters, so that text
// order equals number order. Show 2, frame 9 sorts before show 2, frame 10 because a blank stands
// where the 1 of 10 is. This holds for numbers of up to six digits.
std::vector<table::TagSpec> FramesTableTags() {
  return {Tag("idshow", "idshow"), Tag("xname", "xname"), Tag("frame", "frame"),
          Tag("id", "STR(idshow,6)+STR(frame,6)"), Tag("deleted", "DELETED()")};
}

ShowSetWriter::ShowSetWriter() = default;
ShowSetWriter::~ShowSetWriter() = default;

Status ShowSetWriter::Create(const std::string& folder) { return Create(folder, Options()); }

Status ShowSetWriter::Create(const std::string& folder, const Options& options) {
  options_ = options;
  // Later code appends file names straight to folder_, so it has to end with a separator.
  folder_ = os::WithSeparator(folder);
  if (!os::MakeFolders(folder_)) return Status::IoError("cannot create folder " + folder_);
  // Without this option media_folder_ stays empty on a new writer, and AddMediaFile takes the
  // empty path as its sign to refuse.
  if (options_.make_media_folder) {
    media_folder_ = folder_ + std::string(kMediaFolderName) + os::kSeparator;
    if (!os::MakeFolders(media_folder_)) {
      return Status::IoError("cannot create folder " + media_folder_);
    }
  }
  Status s = table::TableFile::Create(folder_ + "exp_sht.dbf", ShowsTableSpec(), &shows_);
  if (!s.ok()) return s;
  return table::TableFile::Create(folder_ + "exp_shw.dbf", FramesTableSpec(), &frames_);
}

Status ShowSetWriter::AddShow(const ShowRecord& show) {
  if (!shows_) return Status::InvalidArgument("show set not created");
  return WriteRecord(*shows_,
                     {{"IDSHOW", Value::integer(show.idshow)},
                      {"NAME", Value::text(show.name)},
                      {"DESCRIPT", Value::text(show.descript)},
                      {"PROPERTY", Value::text(show.property)},
                      {"ORDER", Value::integer(show.order)}},
                     show.deleted);
}

Status ShowSetWriter::AddFrame(const FrameRecord& f) {
  if (!frames_) return Status::InvalidArgument("show set not created");
  // The pairs hold bare pointers to the field names, which is sound because string literals live
  // for the whole run.
  std::vector<std::pair<const char*, Value>> values = {
      {"IDSHOW", Value::integer(f.idshow)},    {"FRAME", Value::integer(f.frame)},
      {"XNAME", Value::text(f.xname)},         {"IFILENAME", Value::text(f.ifilename)},
      {"AFILENAME", Value::text(f.afilename)}, {"VFILENAME", Value::text(f.vfilename)},
      {"TFILENAME", Value::text(f.tfilename)}, {"DESCRIPT", Value::text(f.descript)},
      {"PROPERTY", Value::text(f.property)}};
  // Empty memos stay unwritten: no block is used for them.
  if (!f.image.empty()) values.emplace_back("IMAGE", Value::binary(f.image));
  if (!f.audio.empty()) values.emplace_back("AUDIO", Value::binary(f.audio));
  if (!f.video.empty()) values.emplace_back("VIDEO", Value::binary(f.video));
  if (!f.text.empty()) values.emplace_back("TEXT", Value::binary(f.text));
  if (!f.ole_object.empty()) values.emplace_back("OLE_OBJECT", Value::binary(f.ole_object));
  return WriteRecord(*frames_, values, f.deleted);
}

// Depends only on the media folder path and not on the tables, so files can be added before,
// between or after the record calls.
Status ShowSetWriter::AddMediaFile(const std::string& name, const std::string& bytes) {
  if (media_folder_.empty()) return Status::InvalidArgument("show set has no media folder");
  std::string error;
  if (!os::WriteWholeFile(media_folder_ + name, bytes, &error)) return Status::IoError(error);
  return Status::Ok();
}

// The order matters: CreateIndex needs the tables open, and the marker comes last, so it is
// written only after the index and the closing are done. When an index fails, the call returns
// with both tables still open and no marker written.
Status ShowSetWriter::Finish() {
  if (!shows_ || !frames_) return Status::InvalidArgument("show set not created");
  if (options_.write_index) {
    Status s = table::CreateIndex(*shows_, ShowsTableTags());
    if (!s.ok()) return s;
    s = table::CreateIndex(*frames_, FramesTableTags());
    if (!s.ok()) return s;
  }
  shows_.reset();
  frames_.reset();
  if (options_.write_marker) {
    std::string error;
    if (!os::WriteWholeFile(folder_ + std::string(kMarkerFileName), std::string(kMarkerContent),
                            &error)) {
      return Status::IoError(error);
    }
  }
  return Status::Ok();
}

}  // namespace orv::show
