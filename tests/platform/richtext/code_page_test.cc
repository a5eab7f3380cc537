// A code-page byte reads the same in a table's text and in an RTF text: the
// RTF reader decodes through the table engine's code pages.
#include <QTextDocument>

#include <gtest/gtest.h>

#include <string>

#include "platform/richtext/rtf_reader.h"
#include "platform/table/codepage.h"

namespace orv::richtext {
namespace {

std::string TableText(int code_page, const std::string& bytes) {
  std::string utf8;
  table::CodePage::FromNumber(code_page).ToUtf8(bytes, &utf8);
  return utf8;
}

std::string RtfText(const std::string& document) {
  QTextDocument doc;
  const RtfResult result = ReadRtf(QByteArray::fromStdString(document), &doc);
  EXPECT_TRUE(result.complete);
  return doc.toPlainText().toStdString();
}

TEST(CodePageText, ByteReadsTheSameInATableAndInAnRtfText) {
  struct Case {
    int code_page;
    const char* escape;  // the byte as an RTF escape
    char byte;
    const char* utf8;
  };
  const Case cases[] = {
      // Bytes Windows-1252 leaves undefined read as the C1 control of the same
      // number, as Windows reads them, so that they survive a round trip.
      {1252, "81", '\x81', "\xC2\x81"}, {1252, "8d", '\x8D', "\xC2\x8D"},
      {1252, "8f", '\x8F', "\xC2\x8F"}, {1252, "90", '\x90', "\xC2\x90"},
      {1252, "9d", '\x9D', "\xC2\x9D"}, {1252, "80", '\x80', "\xE2\x82\xAC"},  // euro sign
      {1252, "9f", '\x9F', "\xC5\xB8"},                                        // Y with diaeresis
      {1252, "e9", '\xE9', "\xC3\xA9"}, {1250, "9a", '\x9A', "\xC5\xA1"},
      {1251, "cf", '\xCF', "\xD0\x9F"}, {850, "82", '\x82', "\xC3\xA9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code_page) + " byte " + c.escape);
    EXPECT_EQ(TableText(c.code_page, std::string(1, c.byte)), c.utf8);
    EXPECT_EQ(
        RtfText("{\\rtf1\\ansi\\ansicpg" + std::to_string(c.code_page) + " \\'" + c.escape + "}"),
        c.utf8);
  }
  // A document without a code page of its own reads as Windows-1252.
  EXPECT_EQ(RtfText("{\\rtf1 a\\'81b}"),
            "a\xC2\x81"
            "b");
  EXPECT_EQ(DecodeCodePage(1252, QByteArray("\x81\x9D")).toStdString(), "\xC2\x81\xC2\x9D");
}

}  // namespace
}  // namespace orv::richtext
