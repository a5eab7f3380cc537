/*
 * Checks the quoting of text for JSON: a table pairs raw bytes with the expected escaped body, and
 * a second test makes sure that appending keeps what the output already holds.
 */
#include "platform/os/json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace orv::os {
namespace {

struct Case {
  const char* name;
  std::string in;
  std::string out;  // without the quotes
};

// U+FFFD in UTF-8. A sequence cut short yields one, as F0 9F 98 does, but ED A0 80 yields three
// because A0 cannot follow ED.
const std::string kFffd = "\xEF\xBF\xBD";

TEST(JsonString, EscapesWhatJsonRequiresAndReplacesInvalidUtf8) {
  // Inputs with an embedded NUL need an explicit length, or the string would end there.
  const Case cases[] = {
      {"plain", "Anna 1901", "Anna 1901"},
      {"empty", "", ""},
      {"quote and backslash", "a\"b\\c", "a\\\"b\\\\c"},
      {"short forms", "1\n2\r3\t4", "1\\n2\\r3\\t4"},
      {"other controls", std::string("\x01\x1F\b\f", 4), "\\u0001\\u001f\\u0008\\u000c"},
      {"embedded NUL", std::string("a\0b", 3), "a\\u0000b"},
      {"DEL", "\x7F", "\\u007f"},
      {"slash stays", "C:/a/b", "C:/a/b"},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"highest code points", "\xEF\xBF\xBF\xF4\x8F\xBF\xBF", "\xEF\xBF\xBF\xF4\x8F\xBF\xBF"},
      {"code-page byte", "caf\xE9!", "caf" + kFffd + "!"},
      {"stray continuation", "\x80", kFffd},
      {"overlong two bytes", "\xC0\xAF", kFffd + kFffd},
      {"overlong three bytes", "\xE0\x80\xAF", kFffd + kFffd + kFffd},
      {"surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
      {"past U+10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
      {"no lead F5", "\xF5", kFffd},
      {"cut short at the end", "x\xE2\x82", "x" + kFffd},
      {"cut short before ASCII",
       "\xF0\x9F\x98"
       "A",
       kFffd + "A"},
      {"cut short before a quote", "\xC3\"", kFffd + "\\\""},
  };
  for (const Case& c : cases) {
    // Adds the quotes that the table leaves out; the name tells which row failed.
    EXPECT_EQ(JsonString(c.in), "\"" + c.out + "\"") << c.name;
  }
}

TEST(JsonString, AppendsAfterWhatIsThere) {
  std::string out = "{\"k\":";
  AppendJsonString("v\n", &out);
  EXPECT_EQ(out, "{\"k\":\"v\\n\"");
}

}  // namespace
}  // namespace orv::os
