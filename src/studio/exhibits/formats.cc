/*
 * Answers questions about exhibit formats from the `formats` table and from an image reader. The
 * dialog filters and ISFORMAT copy the undeleted rows into memory and select there, while the
 * format-code lookups seek through an index tag and then put the cursor back. ImageProperty
 * combines both sources: the reader gives the facts, and the table turns the format code into a
 * name or an LZW answer. When the table cannot be opened it counts as having no rows.
 */
#include "studio/exhibits/formats.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "platform/table/keep_selection.h"
#include "show/text_util.h"

namespace orv::show {

namespace {

using table::Cursor;
using table::KeepSelection;

std::string Lower(std::string s) {
  for (char& c : s) c = FoldCase(c);
  return s;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// The table stays open after the call, so later calls find it by its alias. Null means no session
// or a failed open, and callers must test for it.
Cursor* FormatsTable(const FormatRegistry& registry) {
  if (registry.session == nullptr) return nullptr;
  table::Session& session = *registry.session;
  if (Cursor* open = session.Find(kFormatsAlias)) return open;
  // Must stand before SelectArea, because it records the selection to restore when the function
  // returns.
  KeepSelection keep(session);
  (void)session.SelectArea(0);
  table::OpenOptions shared;
  shared.read_only = true;
  Cursor* formats = nullptr;
  if (!session.Use(registry.table_path, std::string(kFormatsAlias), shared, &formats).ok()) {
    return nullptr;
  }
  return formats;
}

// One row of the table, the fields the routines read.
struct FormatRow {
  std::string extension, form, type, format, abr;
  double order = 0;
  bool added = false, added2 = false;
};

std::string TextField(const table::TableFile& file, const std::vector<Value>& values,
                      std::string_view name) {
  const int i = file.FieldIndex(name);
  // A column the table lacks reads as empty text; the two readers below give false and 0 in the
  // same way.
  if (i < 0) return {};
  return std::string(TrimBlanks(values[static_cast<size_t>(i)].text_or_bytes()));
}

bool LogicalField(const table::TableFile& file, const std::vector<Value>& values,
                  std::string_view name) {
  const int i = file.FieldIndex(name);
  if (i < 0) return false;
  const Value& v = values[static_cast<size_t>(i)];
  return v.kind() == Value::Kind::Logical && v.as_logical();
}

double NumberField(const table::TableFile& file, const std::vector<Value>& values,
                   std::string_view name) {
  const int i = file.FieldIndex(name);
  if (i < 0) return 0;
  const Value& v = values[static_cast<size_t>(i)];
  // The order may be stored as text or as a number; both end up as a double, so that the sort
  // compares values.
  return v.is_text() ? ReadNumber(v.as_text()) : v.to_double();
}

FormatRow ReadRow(const table::TableFile& file, const std::vector<Value>& values) {
  FormatRow row;
  row.extension = TextField(file, values, "extension");
  row.form = TextField(file, values, "form");
  // The kind is lowered here because the filters and ISFORMAT compare it with a lowered argument.
  // The extension keeps its case, since it appears in the dialog text.
  row.type = Lower(TextField(file, values, "type"));
  row.format = TextField(file, values, "format");
  row.abr = TextField(file, values, "abr");
  row.order = NumberField(file, values, "order");
  row.added = LogicalField(file, values, "added");
  row.added2 = LogicalField(file, values, "added2");
  return row;
}

// Every row without the deletion mark, in record order. Read straight from
// the file so that no cursor moves.
std::vector<FormatRow> AllRows(Cursor& formats) {
  std::vector<FormatRow> rows;
  const table::TableFile& file = formats.file();
  std::vector<Value> values;
  for (uint32_t r = 1; r <= file.record_count(); ++r) {
    bool deleted = false;
    // A record that cannot be read is skipped like a deleted one, and the scan goes on.
    if (!file.ReadRecord(r, &values, &deleted).ok() || deleted) continue;
    rows.push_back(ReadRow(file, values));
  }
  return rows;
}

// The formats offered in dialogs whose kind letter occurs in `kinds`: the
// distinct (extension, order, name) combinations in ascending order.
struct DialogFormat {
  std::string extension;
  double order = 0;
  std::string form;
  friend bool operator<(const DialogFormat& a, const DialogFormat& b) {
    // The position in the list decides first, then extension and name break ties. Equality must
    // use the same three fields, or equal entries might not end up side by side for std::unique.
    return std::tie(a.order, a.extension, a.form) < std::tie(b.order, b.extension, b.form);
  }
  friend bool operator==(const DialogFormat& a, const DialogFormat& b) {
    return std::tie(a.order, a.extension, a.form) == std::tie(b.order, b.extension, b.form);
  }
};

// `kinds` is a set of letters: "av" takes rows of type "a" or "v". With `any_kind` the type is not
// looked at, but a row still needs added2.
std::vector<DialogFormat> DialogFormats(const std::vector<FormatRow>& rows, std::string_view kinds,
                                        bool any_kind) {
  std::vector<DialogFormat> out;
  for (const FormatRow& row : rows) {
    if (!row.added2) continue;
    const bool kind_ok =
        any_kind || (row.type.size() == 1 && kinds.find(row.type[0]) != std::string_view::npos);
    if (kind_ok) out.push_back({row.extension, row.order, row.form});
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// "*.jpg;*.png"
std::string Patterns(const std::vector<DialogFormat>& formats) {
  std::string out;
  // Formats that share an extension but differ in name or order remain separate entries, so a
  // pattern can occur twice, as in "*.tif;*.tif".
  for (const DialogFormat& f : formats) {
    if (!out.empty()) out += ';';
    out += "*." + f.extension;
  }
  return out;
}

// "label (patterns)|patterns"
std::string ListPair(const std::string& label, const std::vector<DialogFormat>& formats) {
  // The patterns appear twice, once for the reader and once for the dialog: "Images
  // (*.jpg;*.png)|*.jpg;*.png".
  const std::string patterns = Patterns(formats);
  return label + " (" + patterns + ")|" + patterns;
}

std::string AllFilesPair(const FormatRegistry& registry) {
  return registry.I("All files (*.*)") + "|*.*";
}

bool FilterKindTwo(const Value& filter_kind) {
  return filter_kind.is_numeric() && filter_kind.to_double() == 2;
}

// The filter of one kind list: the all-files pair, the list of every format
// of the kinds under `label`, then one pair per format.
std::string KindFilter(const FormatRegistry& registry, const std::vector<FormatRow>& rows,
                       const std::string& kinds, const std::string& label) {
  const std::vector<DialogFormat> formats = DialogFormats(rows, kinds, false);
  // With a single format "JPEG" for jpg and no lookup, kind "i" gives "All files (*.*)|*.*|All
  // Images (*.jpg)|*.jpg|JPEG (*.jpg)|*.jpg". Labels pass through the lookup, but format names
  // from the table do not.
  std::string out = AllFilesPair(registry) + "|" + ListPair(registry.I(label), formats) + "|";
  for (size_t i = 0; i < formats.size(); ++i) {
    if (i > 0) out += '|';
    out += formats[i].form + " (*." + formats[i].extension + ")|*." + formats[i].extension;
  }
  return out;
}

std::vector<FormatRow> RowsOf(const FormatRegistry& registry) {
  Cursor* formats = FormatsTable(registry);
  if (formats == nullptr) return {};
  return AllRows(*formats);
}

// Also serves as the test for a known kind, with null for an unknown one. The letters must come in
// this order: "va" is not recognised.
const char* SingleKindLabel(const std::string& kind) {
  if (kind == "av") return "All Audio or Video";
  if (kind == "a") return "All Audio";
  if (kind == "v") return "All Video";
  if (kind == "t") return "All Text";
  if (kind == "i") return "All Images";
  if (kind == "avti") return "All files";
  return nullptr;
}

// A seek in the tag `tag` on the format code; the row found, if any.
std::optional<FormatRow> RowByCode(const FormatRegistry& registry, std::string_view tag, int code) {
  Cursor* formats = FormatsTable(registry);
  if (formats == nullptr) return std::nullopt;
  // Order and position are saved before the seek and put back on every path below, whether or not
  // a row is found.
  const std::string saved_order = formats->order();
  const uint32_t saved_recno = formats->recno();
  std::optional<FormatRow> row;
  bool found = false;
  if (formats->SetOrder(tag).ok() &&
      formats->Seek(Value::integer(code), &found, /*exact=*/true).ok() && found) {
    std::vector<Value> values;
    bool deleted = false;
    // When the seek lands on a deleted row the answer is no row; no further row with the same code
    // is tried.
    if (formats->file().ReadRecord(formats->recno(), &values, &deleted).ok() && !deleted) {
      row = ReadRow(formats->file(), values);
    }
  }
  // The registry's lookups leave the table's order and position alone.
  (void)formats->SetOrder(saved_order);
  (void)formats->GoTo(saved_recno);
  return row;
}

}  // namespace

std::string GetFormatString(const FormatRegistry& registry, std::string kind,
                            const Value& filter_kind) {
  kind = Lower(std::move(kind));
  if (FilterKindTwo(filter_kind)) return {};
  const bool all_kinds = kind == "*" || kind == "+";
  // "*" and "+" have no label of their own, so they must be let through before the label test.
  if (!all_kinds && SingleKindLabel(kind) == nullptr) return {};
  if (kind == "avti") return {};  // only the variant knows it
  if (kind == "+") return AllFilesPair(registry);
  const std::vector<FormatRow> rows = RowsOf(registry);
  if (kind == "*") {
    // The first list takes rows of any type, even one outside the four letters; the four lists
    // after it take only their own kind.
    std::string exhibits = ListPair(registry.I("All Exhibits"), DialogFormats(rows, "", true));
    const std::pair<const char*, const char*> kinds[] = {
        {"i", "Images"}, {"a", "Audio"}, {"v", "Video"}, {"t", "Text"}};
    for (const auto& [letter, label] : kinds) {
      exhibits += '|';
      exhibits += ListPair(registry.I(label), DialogFormats(rows, letter, false));
    }
    return AllFilesPair(registry) + "|" + exhibits;
  }
  return KindFilter(registry, rows, kind, SingleKindLabel(kind));
}

std::string GetFormatString2(const FormatRegistry& registry, std::string kind,
                             const Value& filter_kind) {
  kind = Lower(std::move(kind));
  if (FilterKindTwo(filter_kind)) return {};
  // Here "*" becomes the four known letters, so a row with another type is left out, unlike in
  // GetFormatString.
  if (kind == "*") kind = "avti";
  if (kind == "+") return AllFilesPair(registry);
  const char* label = SingleKindLabel(kind);
  // Tested before RowsOf, so an unknown kind never opens the table.
  if (label == nullptr) return {};
  return KindFilter(registry, RowsOf(registry), kind, label);
}

bool ISFORMAT(const FormatRegistry& registry, std::string kind, std::string_view extension) {
  kind = Lower(std::move(kind));
  if (kind != "i" && kind != "a" && kind != "v" && kind != "t" && kind != "all") return false;
  // Both sides are compared in upper case, so "JPG" matches "jpg". Only blanks are trimmed: a
  // leading point in the argument is kept and takes part in the comparison.
  const std::string wanted = Upper(TrimBlanks(extension));
  for (const FormatRow& row : RowsOf(registry)) {
    if (!row.added || Upper(row.extension) != wanted) continue;
    if (kind == "all" || row.type == kind) return true;
  }
  return false;
}

std::string GetImgFormat(const FormatRegistry& registry, int code) {
  // A registered row with a blank format name gives the empty text; the number is printed only
  // when no row is found.
  if (std::optional<FormatRow> row = RowByCode(registry, "kod", code)) return row->format;
  return std::to_string(code);
}

bool FLZW(const FormatRegistry& registry, std::optional<int> code) {
  if (!code) return false;
  const std::optional<FormatRow> row = RowByCode(registry, "kod", *code);
  // The match is case-sensitive and may be anywhere in the abbreviations.
  return row && row->abr.find("LZW") != std::string::npos;
}

namespace {

// A length in pixels in the units of a scale mode, at `dpi` dots per inch
// (characters: 120 twips across, 240 down).
double InScaleMode(double pixels, double dpi, int mode, bool vertical) {
  // A resolution of zero or less counts as 96, which also avoids dividing by zero. For example,
  // 192 pixels at 96 dpi are 2 inches: 2880 twips, 144 points, and 24 characters across or 12
  // down.
  if (dpi <= 0) dpi = 96;
  const double inches = pixels / dpi;
  switch (mode) {
    case 1:
      return inches * 1440;
    case 2:
      return inches * 72;
    case 4:
      return inches * 1440 / (vertical ? 240 : 120);
    case 5:
      return inches;
    case 6:
      return inches * 25.4;
    case 7:
      return inches * 2.54;
    default:
      return pixels;  // 3 pixels; 0 user scale as pixels
  }
}

}  // namespace

Value ImageProperty(const FormatRegistry& registry, ImageInfoControl& control, os::Os& os,
                    const Value& file, const Value& property, const Value& scale_mode) {
  // The checks run in a fixed order: file name type, scale mode, existence, property, and only
  // then the image reader. A missing file is therefore reported even when the property is invalid.
  if (!file.is_text()) return Value::text("");
  int mode = control.scale_mode;
  if (!scale_mode.is_null()) {
    if (scale_mode.is_numeric() && scale_mode.to_double() >= 0 && scale_mode.to_double() <= 7) {
      // Fractions are cut, so 2.9 selects mode 2. Digits given as text are not converted: "3"
      // leaves the control's mode in force.
      mode = static_cast<int>(scale_mode.to_double());
    } else if (scale_mode.is_text() && TrimBlanks(scale_mode.as_text()).empty()) {
      mode = 0;
    } else if (scale_mode.is_text() && Upper(TrimBlanks(scale_mode.as_text())) == "TWIPS") {
      mode = 1;
    }
  }
  if (!os.FileExists(file.as_text())) return Value::text("File not found");

  // Stays "height" when the property is null or neither number nor text.
  std::string name = "height";
  if (property.is_numeric()) {
    const double n = property.to_double();
    if (n == 1) {
      name = "height";
    } else if (n == 2) {
      name = "width";
    } else {
      return Value::text("");
    }
  } else if (property.is_text()) {
    // Property text is lowered but not trimmed, so " width" ends at the "-" answer.
    name = Lower(property.as_text());
  }

  ImageFacts facts;
  if (!control.read_info || !control.read_info(file.as_text(), &facts)) return Value::integer(0);
  if (name == "xr") return Value::number(facts.x_resolution);
  if (name == "yr") return Value::number(facts.y_resolution);
  if (name == "height") {
    // Each direction uses its own resolution, because an image may have different dots per inch
    // across and down.
    return Value::number(InScaleMode(facts.height_pixels, facts.y_resolution, mode, true));
  }
  if (name == "width") {
    return Value::number(InScaleMode(facts.width_pixels, facts.x_resolution, mode, false));
  }
  if (name == "lzw") return Value::logical(FLZW(registry, facts.format_code));
  if (name == "format") return Value::text(GetImgFormat(registry, facts.format_code));
  return Value::text("-");
}

Value GetFormatFromExt(std::string_view /*extension*/, int kind) {
  // Every extension is saved as BMP.
  switch (kind) {
    case 1:
      return Value::integer(6);
    case 2:
      return Value::integer(24);
    case 3:
      return Value::integer(1);
    default:
      return Value::logical(true);
  }
}

}  // namespace orv::show
