// The Windows profile-file format, as a document of lines that can be edited
// without disturbing anything it does not touch.
//
//   [Section]          a section header; the name is what lies between the
//                      brackets, blanks trimmed
//   key=value          an entry; key and value are trimmed of blanks and
//                      tabs, a value wrapped in one pair of matching quotes
//                      ("..." or '...') reads without them
//   ; text             a comment
//   anything else      kept as it stands, never read
//
// Section and key names, blanks trimmed, match ignoring ASCII case; the first matching
// section, and in it the first matching key, wins. Entries before the first
// section belong to no section. Every line keeps its own line end; lines
// written by an edit end in CR LF.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::ini {

inline constexpr std::string_view kLineEnd = "\r\n";
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

class ProfileDocument {
 public:
  // Splits `bytes` into lines at LF, CR LF or a lone CR.
  static ProfileDocument Parse(std::string_view bytes);
  // The document as bytes again; Parse then Serialize gives back the input.
  std::string Serialize() const;

  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  // Replaces the key's line, or adds the key at the end of its section, or
  // adds the section at the end of the document. The caller has checked the
  // names and the value with IsValidName / IsValidValue.
  void Set(std::string_view section, std::string_view key, std::string_view value);

  // Names and values that the format can hold: no line breaks; a section
  // name without ']', a key without '=' that does not open like a section
  // or a comment; names not blank.
  static bool IsValidSection(std::string_view section);
  static bool IsValidKey(std::string_view key);
  static bool IsValidValue(std::string_view value);

 private:
  struct Line {
    std::string text;  // without its line end
    std::string end;   // "\r\n", "\n", "\r" or "" (the last line)
  };
  enum class Kind { kSection, kEntry, kOther };
  struct Parsed {
    Kind kind = Kind::kOther;
    std::string_view name;   // section name or key
    std::string_view value;  // entry value, trimmed, quotes still on
  };
  static Parsed Classify(std::string_view text);
  // Index of the header line of the first section named `section`; -1 if none.
  int FindSection(std::string_view section) const;

  std::vector<Line> lines_;
  bool bom_ = false;  // the bytes began with a UTF-8 byte-order mark
};

// ASCII case-insensitive equality.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace orv::ini
