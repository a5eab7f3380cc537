/*
 * Builds the display texts for people, places and exhibits out of linked tables. A name or place
 * is a run of rows, each giving a part's type and the key of its words in a second table; the
 * parts are fetched by seeks, filtered by leading hyphens, and joined by a style's template or in
 * a fixed order. RetrievePerson runs the whole chain for a person and removes text in braces last.
 * The cursors belong to the session, so a seek moves them for other users too unless KeepPosition
 * puts them back. A failed seek is kept in status_ and counts as not found.
 */
#include "genealogy/captions.h"

#include <cmath>
#include <cstdio>

#include "platform/table/keep_selection.h"

namespace orv::genealogy {
namespace {

using table::KeepSelection;
using table::Status;

std::string Trim(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return std::string();
  size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

std::string RightTrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Changes ASCII letters only; the bytes of accented letters stay as they are, whatever the locale.
std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

size_t FindIgnoreCase(std::string_view text, std::string_view part, size_t from) {
  // An empty part counts as not found; otherwise it would match at every position.
  if (part.empty()) return std::string_view::npos;
  for (size_t i = from; i + part.size() <= text.size(); ++i) {
    size_t j = 0;
    while (j < part.size() && Lower(text[i + j]) == Lower(part[j])) ++j;
    if (j == part.size()) return i;
  }
  return std::string_view::npos;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  if (from.empty()) return text;
  size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    // Continues after the inserted text, so the loop ends even when `to` contains `from`. Runs are
    // therefore not fully merged in one call: four blanks with "  " to " " become two.
    pos += to.size();
  }
  return text;
}

// A state or country name as the lookups compare it.
std::string LookupKey(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c != ' ' && c != '.') out += c;
  }
  return Upper(out);
}

// A number of the tables as text: integers without decimals.
std::string NumberText(double d) {
  if (std::isnan(d)) return std::string();
  char buf[64];
  // Below 1e15 a double holds a whole number exactly, so 12.0 gives "12"; 2.5 goes through %g and
  // gives "2.5".
  if (d == std::floor(d) && std::fabs(d) < 1e15) {
    std::snprintf(buf, sizeof buf, "%.0f", d);
  } else {
    std::snprintf(buf, sizeof buf, "%g", d);
  }
  return buf;
}

// Restores a work area's order and record when it goes out of scope.
class KeepPosition {
 public:
  explicit KeepPosition(table::Cursor* c)
      : cursor_(c),
        order_(c ? c->order() : std::string()),
        recno_(c ? c->recno() : 0),
        eof_(c ? c->eof() : true) {}
  ~KeepPosition() {
    if (!cursor_) return;
    (void)cursor_->SetOrder(order_);
    // The order is set back before the record is. A cursor that stood at the end gets back its
    // order only, as there is no record to return to.
    if (!eof_ && recno_ > 0) (void)cursor_->GoTo(recno_);
  }

 private:
  table::Cursor* cursor_;
  std::string order_;
  uint32_t recno_;
  bool eof_;
};

}  // namespace

// Reads a stored date by 1-based positions: 1 is a flag, 2 to 5 the year, 11 the kind of date that
// chooses the mark in front. "11950031203" gives " 1950", and with "6" as its last character
// "|1950". An empty date gives five blanks, which RetrievePerson trims to nothing.
std::string yearonly(std::string_view date, const DateMarkers& markers) {
  auto at = [&date](size_t i) { return i - 1 < date.size() ? date[i - 1] : ' '; };
  if (at(1) == '0') return " <?> ";
  std::string year = date.size() > 1 ? std::string(date.substr(1, 4)) : std::string();
  year.resize(4, ' ');
  // A year that reads as 0 (as VAL reads it: leading blanks, a sign, digits).
  size_t i = year.find_first_not_of(' ');
  if (i != std::string::npos && (year[i] == '-' || year[i] == '+')) ++i;
  // Stays true when there are no digits at all, so a blank or unreadable year becomes four blanks
  // just as "0000" does.
  bool zero = true;
  for (; i < year.size() && year[i] >= '0' && year[i] <= '9'; ++i) {
    if (year[i] != '0') zero = false;
  }
  if (zero) year = "    ";
  std::string mark;
  switch (at(11)) {
    case '3':
      mark = " ";
      break;
    case '0':
      mark = markers.gc_b;
      break;
    case '1':
      mark = markers.gc_s;
      break;
    case '2':
      mark = markers.gc_c;
      break;
    case '4':
      mark = markers.gc_a;
      break;
    case '5':
    case '7':
      mark = ">";
      break;
    case '6':
      mark = "|";
      break;
    default:
      mark = " ";
      break;
  }
  return mark + year;
}

// Removes text in braces together with one blank after the "}", so "Ann {x} Lee" becomes "Ann Lee"
// with a single blank. Each pass removes at least one brace, so the loop ends.
std::string nosensi(std::string_view input) {
  std::string text(input);
  text += "  ";
  // Braces take effect only when both kinds occur: "a {b" comes back as it is, apart from
  // trimming.
  if (text.find('{') == std::string::npos || text.find('}') == std::string::npos) return Trim(text);
  while (true) {
    const size_t open = text.find('{');
    const size_t close = text.find('}');
    if (open == std::string::npos && close == std::string::npos) break;
    size_t close_end = close;  // last character that belongs to the "}"
    if (close != std::string::npos && close + 1 < text.size() && text[close + 1] == ' ') {
      close_end = close + 1;
    }
    if (open != std::string::npos && (close == std::string::npos || open < close)) {
      if (close == std::string::npos) {
        text.erase(open);  // a "{" that is never closed cuts the text
      } else {
        text.erase(open, close_end - open + 1);
      }
    } else {
      // This also clears what nesting leaves: "{a{b}c}" first loses "{a{b}", and the remaining
      // "c}" then goes as a whole.
      text.erase(0, close_end + 1);  // a "}" before any "{"
    }
  }
  return Trim(text);
}

// Returns field n, counted from 1, with the delimiter matched in any case. For "a,b" field 2 is
// "b", because the last field runs to the end, and field 3 is empty.
std::string Getname(std::string_view text, int n, std::string_view delimiter) {
  if (n < 1 || delimiter.empty()) return std::string();
  // Start of field n: after the (n-1)-th delimiter.
  size_t start = 0;
  for (int i = 1; i < n; ++i) {
    size_t d = FindIgnoreCase(text, delimiter, start);
    if (d == std::string_view::npos) return std::string();
    start = d + delimiter.size();
  }
  size_t end = FindIgnoreCase(text, delimiter, start);
  if (end == std::string_view::npos) {
    if (n == 1) return std::string();  // field 1 needs a delimiter after it
    return std::string(text.substr(start));
  }
  return std::string(text.substr(start, end - start));
}

std::string FormatCaptionTemplate(const NameParts& parts, std::string_view caption_template,
                                  std::string_view st_display) {
  std::array<std::string, kNameParts> labels;
  for (int i = 0; i < kNameParts; ++i) {
    // Label i is the i-th field of st_display in brackets and capitals, so the order of the names
    // in that list decides which part a token stands for.
    labels[i] = "[" + Upper(Trim(Getname(st_display, i + 1, ","))) + "]";
  }
  std::string caption(caption_template);
  // The i-th token runs from the i-th "[" to the i-th "]" of the template.
  size_t open = caption_template.find('[');
  // Tokens are looked up in the template, not in the caption being built, so brackets inside a
  // name do not shift the pairing.
  size_t close = caption_template.find(']');
  while (open != std::string_view::npos && close != std::string_view::npos) {
    if (close > open) {
      const std::string token(caption_template.substr(open, close - open + 1));
      // A token that matches no label keeps index 0 and is replaced by the first part.
      int part = 0;
      for (int i = 0; i < kNameParts; ++i) {
        if (labels[i] == Upper(token)) {
          part = i;
          break;
        }
      }
      // Replaces all occurrences at once, so a token that comes up again later in the template
      // finds nothing left to replace.
      caption = ReplaceAll(caption, token, parts[part]);
    }
    open = caption_template.find('[', open + 1);
    close = caption_template.find(']', close + 1);
  }
  // "()" of an empty part goes first, so that the blanks around it merge too
  // ("John () Smith" becomes "John Smith", not "John  Smith").
  caption = ReplaceAll(caption, "()", "");
  while (caption.find("  ") != std::string::npos) caption = ReplaceAll(caption, "  ", " ");
  return Trim(caption);
}

// Gives "(1900-1950)" for both years, "(1900-   )" for a birth alone and "(1950)" for a death
// alone.
std::string LifeSpan(const std::string& birth, const std::string& death) {
  if (!birth.empty() && !death.empty()) return "(" + birth + "-" + death + ")";
  if (!birth.empty()) return "(" + birth + "-   )";
  if (!death.empty()) return "(" + death + ")";
  return std::string();
}

Captions::Captions(table::Session& session) : session_(session) {
  I = [](std::string_view t) { return std::string(t); };
  I2 = [](std::string_view t, std::string_view v) {
    return ReplaceAll(std::string(t), "%##%", Trim(v));
  };
}

table::Cursor* Captions::Area(std::string_view alias) { return session_.Find(alias); }

// Sets the order before the seek, because the key is looked up in the active order. On success the
// cursor stays on the row found, where the callers read their fields. A missing work area counts
// as not found and leaves status_ alone.
bool Captions::SeekIn(table::Cursor* c, std::string_view tag, const Value& key) {
  if (!c) return false;
  Status s = c->SetOrder(tag);
  bool found = false;
  if (s.ok()) s = c->Seek(key, &found);
  if (!s.ok()) {
    status_ = s;
    return false;
  }
  return found;
}

// Turns a field into text whatever its type: numbers by NumberText, logicals as ".T." or ".F.",
// other kinds as an empty string. A missing work area or one at its end also gives an empty
// string, so callers need no check of their own.
std::string Captions::Text(table::Cursor* c, std::string_view field) {
  Value v;
  if (!c || c->eof()) return std::string();
  Status s = c->Get(field, &v);
  if (!s.ok()) {
    status_ = s;
    return std::string();
  }
  if (v.is_text()) return v.as_text();
  if (v.is_numeric()) return NumberText(v.to_double());
  if (v.kind() == Value::Kind::Logical) return v.as_logical() ? ".T." : ".F.";
  return std::string();
}

double Captions::Number(table::Cursor* c, std::string_view field) {
  Value v;
  if (!c || c->eof()) return 0;
  Status s = c->Get(field, &v);
  if (!s.ok()) {
    status_ = s;
    return 0;
  }
  // Number fields may be stored as text; atof reads their leading digits and gives 0 when there
  // are none.
  return v.is_text() ? std::atof(v.as_text().c_str()) : v.to_double();
}

// Unlike Text and Number, a field that cannot be read is simply false here and leaves status_
// unchanged.
bool Captions::Logical(table::Cursor* c, std::string_view field) {
  Value v;
  if (!c || c->eof() || !c->Get(field, &v).ok()) return false;
  return v.kind() == Value::Kind::Logical && v.as_logical();
}

std::string Captions::Lookup(std::string_view text) { return I ? I(text) : std::string(text); }

// Fills the parts of one name, a row of type t going to index t - 1. The seek finds the name's
// first row and the walk goes on until the record number changes, so it relies on the "personname"
// order keeping a name's rows together. If two rows have the same type, the later one wins.
void Captions::buildname(int64_t name_recno, NameParts* parts) {
  parts->fill(std::string());
  if (name_recno == 0) return;
  // Deleted rows stay hidden after the call.
  session_.set_hide_deleted(true);
  table::Cursor* values = Area("file_npv");
  table::Cursor* texts = Area("file_nd");
  if (!SeekIn(values, "personname", Value::number(static_cast<double>(name_recno)))) return;
  KeepPosition keep_texts(texts);
  for (; !values->eof(); (void)values->Skip(1)) {
    if (static_cast<int64_t>(Number(values, "recno")) != name_recno) break;
    const int type = static_cast<int>(Number(values, "type"));
    if (type < 1 || type > kNameParts) continue;
    std::string value;
    const std::string uid = Text(values, "uid");
    Value key = Value::text(uid);
    Value raw;
    // The key must have the column's own type: a numeric uid is sought as a number, not as the
    // digits Text makes of it.
    if (values->Get("uid", &raw).ok() && raw.is_numeric()) key = Value::number(raw.to_double());
    if (SeekIn(texts, "uid", key)) value = Trim(Text(texts, "value"));
    // A value with "--" in front is hidden under all settings. With a single hyphen, "-Ann" is
    // empty without rlshowexcluded, "Ann" with rlstripexcl added, and "-Ann" otherwise.
    if (value.rfind("--", 0) == 0) {
      value.clear();
    } else if (!value.empty() && value.front() == '-') {
      if (!settings.rlshowexcluded) {
        value.clear();
      } else if (settings.rlstripexcl) {
        value.erase(0, 1);
      }
    }
    (*parts)[type - 1] = value;
  }
}

std::string Captions::formatCaptionTemplate(const NameParts& parts,
                                            std::string_view caption_template) {
  return FormatCaptionTemplate(parts, caption_template, Text(Area("file_st"), "st_display"));
}

// Loads the parts, applies capitals, hides inferred names and adds sound codes, in that order, so
// a code is made from the name as it will be shown. The result follows the template when
// template_flag is set, else a fixed order of parts.
std::string Captions::BuildCaption(int64_t name_recno, std::string_view caption_template,
                                   bool template_flag, bool inferred) {
  table::Cursor* names = Area("file_n");
  bool given_inferred = false, surname_inferred = false;
  if (SeekIn(names, "byrecno", Value::number(static_cast<double>(name_recno)))) {
    if (inferred) {
      given_inferred = Logical(names, "infg");
      surname_inferred = Logical(names, "infs");
    }
    // The template's labels are those of the name's own style.
    if (template_flag) SeekIn(Area("file_st"), "styleid", Value::number(Number(names, "styleid")));
  }
  NameParts parts;
  buildname(name_recno, &parts);
  std::string& given = parts[2];
  std::string& surname = parts[4];
  if (settings.rlsurcaps) surname = Upper(surname);
  if (settings.rlgivcaps) given = Upper(given);
  if (inferred && surname_inferred) surname.clear();
  if (inferred && given_inferred) given.clear();
  if (!settings.rlnosoundex) {
    if (settings.rnsortmode == 5 || settings.rnsortmode == 6) {
      surname = "(" + nsoundex(surname, soundex, dm) + ") " + surname;
    } else if (settings.rnsortmode == 7 || settings.rnsortmode == 8) {
      given = "(" + nsoundex(given, soundex, dm) + ") " + given;
    }
  }
  if (template_flag) return formatCaptionTemplate(parts, caption_template);
  std::string caption;
  // Without a template only these four parts appear, each followed by a blank, so an empty part
  // leaves no gap.
  for (int i : {0, 2, 4, 5}) {
    if (!parts[i].empty()) caption += parts[i] + " ";
  }
  return RightTrim(caption);
}

// Setting 1 shows ref_id, 2 the reference field and 3 both. With several data sets, dsid 1, ref_id
// 12 and reference A7, setting 3 gives "(1:12, A7)" in parentheses.
std::string Captions::GetID(int kind, int64_t person, bool parentheses) {
  if (settings.rnshowreference == 0) return std::string();
  table::Cursor* people = Area("ss1");
  const bool found = SeekIn(people, "per_no", Value::number(static_cast<double>(person)));
  std::string id;
  if (settings.rnshowreference == 1 || settings.rnshowreference == 3) {
    // Kind 2 reads the family table at its current record, so the caller must have placed it
    // there.
    table::Cursor* source = kind == 2 ? Area("family") : (found ? people : nullptr);
    if (source && !source->eof()) {
      id = Trim(Text(source, "ref_id"));
      if (settings.rlmultipledatasets) id = Trim(Text(source, "dsid")) + ":" + id;
    }
  }
  const std::string reference = found ? Trim(Text(people, "reference")) : std::string();
  if (settings.rnshowreference == 2) {
    id = reference;
  } else if (settings.rnshowreference == 3 && !reference.empty()) {
    id += ", " + reference;
  }
  if (parentheses && !id.empty()) id = "(" + id + ")";
  return id;
}

// Puts together name, reference and life span, as in "John Smith (12) (1900-1950)". The name,
// style and people tables stay on the rows found. When the name does not exist, *life_span is not
// written.
std::string Captions::RetrievePerson(int64_t name_recno, bool no_dates, std::string* life_span,
                                     bool second_template) {
  table::Cursor* names = Area("file_n");
  if (!SeekIn(names, "byrecno", Value::number(static_cast<double>(name_recno)))) {
    return no_dates ? std::string() : "Unknown";
  }
  const double style = Number(names, "styleid");
  const int64_t person = static_cast<int64_t>(Number(names, "nper"));
  table::Cursor* styles = Area("file_st");
  const bool has_style = SeekIn(styles, "styleid", Value::number(style));
  table::Cursor* people = Area("ss1");
  std::string birth, death;
  if (SeekIn(people, "per_no", Value::number(static_cast<double>(person)))) {
    birth = Trim(yearonly(Text(people, "pbirth"), markers));
    death = Trim(yearonly(Text(people, "pdeath"), markers));
  }
  const std::string span = LifeSpan(birth, death);
  // Handed out even with no_dates, which only keeps the span out of the caption.
  if (life_span) *life_span = span;
  const std::string reference = GetID(1, person, true);
  // Without a style the template is empty and so is the name; reference and life span still
  // follow.
  const std::string caption_template =
      has_style ? Trim(Text(styles, second_template ? "srnamedisp" : "st_output")) : std::string();
  // BuildCaption moves the names table; the style stays where it was found.
  std::string caption = BuildCaption(name_recno, caption_template, true, false);
  if (!reference.empty()) caption += " " + reference;
  if (!no_dates && !span.empty()) caption += " " + span;
  return nosensi(caption);
}

// Collects the place's parts as buildname does for a name, cleans them and joins those that are
// not empty with ", ". Numbers up to 1 give an empty text without a look at the tables.
std::string Captions::buildPlacename(int64_t place) {
  if (place <= 1) return std::string();
  KeepSelection keep(session_);
  table::Cursor* values = Area("file_ppv");
  table::Cursor* texts = Area("file_pd");
  std::array<std::string, kPlaceParts> parts;
  {
    // The inner block puts both tables back as soon as the parts are read, before the abbreviation
    // lookups below.
    KeepPosition keep_values(values);
    KeepPosition keep_texts(texts);
    if (SeekIn(values, "recno", Value::number(static_cast<double>(place)))) {
      for (; !values->eof(); (void)values->Skip(1)) {
        if (static_cast<int64_t>(Number(values, "recno")) != place) break;
        const int type = static_cast<int>(Number(values, "type"));
        if (type < 1 || type > kPlaceParts) continue;
        Value key = Value::text(Text(values, "uid"));
        Value raw;
        if (values->Get("uid", &raw).ok() && raw.is_numeric()) key = Value::number(raw.to_double());
        if (SeekIn(texts, "uid", key)) parts[type - 1] = Text(texts, "value");
      }
    }
  }
  std::string country;
  // Runs from the last part to the first, because the state at index 4 needs the country at index
  // 5 already cleaned.
  for (int i = kPlaceParts - 1; i >= 0; --i) {
    std::string value = Trim(parts[i]);
    if (value.empty()) continue;
    if (value.rfind("--", 0) == 0) {
      value.clear();
    } else if (value.front() == '-') {
      // Here the hyphen is always removed from a part that is shown; rlstripexcl plays no role.
      value = settings.rlshowexcluded ? Trim(value.substr(1)) : std::string();
    }
    value = Trim(nosensi(value));
    if (i == 5) country = value;
    if (i == 4 && !value.empty() && report.rlreportisrunning && report.rlplacestateabbrev) {
      value = stateabbrev(value, country);
    }
    parts[i] = value;
  }
  std::string text;
  for (int i = 0; i < kPlaceParts; ++i) {
    if (parts[i].empty()) continue;
    if (!text.empty()) text += ", ";
    text += parts[i];
  }
  return text;
}

// Returns result_field of the first row whose name matches, or an empty string. `key` must come
// from LookupKey and *country must be trimmed and in capitals, since only the table's side is
// converted here. A null country matches all rows.
std::string Captions::LookupAbbreviation(const std::string& dbf_path, std::string_view alias,
                                         const std::string& key, const std::string* country,
                                         std::string_view result_field) {
  KeepSelection keep(session_);
  table::Cursor* c = session_.Find(alias);
  // A table that was already open stays open; only one opened here is closed at the end.
  const bool opened_here = c == nullptr;
  if (opened_here) {
    table::OpenOptions options;
    options.read_only = true;
    Status s = session_.Use(dbf_path, std::string(alias), options, &c);
    if (!s.ok()) {
      status_ = s;
      return std::string();
    }
  }
  std::string result;
  // The lookup tables are small: a walk in record order finds the row
  // whatever expression their tag was built on.
  (void)c->SetOrder("");
  for (Status s = c->GoTop(); s.ok() && !c->eof(); s = c->Skip(1)) {
    if (LookupKey(Text(c, "name")) != key) continue;
    if (country && Upper(Trim(Text(c, "country"))) != *country) continue;
    result = Trim(Text(c, result_field));
    break;
  }
  if (opened_here) (void)session_.Close(alias);
  return result;
}

std::string Captions::countryabbrev(std::string_view country) {
  const std::string key = LookupKey(country);
  // A name of nothing but blanks and periods has an empty key, which would match a row with a
  // blank name.
  if (key.empty()) return std::string(country);
  std::string folder = country_folder.empty() ? gcpathsysdata : country_folder;
  const std::string path = folder.empty() ? "_Country.dbf" : folder + "/_Country.dbf";
  std::string abbrev = LookupAbbreviation(path, "countrylookup", key, nullptr, "abbrev2");
  // The full name stands in whenever the table, the row or its abbreviation is missing.
  return abbrev.empty() ? std::string(country) : abbrev;
}

std::string Captions::stateabbrev(std::string_view state, std::string_view country) {
  std::string c = Trim(country);
  // A report falls back on its mapping country when the place names none.
  if (c.empty() && report.rlreportisrunning) c = settings.rcmappingcountry;
  // The table's country column is compared with the abbreviation in capitals, or with the full
  // name in capitals if there is no abbreviation. With no country at all, only rows with a blank
  // country match.
  const std::string country_code = Upper(Trim(countryabbrev(c)));
  const std::string path =
      gcpathsysdata.empty() ? "abbrevstate.dbf" : gcpathsysdata + "/abbrevstate.dbf";
  std::string abbrev =
      LookupAbbreviation(path, "statelookup", LookupKey(state), &country_code, "abbrev");
  return abbrev.empty() ? std::string(state) : abbrev;
}

// Describes the exhibit at the current record of file_i: its title, a carriage return, then what
// it belongs to. The first id that is not 0 decides, in the order of the branches, so an exhibit
// with both a person and a place is shown under the person.
std::string Captions::GetInfoExhibit() {
  KeepSelection keep(session_);
  table::Cursor* exhibit = Area("file_i");
  if (!exhibit || exhibit->eof()) return std::string();
  std::string info = Trim(Text(exhibit, "xname"));
  if (!info.empty()) info += "\r";
  const auto id = [&](std::string_view field) {
    return static_cast<int64_t>(Number(exhibit, field));
  };
  if (const int64_t person = id("id_person"); person != 0) {
    table::Cursor* names = Area("file_n");
    int64_t name_recno = 0;
    // The primary name is preferred; the NPER order is tried only when that seek finds nothing.
    if (SeekIn(names, "PRIMNAME", Value::number(static_cast<double>(person))) ||
        SeekIn(names, "NPER", Value::number(static_cast<double>(person)))) {
      name_recno = static_cast<int64_t>(Number(names, "recno"));
    }
    table::Cursor* people = Area("ss1");
    if (SeekIn(people, "per_no", Value::number(static_cast<double>(person)))) {
      const std::string ref = Trim(Text(people, "ref_id"));
      // The lookup may or may not keep the text's trailing blank: one blank
      // separates it from the caption either way.
      info += RightTrim(I2 ? I2("person # %##% ", ref) : "person # " + ref) + " " +
              RetrievePerson(name_recno);
    }
  } else if (id("id_event") != 0) {
    info += Lookup("event");
  } else if (id("id_source") != 0) {
    info += Lookup("source");
  } else if (id("id_repos") != 0) {
    info += Lookup("repository");
  } else if (id("id_cit") != 0) {
    info += Lookup("citation");
  } else if (const int64_t place = id("id_place"); place != 0) {
    info += buildPlacename(place);
  } else {
    info += Lookup("general exhibit");
  }
  return info;
}

}  // namespace orv::genealogy
