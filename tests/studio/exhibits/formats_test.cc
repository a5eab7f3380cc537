/*
 * Checks the format registry against a small table built on disk: the filter strings for file
 * dialogs, the test for accepted extensions, the lookups by format code and the facts read from an
 * image. Before each fixture test the table is written afresh and a registry is pointed at it and
 * at a session. The functions under test then reach the table through that registry, so the
 * expected strings follow from the rows written here. Image tests add a fake control whose reader
 * supplies fixed facts, and the code it reports leads back to a table row.
 */
#include "studio/exhibits/formats.h"

#include <gtest/gtest.h>

#include "platform/table/index.h"
#include "show_set_fixture.h"

namespace orv::show {
namespace {

using table::FieldType;
using testing::TempFolder;
using testing::WriteFile;

// Decimals are not set here, so a numeric field that needs them fixed has to do so on the finished
// spec.
table::FieldDef Def(const char* name, FieldType type, int width) {
  table::FieldDef f;
  f.name = name;
  f.type = type;
  f.width = width;
  return f;
}

// The first nine members follow the column order of the table; deleted is no column but a mark set
// after the record is appended.
struct Row {
  const char* extension;
  int order;
  const char* form;
  // The case is mixed on purpose of coverage: rtf holds "T" and txt "t", yet both are expected
  // under the text kind.
  const char* type;
  // Governs acceptance by ISFORMAT: txt has it false and is refused, though dialogs still offer
  // it.
  bool added;
  // Governs dialogs: avi has it false and is missing from the filters, though ISFORMAT accepts it
  // under "ALL".
  bool added2;
  int code;
  const char* format;
  const char* abr;
  bool deleted = false;
};

// A small registry: images jpg and tif (tif LZW), audio wav, text rtf (stored
// in lower case) and txt (not accepted), video avi not offered in dialogs, a
// duplicate jpg row, and a deleted mp3.
void WriteFormats(const std::string& path) {
  table::TableSpec spec;
  spec.fields = {
      Def("EXTENSION", FieldType::kCharacter, 6), Def("ORDER", FieldType::kNumeric, 4),
      Def("FORM", FieldType::kCharacter, 20),     Def("TYPE", FieldType::kCharacter, 1),
      Def("ADDED", FieldType::kLogical, 1),       Def("ADDED2", FieldType::kLogical, 1),
      Def("KOD", FieldType::kInteger, 4),         Def("FORMAT", FieldType::kCharacter, 20),
      Def("ABR", FieldType::kCharacter, 10)};
  // Index 1 is ORDER, so this depends on the field list above keeping its sequence.
  spec.fields[1].decimals = 0;
  std::unique_ptr<table::TableFile> file;
  // A failing ASSERT returns from the enclosing function, which is why this helper must return
  // void.
  ASSERT_TRUE(table::TableFile::Create(path, spec, &file).ok());
  // tif is appended before jpg although its order number is higher, so the filters come out right
  // only if they are sorted. The two jpg rows differ in code, 10 and 11, which lets a code lookup
  // tell them apart.
  const Row rows[] = {
      {"tif", 2, "TIFF", "i", true, true, 3, "Tagged Image", "TIF LZW"},
      {"jpg", 1, "JPEG", "i", true, true, 10, "JPEG File", "JPG"},
      {"wav", 5, "Wave", "a", true, true, 20, "", ""},
      {"rtf", 7, "Rich text", "T", true, true, 0, "", ""},
      {"txt", 8, "Plain text", "t", false, true, 0, "", ""},
      {"avi", 9, "Video for Windows", "v", true, false, 0, "", ""},
      {"jpg", 1, "JPEG", "i", true, true, 11, "JPEG again", ""},
      {"mp3", 4, "MPEG audio", "a", true, true, 0, "", "", /*deleted=*/true},
  };
  for (const Row& r : rows) {
    uint32_t recno = 0;
    // The number in each pair is the field's position in the spec; moving a field means
    // renumbering here.
    ASSERT_TRUE(file->Append({{0, Value::text(r.extension)},
                              {1, Value::number(r.order)},
                              {2, Value::text(r.form)},
                              {3, Value::text(r.type)},
                              {4, Value::logical(r.added)},
                              {5, Value::logical(r.added2)},
                              {6, Value::integer(r.code)},
                              {7, Value::text(r.format)},
                              {8, Value::text(r.abr)}},
                             &recno)
                    .ok());
    if (r.deleted) {
      ASSERT_TRUE(file->SetDeleted(recno, true).ok());
    }
  }
  // Both tags index the same expression and differ only in name.
  table::TagSpec kod;
  kod.name = "kod";
  kod.expression = "kod";
  table::TagSpec kode = kod;
  kode.name = "kode";
  ASSERT_TRUE(table::CreateIndex(*file, {kod, kode}).ok());
}

// Members are destroyed in reverse order, so the registry goes before the session it points to,
// and the session before the folder holding its table.
class Formats : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFormats(tmp_.str() + "formats.dbf");
    registry_.session = &session_;
    registry_.table_path = tmp_.str() + "formats.dbf";
  }

  TempFolder tmp_;
  table::Session session_;
  FormatRegistry registry_;
};

// Each result is a run of label|pattern pairs: all files, then the whole kind, then one pair per
// format. For "i", jpg (order 1) precedes tif (order 2). With "*" the later pairs are per kind
// instead. An unknown kind, or the filter value 2, gives an empty string with no all-files pair.
TEST_F(Formats, DialogFilters) {
  const std::string all = "All files (*.*)|*.*";
  const struct {
    const char* kind;
    Value filter_kind;
    std::string expected;
  } cases[] = {
      {"+", Value(), all},
      {"A", Value(), all + "|All Audio (*.wav)|*.wav|Wave (*.wav)|*.wav"},
      // Ascending order, duplicates once; deleted and undialogued rows left out.
      {"i", Value::integer(1),
       all + "|All Images (*.jpg;*.tif)|*.jpg;*.tif|JPEG (*.jpg)|*.jpg|TIFF (*.tif)|*.tif"},
      {"av", Value::text("x"), all + "|All Audio or Video (*.wav)|*.wav|Wave (*.wav)|*.wav"},
      // Nothing offered: the label, a blank and "()".
      {"v", Value(), all + "|All Video ()||"},
      {"*", Value::integer(7),
       all + "|All Exhibits (*.jpg;*.tif;*.wav;*.rtf;*.txt)|*.jpg;*.tif;*.wav;*.rtf;*.txt"
             "|Images (*.jpg;*.tif)|*.jpg;*.tif|Audio (*.wav)|*.wav|Video ()||Text (*.rtf;*.txt)"
             "|*.rtf;*.txt"},
      {"i", Value::integer(2), ""},
      {"x", Value(), ""},
      {"avti", Value(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(GetFormatString(registry_, c.kind, c.filter_kind), c.expected);
  }
}

// Unlike GetFormatString, this variant lists single formats for "*" and takes "AVTI" as the same
// request; the other function answers "avti" with an empty string.
TEST_F(Formats, DialogFiltersVariant) {
  const std::string all = "All files (*.*)|*.*";
  EXPECT_EQ(GetFormatString2(registry_, "+"), all);
  const std::string every =
      all +
      "|All files (*.jpg;*.tif;*.wav;*.rtf;*.txt)|*.jpg;*.tif;*.wav;*.rtf;*.txt"
      "|JPEG (*.jpg)|*.jpg|TIFF (*.tif)|*.tif|Wave (*.wav)|*.wav|Rich text (*.rtf)|*.rtf"
      "|Plain text (*.txt)|*.txt";
  EXPECT_EQ(GetFormatString2(registry_, "*"), every);
  EXPECT_EQ(GetFormatString2(registry_, "AVTI"), every);
  EXPECT_EQ(GetFormatString2(registry_, "t", Value::integer(2)), "");
  EXPECT_EQ(GetFormatString2(registry_, "q"), "");
}

TEST_F(Formats, LabelsPassThroughTheLookup) {
  // The brackets show which pieces were looked up: "All files (*.*)" goes through whole, "All
  // Audio" without its pattern, and form names from the table, such as Wave, not at all.
  registry_.lookup = [](const std::string& text) { return "<" + text + ">"; };
  EXPECT_EQ(GetFormatString(registry_, "a"),
            "<All files (*.*)>|*.*|<All Audio> (*.wav)|*.wav|Wave (*.wav)|*.wav");
  const std::string every = GetFormatString(registry_, "*");
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(every.rfind("<All files (*.*)>|*.*|<All Exhibits> (*.jpg;", 0), 0u) << every;
  for (const char* label : {"|<Images> (", "|<Audio> (", "|<Video> (", "|<Text> ("}) {
    EXPECT_NE(every.find(label), std::string::npos) << label;
  }
}

// The mp3 row is marked as added, so only its deletion can explain the refusal. "av" is valid for
// the dialog filters but not here.
TEST_F(Formats, AcceptedExtensions) {
  const struct {
    const char* kind;
    const char* extension;
    bool accepted;
  } cases[] = {
      {"T", "RTF", true},    // kind and extension in upper case, stored lower
      {"t", " rtf ", true},  // blanks trimmed
      {"t", "txt", false},   // offered but not accepted
      {"i", "rtf", false},   // another kind
      {"all", "RtF", true}, {"ALL", "avi", true}, {"a", "mp3", false},  // deleted row
      {"i", "", false},     {"av", "wav", false},                       // not a kind ISFORMAT knows
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.extension);
    EXPECT_EQ(ISFORMAT(registry_, c.kind, c.extension), c.accepted);
  }
}

TEST_F(Formats, UnknownKindLeavesTheTableClosedAndSelectionKept) {
  // Opening the table under another alias first gives the session a selected area that the later
  // calls could disturb.
  ASSERT_TRUE(session_.Use(tmp_.str() + "formats.dbf", "other", {}).ok());
  const int area = session_.selected_area();
  EXPECT_FALSE(ISFORMAT(registry_, "x", "jpg"));
  // An unknown kind is turned down before the table is opened; the known kind below opens it and
  // leaves it open.
  EXPECT_FALSE(session_.Used(kFormatsAlias));
  EXPECT_TRUE(ISFORMAT(registry_, "i", "jpg"));
  EXPECT_TRUE(session_.Used(kFormatsAlias));
  EXPECT_EQ(session_.selected_area(), area);
  // The table does not exist: nothing accepted, nothing thrown.
  table::Session empty;
  FormatRegistry none{&empty, tmp_.str() + "absent.dbf", {}};
  EXPECT_FALSE(ISFORMAT(none, "i", "jpg"));
  // A missing table reads like a kind with no rows: the label stays, with empty brackets and an
  // empty pattern.
  EXPECT_EQ(GetFormatString(none, "a"), "All files (*.*)|*.*|All Audio ()||");
}

// An unknown code comes back as its own digits from GetImgFormat and as false from FLZW. Code 11
// reaches the second jpg row, which the dialog filters drop as a duplicate.
TEST_F(Formats, FormatCodes) {
  EXPECT_EQ(GetImgFormat(registry_, 3), "Tagged Image");
  EXPECT_EQ(GetImgFormat(registry_, 11), "JPEG again");
  EXPECT_EQ(GetImgFormat(registry_, 99), "99");
  EXPECT_TRUE(FLZW(registry_, 3));
  EXPECT_FALSE(FLZW(registry_, 10));
  EXPECT_FALSE(FLZW(registry_, 99));
  EXPECT_FALSE(FLZW(registry_, std::nullopt));
  // The lookups leave the table in record order at its record.
  table::Cursor* formats = session_.Find(kFormatsAlias);
  ASSERT_NE(formats, nullptr);
  EXPECT_EQ(formats->order(), "");
  // Record 1 is the tif row; the position holds even though code 11 matched the seventh record.
  EXPECT_EQ(formats->recno(), 1u);
}

// The resolutions differ by axis, so mixing them up would show. Width is 300 / 150 = 2 inches, or
// 2 * 1440 = 2880 twips; height is 150 / 75 = 2 inches, or 2 * 25.4 = 50.8 millimetres.
TEST_F(Formats, ImagePropertyFacts) {
  const std::string picture = tmp_.str() + "p.tif";
  // The file only has to exist, since the fake reader compares paths and never looks at the
  // content.
  WriteFile(picture, "II*");
  ImageInfoControl control;
  // Mode 3 measures in pixels, so calls without a mode, or with the unsupported mode 9, return
  // plain pixel counts.
  control.scale_mode = 3;
  int reads = 0;
  control.read_info = [&](const std::string& file, ImageFacts* out) {
    ++reads;
    if (file != picture) return false;
    *out = {.format_code = 3,
            .width_pixels = 300,
            .height_pixels = 150,
            .x_resolution = 150,
            .y_resolution = 75};
    return true;
  };
  os::Os& os = os::SystemOs();
  const Value file = Value::text(picture);
  const struct {
    Value property, mode, expected;
  } cases[] = {
      {Value(), Value(), Value::number(150)},
      {Value::integer(1), Value(), Value::number(150)},
      {Value::integer(2), Value(), Value::number(300)},
      {Value::integer(3), Value(), Value::text("")},
      {Value::text("WIDTH"), Value::text("twips"), Value::number(2880)},  // 2 inches
      {Value::text("height"), Value::integer(5), Value::number(2)},       // inches
      {Value::text("height"), Value::integer(6), Value::number(50.8)},    // millimetres
      {Value::text("width"), Value::integer(9), Value::number(300)},      // kept mode
      {Value::text("xr"), Value(), Value::number(150)},
      {Value::text("yr"), Value(), Value::number(75)},
      {Value::text("lzw"), Value(), Value::logical(true)},
      {Value::text("format"), Value(), Value::text("Tagged Image")},
      {Value::text("depth"), Value(), Value::text("-")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.property.is_text() ? c.property.as_text()
                                      : std::to_string(c.property.to_double()));
    const Value got = ImageProperty(registry_, control, os, file, c.property, c.mode);
    // Scaled sizes are floating-point results and get a tolerance; other kinds must match exactly.
    if (c.expected.kind() == Value::Kind::Number) {
      ASSERT_EQ(got.kind(), Value::Kind::Number);
      EXPECT_NEAR(got.to_double(), c.expected.to_double(), 1e-9);
    } else {
      EXPECT_EQ(got, c.expected);
    }
  }
  // The control's own mode is untouched by a chosen one.
  EXPECT_EQ(control.scale_mode, 3);

  // Before any reading: not text, then a missing file whatever the property.
  const int before = reads;
  EXPECT_EQ(ImageProperty(registry_, control, os, Value()), Value::text(""));
  EXPECT_EQ(ImageProperty(registry_, control, os, Value::integer(4)), Value::text(""));
  EXPECT_EQ(ImageProperty(registry_, control, os, Value::text(tmp_.str() + "none.jpg"),
                          Value::integer(3)),
            Value::text("File not found"));
  // The unchanged count proves that all three calls returned without asking the control to read.
  EXPECT_EQ(reads, before);
  // A file the control cannot read gives 0.
  const std::string junk = tmp_.str() + "junk.bin";
  WriteFile(junk, "zz");
  EXPECT_EQ(ImageProperty(registry_, control, os, Value::text(junk)), Value::integer(0));
}

// The second argument alone picks the answer, and 0 yields a logical rather than an integer. No
// table is involved, so the fixture is not used.
TEST(GetFormatFromExt, AnswersForBmpWhateverTheExtension) {
  for (const char* ext : {"bmp", "jpg", ""}) {
    EXPECT_EQ(GetFormatFromExt(ext, 1), Value::integer(6));
    EXPECT_EQ(GetFormatFromExt(ext, 2), Value::integer(24));
    EXPECT_EQ(GetFormatFromExt(ext, 3), Value::integer(1));
    EXPECT_EQ(GetFormatFromExt(ext, 0), Value::logical(true));
  }
}

}  // namespace
}  // namespace orv::show
