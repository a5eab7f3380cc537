// xbdump: prints a dBASE / FoxPro table.
//
//   xbdump FILE.dbf               one JSON object per record, in order:
//                                 {"recno": N, "deleted": bool, "fields": {...}}
//   xbdump --structure FILE.dbf   the header facts and fields as one object
//   xbdump --order TAG FILE.dbf   the records as above, in the order of a tag
//   xbdump --tags FILE.dbf        one JSON object per index tag
//
// Exit status 0 on success, 1 when the output cannot be written, 2 with a
// one-line error on stderr for a wrong command line or a table that cannot
// be read.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/command_line.h"
#include "platform/os/json_text.h"
#include "platform/table/index.h"
#include "platform/table/table.h"

namespace {

using orv::Value;
using orv::table::Cursor;
using orv::table::FieldDef;
using orv::table::Status;
using orv::table::TableFile;

// At most one of `structure`, `tags` and a non-empty `order` is set once ParseArgs has accepted
// the line; with none of them the records come in record order.
struct Options {
  bool structure = false;
  // 0 means the option was not given.
  int code_page = 0;  // --codepage N: read text as code page N
  std::string order;  // --order TAG
  bool tags = false;  // --tags
  std::string path;
};

using orv::os::AppendJsonString;

// Appends the bytes as an object with one member, so a reader can tell binary data from a text
// value. Three bytes become four digits: "Man" is 0x4D616E, whose six-bit groups 19, 22, 5 and 46
// give "TWFu".
void AppendBase64(std::string_view bytes, std::string* out) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  out->append("{\"base64\": \"");
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Going through unsigned char matters: where char is signed, a byte such as 0xFF would widen
    // to 0xFFFFFFFF and spoil the other groups.
    const uint32_t v = uint32_t{static_cast<unsigned char>(bytes[i])} << 16 |
                       uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    // No mask is needed here, as v has 24 bits and the shift leaves at most 63.
    out->push_back(kDigits[v >> 18]);
    out->push_back(kDigits[(v >> 12) & 63]);
    out->push_back(kDigits[(v >> 6) & 63]);
    out->push_back(kDigits[v & 63]);
  }
  // One or two bytes are left over. Missing bits count as zero and '=' fills up to four digits:
  // "M" gives "TQ==" and "Ma" gives "TWE=".
  if (i < bytes.size()) {
    uint32_t v = uint32_t{static_cast<unsigned char>(bytes[i])} << 16;
    if (i + 1 < bytes.size()) v |= uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 8;
    out->push_back(kDigits[v >> 18]);
    out->push_back(kDigits[(v >> 12) & 63]);
    out->push_back(i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=');
    out->push_back('=');
  }
  out->append("\"}");
}

void AppendDouble(double d, std::string* out) {
  // JSON has no notation for infinity or NaN.
  if (!std::isfinite(d)) {
    out->append("null");
    return;
  }
  char buf[64];
  // Gives the shortest text that reads back as the same double, so 0.1 stays 0.1, with a point in
  // any locale. The buffer is larger than the longest such text, so `ec` needs no look.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  out->append(buf, end);
}

// Leaves the JSON string open: the caller adds either the closing quote or, for a date with time,
// the time and then the quote.
void AppendDate(const orv::Date& d, std::string* out) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "\"%04d-%02d-%02d", d.year, d.month, d.day);
  out->append(buf);
}

void AppendValue(const Value& v, std::string* out) {
  switch (v.kind()) {
    case Value::Kind::Null:
      out->append("null");
      break;
    case Value::Kind::Text:
      AppendJsonString(v.as_text(), out);
      break;
    case Value::Kind::Number:
      AppendDouble(v.to_double(), out);
      break;
    case Value::Kind::Integer:
      out->append(std::to_string(v.as_integer()));
      break;
    case Value::Kind::Logical:
      out->append(v.as_logical() ? "true" : "false");
      break;
    case Value::Kind::Date:
      // An empty date prints the same as a null one, so the output does not tell the two apart.
      if (v.as_date().empty()) {
        out->append("null");
      } else {
        AppendDate(v.as_date(), out);
        out->push_back('"');
      }
      break;
    case Value::Kind::DateTime: {
      const orv::DateTime t = v.as_datetime();
      if (t.empty()) {
        out->append("null");
        break;
      }
      AppendDate(t.date, out);
      // Fractions of a second are dropped: 45296789 ms becomes 45296 s, printed as T12:34:56.
      const int seconds = t.millis / 1000;
      char buf[32];
      std::snprintf(buf, sizeof buf, "T%02d:%02d:%02d\"", seconds / 3600, seconds / 60 % 60,
                    seconds % 60);
      out->append(buf);
      break;
    }
    case Value::Kind::Currency: {
      // Exact decimal: the stored count of ten-thousandths.
      const int64_t c = v.as_currency().ten_thousandths;
      // The magnitude is taken in unsigned arithmetic because negating the lowest int64_t would
      // overflow. As an example, -12500 has magnitude 12500, whole part 1 and fraction 2500, and
      // ends up as -1.25.
      const uint64_t mag = c < 0 ? 0 - static_cast<uint64_t>(c) : static_cast<uint64_t>(c);
      std::string s = std::to_string(mag / 10000);
      uint64_t frac = mag % 10000;
      // A fraction of zero prints no point at all. Being non-zero here also guarantees that the
      // loop stripping zeros stops at a digit.
      if (frac) {
        char buf[8];
        // The padding to four digits keeps leading zeros: 5 ten-thousandths is .0005, not .5.
        std::snprintf(buf, sizeof buf, ".%04llu", static_cast<unsigned long long>(frac));
        std::string f = buf;
        while (f.back() == '0') f.pop_back();
        s += f;
      }
      // The sign is written apart from the whole part, which is 0 for an amount like -0.5 and
      // could not carry it.
      if (c < 0) out->push_back('-');
      out->append(s);
      break;
    }
    case Value::Kind::Binary:
      AppendBase64(v.as_bytes(), out);
      break;
  }
}

// Writes one record as a line.
Status DumpRecord(TableFile& file, uint32_t recno, std::FILE* to) {
  const auto& fields = file.fields();
  std::string line;
  std::vector<Value> row;
  {
    bool deleted = false;
    // The record is read before any of its text is written, so a failed read leaves no half line
    // in the output.
    Status s = file.ReadRecord(recno, &row, &deleted);
    if (!s.ok()) return s;
    line.clear();
    line.append("{\"recno\": ").append(std::to_string(recno));
    line.append(", \"deleted\": ").append(deleted ? "true" : "false");
    line.append(", \"fields\": {");
    // `row` holds the values in field order, so one index serves both the name and the value.
    for (size_t i = 0; i < fields.size(); ++i) {
      if (i) line.append(", ");
      AppendJsonString(fields[i].name, &line);
      line.append(": ");
      AppendValue(row[i], &line);
    }
    line.append("}}\n");
    std::fwrite(line.data(), 1, line.size(), to);
  }
  return Status::Ok();
}

// Writes every record in record order, or in the order of `tag`. A tag that
// does not hold the records as they are is not followed blindly: the same
// order is built from the records, and standard error says the index is stale.
Status DumpRecords(TableFile& file, const std::string& tag, std::FILE* to) {
  std::vector<uint32_t> order;
  if (tag.empty()) {
    // Record numbers start at 1. Deleted records are listed too, marked by their "deleted" member.
    for (uint32_t r = 1; r <= file.record_count(); ++r) order.push_back(r);
  } else {
    bool stale = false;
    Status s = orv::table::TagOrderRecords(file, tag, &order, &stale);
    if (!s.ok()) return s;
    if (stale) {
      std::fprintf(stderr,
                   "xbdump: %s: the index tag %s is stale; records ordered by its key in memory\n",
                   file.path().c_str(), tag.c_str());
    }
  }
  // The first record that cannot be read ends the dump; the lines before it have already been
  // written.
  for (uint32_t recno : order) {
    Status s = DumpRecord(file, recno, to);
    if (!s.ok()) return s;
  }
  return Status::Ok();
}

void DumpStructure(const TableFile& t, std::FILE* to) {
  std::string out = "{\"file\": ";
  AppendJsonString(t.path(), &out);
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(t.version()));
  out.append(", \"version\": \"").append(hex).append("\"");
  out.append(", \"last_update\": ");
  if (t.last_update().empty()) {
    out.append("null");
  } else {
    AppendDate(t.last_update(), &out);
    out.push_back('"');
  }
  out.append(", \"records\": ").append(std::to_string(t.record_count()));
  out.append(", \"header_length\": ").append(std::to_string(t.header_length()));
  out.append(", \"record_length\": ").append(std::to_string(t.record_length()));
  out.append(", \"table_flags\": ").append(std::to_string(t.table_flags()));
  out.append(", \"structural_index\": ").append(t.has_structural_index() ? "true" : "false");
  out.append(", \"memo_file\": ").append(t.has_memo_file() ? "true" : "false");
  out.append(", \"memo_block_size\": ").append(std::to_string(t.memo_block_size()));
  out.append(", \"code_page_mark\": ").append(std::to_string(t.code_page_mark()));
  out.append(", \"code_page\": ").append(std::to_string(t.code_page()));
  out.append(", \"fields\": [");
  bool first = true;
  for (const FieldDef& f : t.fields()) {
    if (!first) out.append(", ");
    first = false;
    out.append("{\"name\": ");
    AppendJsonString(f.name, &out);
    // The enumerator's value is itself the type's letter. push_back returns nothing, so the chain
    // has to end here.
    out.append(", \"type\": \"").push_back(static_cast<char>(f.type));
    out.append("\", \"width\": ").append(std::to_string(f.width));
    out.append(", \"decimals\": ").append(std::to_string(f.decimals));
    out.append(", \"nullable\": ").append(f.nullable ? "true" : "false");
    out.append(", \"binary\": ").append(f.binary ? "true" : "false");
    out.append(", \"autoincrement\": ").append(f.autoincrement ? "true" : "false");
    // These two members appear only for autoincrement fields; a reader of the output has to allow
    // for their absence.
    if (f.autoincrement) {
      out.append(", \"autoinc_next\": ").append(std::to_string(f.autoinc_next));
      out.append(", \"autoinc_step\": ").append(std::to_string(f.autoinc_step));
    }
    out.push_back('}');
  }
  out.append("]}\n");
  std::fwrite(out.data(), 1, out.size(), to);
}

// One line per tag of the structural index, in creation order.
Status DumpTags(TableFile& t, std::FILE* to) {
  // A problem with the index is reported as an error here, before any tag is listed.
  if (!t.index_status().ok()) return t.index_status();
  std::vector<orv::table::TagInfo> tags;
  Status s = orv::table::ListTags(t, &tags);
  if (!s.ok()) return s;
  std::string line;
  for (const auto& tag : tags) {
    line = "{\"name\": ";
    AppendJsonString(tag.name, &line);
    line.append(", \"expression\": ");
    AppendJsonString(tag.expression, &line);
    line.append(", \"for\": ");
    AppendJsonString(tag.for_expression, &line);
    line.append(", \"unique\": ").append(tag.unique ? "true" : "false");
    line.append(", \"descending\": ").append(tag.descending ? "true" : "false");
    line.append(", \"candidate\": ").append(tag.candidate ? "true" : "false");
    line.append(", \"key_length\": ").append(std::to_string(tag.key_length));
    line.append(", \"collation\": ");
    AppendJsonString(tag.collation, &line);
    line.append("}\n");
    std::fwrite(line.data(), 1, line.size(), to);
  }
  return Status::Ok();
}

// Line breaks in the message become blanks, which keeps the error to one line. The status is the
// one for bad usage, as an unreadable table shares it; kExitFailed is kept for output that cannot
// be written.
int Fail(const Status& s) {
  std::string text = s.ToString();
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  std::fprintf(stderr, "xbdump: %s\n", text.c_str());
  return orv::cli::kExitUsage;
}

// The command line; an outcome other than kRun is answered by the caller.
orv::cli::Parser::Outcome ParseArgs(orv::cli::Parser& parser, int argc, char** argv, Options* o) {
  // The parser is handed the address of this local, so Parse has to run before this function
  // returns. It is text at first so that a bad number can be quoted in the error.
  std::string code_page;
  parser.AddFlag("--structure", "print the header facts and the fields as one object",
                 &o->structure);
  parser.AddFlag("--tags", "print one object per index tag of the table's .cdx", &o->tags);
  parser.AddValue("--order", "TAG", "print the records in the order of index tag TAG", &o->order);
  parser.AddValue("--codepage", "N", "read text as code page N (default: the table's own)",
                  &code_page);
  parser.AddParagraph(
      "Without an option each record is one line:\n"
      "  {\"recno\": N, \"deleted\": true|false, \"fields\": {NAME: VALUE, ...}}\n"
      "Memo text follows the table's code page; binary values are {\"base64\": ...}.\n");
  parser.SetArgumentCount(1, 1);
  const auto outcome = parser.Parse(argc, argv);
  if (outcome != orv::cli::Parser::Outcome::kRun) return outcome;
  // Each term counts as 0 or 1, so --structure with --tags sums to 2 and is refused.
  if (o->structure + o->tags + !o->order.empty() > 1)
    return parser.Reject("--structure, --tags and --order exclude each other");
  if (!code_page.empty()) {
    const char* end = code_page.data() + code_page.size();
    // The whole text has to be a number: "1252x" stops before the end and is refused, and "-5"
    // parses but fails the test for negative values.
    auto [at, ec] = std::from_chars(code_page.data(), end, o->code_page);
    if (ec != std::errc() || at != end || o->code_page < 0)
      return parser.Reject("bad code page '" + code_page + "'");
  }
  // There is an element to take because the argument count was set to exactly one and the outcome
  // is kRun.
  o->path = parser.arguments().front();
  return outcome;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  orv::cli::Parser parser(
      "xbdump", "[--structure | --tags | --order TAG] [--codepage N] FILE.dbf",
      "Prints a dBASE / FoxPro table (.dbf with its .fpt/.dbt memo and .cdx index) "
      "as JSON lines.");
  const auto outcome = ParseArgs(parser, argc, argv, &options);
  if (outcome != orv::cli::Parser::Outcome::kRun) return parser.Answer(outcome);
  orv::table::OpenOptions open;
  open.read_only = true;
  open.code_page = options.code_page;
  orv::table::Session session;
  Cursor* cursor = nullptr;
  Status s = session.Use(options.path, "XBDUMP", open, &cursor);
  if (!s.ok()) return Fail(s);
  if (options.structure) {
    DumpStructure(cursor->file(), stdout);
  } else if (options.tags) {
    s = DumpTags(cursor->file(), stdout);
    if (!s.ok()) return Fail(s);
  } else {
    // The order is set before any output, so a tag that is refused here ends the run without a
    // record printed.
    if (!options.order.empty() && !(s = cursor->SetOrder(options.order)).ok()) return Fail(s);
    s = DumpRecords(cursor->file(), options.order, stdout);
    if (!s.ok()) {
      // Pushes out the records written so far, so that they come ahead of the error when both
      // streams go to the same place.
      std::fflush(stdout);
      return Fail(s);
    }
  }
  // Output is buffered, so a full disk may show only at this flush. That ends with status 1, apart
  // from the 2 of a table that cannot be read.
  if (std::fflush(stdout) != 0) {
    std::fputs("xbdump: cannot write the output\n", stderr);
    return orv::cli::kExitFailed;
  }
  return orv::cli::kExitDone;
}
