/*
 * Converts the steps of a table's structure change into tab-separated lines and back into steps.
 * Formatting writes a header line, a table line, one line per step and a closing hash of all the
 * bytes before it. Parsing walks the same lines once, checks each step's names against those
 * derived from the table name, and hands the steps over only after the hash has matched. Field
 * order, number forms and the hashed range are shared by both directions, so a change to one needs
 * the same change to the other.
 */
#include "platform/table/structure_journal.h"

#include <cctype>

#include "platform/table/table_paths.h"

namespace orv::table {
namespace {

constexpr std::string_view kHeader = "orv structure change 2";
constexpr std::string_view kNewMark = "_orvnew";
// A 64-bit value at 4 bits a digit: 64 / 4 = 16.
constexpr size_t kCheckDigits = 16;

// Without a dot this is the name's length, so callers can split there and get an empty extension.
size_t ExtensionStart(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name.size() : dot;
}

std::string Lower(std::string s) {
  // The cast matters because std::tolower is undefined for negative values, which bytes above 0x7F
  // are where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A name of a file in the table's own folder, nothing else.
bool PlainName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // Besides separators and the drive colon this refuses tab and newline, so a name that passes
  // fits in one field of one journal line.
  for (char c : name)
    if (c == '/' || c == '\\' || c == ':' || c == '\0' || static_cast<unsigned char>(c) < 0x20)
      return false;
  return true;
}

std::string Hex(uint64_t v) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out(kCheckDigits, '0');
  // Fills from the last digit backwards, leaving leading zeros in place: 0x2f becomes
  // 000000000000002f.
  for (size_t i = kCheckDigits; i-- > 0; v >>= 4) out[i] = kDigits[v & 0xF];
  return out;
}

bool ParseHex(std::string_view s, uint64_t* v) {
  // Exactly 16 digits fill the 64 bits, so the shifts below lose nothing. Only lower case is
  // taken, as Hex writes it.
  if (s.size() != kCheckDigits) return false;
  *v = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else
      return false;
    *v = *v << 4 | static_cast<uint64_t>(d);
  }
  return true;
}

// Decimal digits only, no sign, no leading zeros, below 2^63.
bool ParseSize(std::string_view s, uint64_t* v) {
  // At most 18 digits keep the value below 10^18, so the multiplication below cannot overflow.
  if (s.empty() || s.size() > 18 || (s.size() > 1 && s[0] == '0')) return false;
  *v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    *v = *v * 10 + static_cast<uint64_t>(c - '0');
  }
  return true;
}

// A name from the journal for a message: shortened, without control bytes.
std::string Shown(std::string_view s) {
  std::string out = "\"";
  for (char c : s.substr(0, 60)) out.push_back(static_cast<unsigned char>(c) < 0x20 ? '?' : c);
  return out + (s.size() > 60 ? "...\"" : "\"");
}

// Keeps empty fields, so "remove" and a tab give two fields, the second empty. The result has at
// least one element even for an empty line, which lets the parser read f[0] unchecked. The views
// point into the caller's text.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> out;
  size_t at = 0;
  for (;;) {
    const size_t tab = line.find('\t', at);
    out.push_back(
        line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
    if (tab == std::string_view::npos) return out;
    at = tab + 1;
  }
}

}  // namespace

std::string StructureJournalPath(const std::string& dbf_path) {
  return WithExtension(dbf_path, "") + "_orvjournal.txt";
}

std::string NewFileName(const std::string& own_name) {
  const size_t dot = ExtensionStart(own_name);
  return own_name.substr(0, dot) + std::string(kNewMark) + own_name.substr(dot);
}

// The base must match byte for byte, while the extension may be in any letter case: for
// "exp_shw.dbf", "exp_shw.FPT" passes and "EXP_SHW.fpt" does not. A name that passes is itself
// plain, being a plain base plus a fixed extension.
bool IsTableMemoName(const std::string& table_name, const std::string& name) {
  const size_t dot = ExtensionStart(table_name);
  if (dot == 0 || !PlainName(table_name)) return false;
  const std::string base = table_name.substr(0, dot);
  if (name.size() != base.size() + 4 || name.compare(0, base.size(), base) != 0) return false;
  const std::string memo_ext = Lower(table_name.substr(dot)) == ".dbc" ? ".dct" : ".fpt";
  return Lower(name.substr(base.size())) == memo_ext;
}

bool IsTableFileName(const std::string& table_name, const std::string& name) {
  // Equality alone would let a path such as "../a.dbf" match itself.
  return PlainName(table_name) && (name == table_name || IsTableMemoName(table_name, name));
}

std::string FormatStructureJournal(const std::string& table_name,
                                   const std::vector<JournalStep>& steps) {
  std::string text = std::string(kHeader) + "\ntable\t" + table_name + "\n";
  for (const JournalStep& st : steps) {
    if (st.kind == JournalStep::Kind::kRename)
      text += "rename\t" + st.from + "\t" + st.to + "\t" + std::to_string(st.size) + "\t" +
              Hex(st.check) + "\n";
    else
      text += "remove\t" + st.to + "\n";
  }
  // The hash covers the text up to and including the newline before the check line; the parser
  // hashes the same range.
  return text + "check\t" + Hex(Fnv1a64(text.data(), text.size())) + "\n";
}

Status ParseStructureJournal(std::string_view text, const std::string& table_name,
                             std::vector<JournalStep>* steps) {
  // Steps gather in a local vector and move out only on success, so every failure leaves the
  // caller's vector empty.
  steps->clear();
  std::vector<JournalStep> out;
  size_t line_start = 0;
  int line_number = 0;
  // Captures by reference, so a message carries the line number reached when it is called.
  auto wrong = [&](const std::string& why) {
    return Status::Corrupt("line " + std::to_string(line_number) + ": " + why);
  };
  if (!PlainName(table_name)) return Status::InvalidArgument("\"" + table_name + "\" is no table");
  // The table's own file and memo file, and whether the memo file was
  // replaced or removed already: the order of a change.
  bool table_replaced = false, memo_done = false;
  for (;;) {
    ++line_number;
    if (line_start >= text.size()) return wrong("the journal ends without its check value");
    const size_t end = text.find('\n', line_start);
    if (end == std::string_view::npos) return wrong("the journal is cut off");
    const std::string_view line = text.substr(line_start, end - line_start);
    const std::vector<std::string_view> f = Fields(line);
    if (line_number == 1) {
      if (line != kHeader) return wrong("not a structure-change journal of this program");
    } else if (line_number == 2) {
      if (f.size() != 2 || f[0] != "table" || f[1] != table_name)
        return wrong("the journal is not the one of " + table_name);
    } else if (f[0] == "check") {
      uint64_t check = 0;
      if (f.size() != 2 || !ParseHex(f[1], &check)) return wrong("unreadable check value");
      // line_start is the offset of the check line, so the hash takes in everything before it and
      // not the line itself.
      if (check != Fnv1a64(text.data(), line_start))
        return wrong("the check value does not match the journal");
      if (end + 1 != text.size()) return wrong("text after the check value");
      // A journal with no steps, or with only a memo rename, ends here even when its hash matches.
      if (!table_replaced) return wrong("the journal does not replace " + table_name);
      *steps = std::move(out);
      return Status::Ok();
    } else if (f[0] == "rename") {
      JournalStep st;
      st.from = std::string(f.size() > 1 ? f[1] : "");
      st.to = std::string(f.size() > 2 ? f[2] : "");
      if (f.size() != 5 || !ParseSize(f[3], &st.size) || !ParseHex(f[4], &st.check))
        return wrong("unreadable rename");
      // A table whose own name ends in ".fpt" also passes the memo test, so the table's name is
      // ruled out first.
      const bool memo = st.to != table_name && IsTableMemoName(table_name, st.to);
      // The new memo file is named after the new table, in the letter case
      // the change gave it, which may differ from the old memo file's.
      const bool ours = memo ? IsTableMemoName(NewFileName(table_name), st.from)
                             : st.to == table_name && st.from == NewFileName(table_name);
      if (!ours)
        return wrong(Shown(st.from) + " over " + Shown(st.to) +
                     " is not a new file of the table over its own");
      // The table's rename closes the renames: a memo rename may come before it but not after, and
      // neither may occur twice.
      if (table_replaced || (memo && memo_done))
        return wrong("a rename out of the order of a change");
      (memo ? memo_done : table_replaced) = true;
      out.push_back(std::move(st));
    } else if (f[0] == "remove") {
      JournalStep st;
      st.kind = JournalStep::Kind::kRemove;
      st.to = std::string(f.size() > 1 ? f[1] : "");
      if (f.size() != 2 || !IsTableMemoName(table_name, st.to))
        return wrong(Shown(st.to) + " is not the memo file of " + table_name);
      // memo_done is also set by a memo rename, so a new memo file is never followed by its own
      // removal.
      if (!table_replaced || memo_done) return wrong("a removal out of the order of a change");
      memo_done = true;
      out.push_back(std::move(st));
    } else {
      return wrong("unknown step " + Shown(line));
    }
    line_start = end + 1;
  }
}

}  // namespace orv::table
