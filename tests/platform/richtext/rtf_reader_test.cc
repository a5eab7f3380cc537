/*
 * Feeds RTF written in the tests to ReadRtf and compares the resulting document, turned into a
 * string by Describe, with the expected text and formats. Doc wraps a body in a header with the
 * fonts and colours the cases refer to, and Read joins loading and describing in one call. Tables
 * of cases cover formatting, code pages and pictures; further tests cut documents short, unbalance
 * their braces and go past the reader's limits. There RtfResult matters as much as the text, since
 * it tells whether reading was complete and what was left out.
 */
#include "platform/richtext/rtf_reader.h"

#include <QBuffer>
#include <QImage>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

#include <gtest/gtest.h>

#include <string>

#include "describe.h"

namespace orv::richtext {
namespace {

using testing::Describe;

// A document with two fonts and two colours around `body`.
QByteArray Doc(const QByteArray& body) {
  // The empty entry before the first semicolon is colour 0, the automatic one, so \cf1 is red and
  // \cf2 blue. Font 2 has charset 204, Cyrillic, against the document's code page 1252. The blank
  // after \plain only ends that control word, so the body's first character is its own.
  return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
         "{\\f1\\fmodern Courier New;}{\\f2\\fcharset204 Times Cyr;}}"
         "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
         "\\pard\\plain " +
         body + "}";
}

// The document is gone when this returns, so a test that looks up pictures in it calls ReadRtf
// itself. The result is optional.
std::string Read(const QByteArray& rtf, RtfResult* result = nullptr) {
  QTextDocument doc;
  const RtfResult r = ReadRtf(rtf, &doc);
  if (result) *result = r;
  return Describe(doc);
}

QByteArray Hex(const QByteArray& bytes) { return bytes.toHex(); }

QByteArray Encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  // The buffer writes into bytes, which therefore has to be declared first and outlive it.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

TEST(RtfReader, EachFeatureAsTextWithFormats) {
  struct Case {
    const char* feature;
    QByteArray body;
    std::string expected;
  };
  // One blank after a control word ends the word and is not text, so a visible blank is written as
  // a second one, as in "\\b0  italic". Lengths are in twips, 1440 to the inch, and come out in
  // pixels at 96 to the inch, a fifteenth: \li720 gives 48, \fi-360 gives -24, \sb240 gives 16.
  // \fs40 is 20 points; \fs17 is 8.5, which Describe rounds to 9.
  const Case cases[] = {
      {"plain text", "Hello world", "Hello world"},
      {"bold, italic, underline, strike",
       "\\b B\\b0  \\i I\\i0  \\ul U\\ulnone  \\strike S\\strike0 ",
       "<b>B</> <i>I</> <u>U</> <s>S</>"},
      {"switch with a zero", "\\b\\i both\\b0  italic", "<b,i>both</><i> italic</>"},
      {"groups scope formats", "{\\b bold} plain", "<b>bold</> plain"},
      {"plain resets", "\\b\\fs40 x\\plain y", "<b,pt=20>x</>y"},
      {"sizes in half points", "\\fs40 big\\fs17 small", "<pt=20>big</><pt=9>small</>"},
      {"font table", "\\f1 mono\\f0  sans", "<font=Courier New>mono</> sans"},
      {"colour table", "\\cf1 red\\cf0  auto \\cb2 on blue",
       "<fg=#ff0000>red</> auto <bg=#0000ff>on blue</>"},
      {"highlight", "\\highlight1 marked", "<bg=#ff0000>marked</>"},
      {"super and sub", "x\\super 2\\nosupersub  y\\sub i", "x<sup>2</> y<sub>i</>"},
      {"alignment", "\\qc centre\\par\\pard\\qr right\\par\\pard\\qj just\\par\\pard left",
       "[c] centre | [r] right | [j] just | left"},
      {"paragraph properties follow \\par", "one\\par\\qc two", "one | [c] two"},
      {"indents in twips", "\\li720\\ri360\\fi-360 text", "[li=48,ri=24,fi=-24] text"},
      {"spacing", "\\sb240\\sa120 spaced", "[sb=16,sa=8] spaced"},
      {"tab stops", "\\tx1440\\tx2880 a\\tab b", "[tabs=2] a<tab>b"},
      {"line break and tab", "a\\line b\\tab c", "a<br>b<tab>c"},
      {"paragraphs, no trailing blank", "one\\par two\\par", "one | two"},
      {"empty paragraph kept", "one\\par\\par two", "one |  | two"},
      {"literal braces and backslash", "\\{ \\} \\\\", "{ } \\"},
      {"special characters", "\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote\\~x",
       "\xE2\x80\x94\xE2\x80\x93\xE2\x80\xA2\xE2\x80\x98\xE2\x80\x99\xE2\x80\x9C\xE2\x80\x9D\xC2"
       "\xA0x"},
      {"\\'hh in the document's code page", "caf\\'e9 \\'80 \\'93q\\'94",
       "caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D"},
      {"\\'hh in the font's charset", "\\f2 \\'cf\\'f0\\'e8",
       "<font=Times Cyr>\xD0\x9F\xD1\x80\xD0\xB8</>"},
      {"\\u skips one replacement", "\\u8364?x",
       "\xE2\x82\xAC"
       "x"},
      {"\\uc2 skips two", "\\uc2\\u8364??x",
       "\xE2\x82\xAC"
       "x"},
      {"\\uc0 skips none", "\\uc0\\u8364 x",
       "\xE2\x82\xAC"
       "x"},
      {"\\u replacement as an escape", "\\u1055\\'3f\\u1088\\'3f", "\xD0\x9F\xD1\x80"},
      {"negative \\u", "\\u-3913?", "\xEF\x82\xB7"},  // U+F0B7
      {"surrogate pair", "\\u-10179?\\u-8704?", "\xF0\x9F\x98\x80"},
      {"\\uc scoped to its group", "{\\uc2\\u8364??}\\u8364?x",
       "\xE2\x82\xAC\xE2\x82\xAC"
       "x"},
      {"ignorable destinations skipped",
       "{\\*\\unknownthing hidden}{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}}"
       "{\\header head}{\\*\\generator W;}shown",
       "shown"},
      {"hidden text not shown", "a{\\v secret}b\\v  gone\\v0  c", "ab c"},
      {"list bullet text shown", "{\\listtext\\'b7\\tab}Item", "\xC2\xB7<tab>Item"},
      {"field shows its result",
       "{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link}} after", "link after"},
      {"binary data skipped", "a{\\*\\blob\\bin4 {}\\x}b", "ab"},
      {"table",
       "\\trowd\\cellx1440\\cellx2880\\intbl A\\cell B\\cell\\row"
       "\\trowd\\cellx1440\\cellx2880\\intbl C\\cell\\cell\\row\\pard after",
       "cell(0,0): A | cell(0,1): B | cell(1,0): C | cell(1,1):  | after"},
      {"table cell with two paragraphs",
       "\\trowd\\cellx2000\\intbl one\\par two\\cell\\row\\pard x",
       "cell(0,0): one | cell(0,0): two | x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.feature);
    RtfResult result;
    EXPECT_EQ(Read(Doc(c.body), &result), c.expected);
    // Hidden text and skipped destinations do not count as a loss: every case here must still read
    // as complete.
    EXPECT_TRUE(result.complete);
    EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
  }
}

TEST(RtfReader, DocumentCodePageAndMacRoman) {
  // No font table here, so the document's code page alone decides: byte 0xCF is U+041F in 1251,
  // while in 1252 it would be a Latin letter.
  EXPECT_EQ(Read("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}"),
            "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
  // Byte 0xE8 is U+010D here, but was U+0438 under code page 1251 above.
  EXPECT_EQ(Read("{\\rtf1\\ansi\\ansicpg1250 \\'9a\\'e8}"), "\xC5\xA1\xC4\x8D");
  // Double-byte code pages: the two bytes of one character come as two escapes.
  EXPECT_EQ(Read("{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0\\'82\\'a2}"), "\xE3\x81\x82\xE3\x81\x84");
  // A code page we have no table for still gives something readable.
  EXPECT_EQ(Read("{\\rtf1\\ansi\\ansicpg77777 caf\\'e9}"), "caf\xC3\xA9");
}

TEST(RtfReader, EmbeddedPicturesPngJpegDib) {
  // Unequal sides show up swapped width and height, and the red fill shows that real pixels were
  // decoded.
  QImage image(8, 4, QImage::Format_RGB32);
  image.fill(Qt::red);
  const QByteArray png = Hex(Encoded(image, "PNG"));
  const QByteArray jpg = Hex(Encoded(image, "JPG"));
  // The dropped 14 bytes also hold the offset of the pixels, which then has to come from the info
  // header.
  const QByteArray dib = Hex(Encoded(image, "BMP").mid(14));  // a BMP without its file header
  struct Case {
    const char* kind;
    QByteArray body;
    std::string expected;
  };
  // Goal sizes are in twips, so 300 by 150 gives 20 by 10 pixels. Scales are percentages of the
  // picture's own size: 8 by 4 at 200 and 50 gives 16 by 2. \bin states the exact number of raw
  // bytes, as these may contain braces and backslashes. The last case carries the picture in two
  // forms, of which just one may be placed.
  const Case cases[] = {
      {"png at its goal size",
       "a{\\pict\\pngblip\\picw8\\pich4\\picwgoal300\\pichgoal150 " + png + "}b", "a<img=20x10>b"},
      {"jpeg at its pixel size", "{\\pict\\jpegblip " + jpg + "}", "<img=8x4>"},
      {"dib scaled", "{\\pict\\dibitmap0\\picscalex200\\picscaley50 " + dib + "}", "<img=16x2>"},
      {"png as binary",
       "{\\pict\\pngblip\\bin" + QByteArray::number(Encoded(image, "PNG").size()) + " " +
           Encoded(image, "PNG") + "}",
       "<img=8x4>"},
      {"shppict shown, nonshppict not",
       "{\\*\\shppict{\\pict\\pngblip " + png + "}}{\\nonshppict{\\pict\\pngblip " + png + "}}",
       "<img=8x4>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    QTextDocument doc;
    const RtfResult result = ReadRtf(Doc(c.body), &doc);
    EXPECT_EQ(Describe(doc), c.expected);
    ASSERT_EQ(result.pictures, 1);
    // Pictures are stored as document resources numbered from 1, and each case places exactly one.
    const QVariant resource = doc.resource(QTextDocument::ImageResource, QUrl("rtfpicture:1"));
    const QImage placed = resource.value<QImage>();
    ASSERT_FALSE(placed.isNull());
    // The resource keeps its own pixels; a goal size or scale changes only the size in the text's
    // image format.
    EXPECT_EQ(placed.size(), QSize(8, 4));
    // A threshold instead of exactly 255 leaves room for the losses of JPEG.
    EXPECT_GT(qRed(placed.pixel(2, 2)), 200);
  }
  // A metafile and broken data are counted, not drawn.
  RtfResult result;
  // Neither picture leaves a mark in the text, so x and y end up side by side.
  EXPECT_EQ(Read(Doc("x{\\pict\\wmetafile8 0102}{\\pict\\pngblip 00ff00}y"), &result), "xy");
  EXPECT_EQ(result.pictures, 0);
  EXPECT_EQ(result.unreadable_pictures, 2);
}

TEST(RtfReader, TruncatedDocumentsGiveWhatWasRead) {
  const QByteArray full =
      Doc("{\\b Hello} \\i world\\par second \\u8364?\\'e9{\\pict\\pngblip 89504e}");
  // Every prefix reads without failing; the longer ones keep the text so far.
  for (qsizetype n = 0; n <= full.size(); ++n) {
    QTextDocument doc;
    const RtfResult r = ReadRtf(full.left(n), &doc);
    // Any shorter prefix lacks at least the outer closing brace and so must not claim to be
    // complete.
    if (n < full.size()) {
      EXPECT_FALSE(r.complete) << n;
    }
  }
  RtfResult result;
  // chopped(1) takes off the brace that Doc adds, which leaves the outer group open.
  EXPECT_EQ(Read(Doc("{\\b Hello} \\i wor").chopped(1), &result), "<b>Hello</> <i>wor</>");
  EXPECT_FALSE(result.complete);
  EXPECT_FALSE(result.error.isEmpty());
  // An escape with one of its two hex digits gives no character.
  EXPECT_EQ(Read(QByteArray("{\\rtf1 caf\\'e"), &result), "caf");
  EXPECT_EQ(Read(QByteArray("{\\rtf1 a\\"), &result), "a");
  // \bin announces 99999 bytes where two follow; skipping them has to stop at the end of the
  // input.
  EXPECT_EQ(Read(QByteArray("{\\rtf1 a{\\*\\x\\bin99999 ab"), &result), "a");
  EXPECT_FALSE(result.complete);
}

TEST(RtfReader, UnbalancedBracesLoadWhatTheyCan) {
  RtfResult result;
  // Groups never closed.
  EXPECT_EQ(Read("{\\rtf1 {\\b one {\\i two", &result), "<b>one </><b,i>two</>");
  EXPECT_FALSE(result.complete);
  // Stray closing braces before the document.
  EXPECT_EQ(Read("}}{\\rtf1 x}", &result), "x");
  // Both braces are counted and passed over instead of being taken for the end of the document.
  EXPECT_EQ(result.unbalanced_closes, 2);
  // Text after the document's last brace is not part of it.
  EXPECT_EQ(Read("{\\rtf1 in} out", &result), "in");
  // The document ended at its own brace, so the text behind it does not make the reading
  // incomplete.
  EXPECT_TRUE(result.complete);
}

TEST(RtfReader, HostileInputIsBounded) {
  RtfResult result;
  // Deep nesting: skipped past the limit, no recursion.
  QByteArray deep =
      "{\\rtf1 a" + QByteArray(100000, '{') + "hidden" + QByteArray(100000, '}') + "b}";
  EXPECT_EQ(Read(deep, &result), "ab");
  // All the nested groups lie inside the first one past the limit, so they count as one. Its
  // closing brace is still found, which is why "b" is shown.
  EXPECT_EQ(result.skipped_deep_groups, 1);
  EXPECT_TRUE(result.complete);

  // Over-long words and numbers are cut, not overflowed.
  EXPECT_EQ(Read(Doc("\\fs99999999999999999999 x\\" + QByteArray(500, 'z') + " y")),
            "<pt=1638>xy</>");
  EXPECT_EQ(Read(Doc("\\uc2147483647\\u65 B")), "A");

  // A picture beyond the size limit is dropped.
  RtfLimits small;
  // The picture below has 100 hex digits, which make 50 bytes.
  small.max_picture_bytes = 10;
  QTextDocument doc;
  result = ReadRtf(Doc("{\\pict\\pngblip " + QByteArray(100, 'a') + "}z"), &doc, small);
  EXPECT_EQ(Describe(doc), "z");
  EXPECT_EQ(result.unreadable_pictures, 1);

  // Input beyond the input limit is cut.
  small.max_input = 12;
  // The limit counts raw bytes: "{\rtf1 " takes 7 of the 12, which leaves 5 for "abcde". The "z"
  // loaded into doc before is replaced.
  result = ReadRtf("{\\rtf1 abcdefghijklmnop}", &doc, small);
  EXPECT_EQ(Describe(doc), "abcde");
  EXPECT_FALSE(result.complete);

  // The character limit keeps exactly the first characters, however they
  // are written, and tells the text was cut.
  struct LimitCase {
    const char* name;
    QByteArray rtf;
    QString shown;
  };
  const LimitCase limit_cases[] = {
      {"plain bytes", "{\\rtf1 abcdefghij}", "abcde"},
      {"across groups and lines", "{\\rtf1 ab{\\b cd\r\nefg}hij}", "abcde"},
      {"code page escapes", "{\\rtf1\\ansicpg1251 \\'c0\\'c1\\'c2\\'c3\\'c4\\'c5\\'c6}",
       QString::fromUtf8("АБВГД")},
      {"Unicode escapes", "{\\rtf1 \\u1040?\\u1041?\\u1042?\\u1043?\\u1044?\\u1045?}",
       QString::fromUtf8("АБВГД")},
      {"a megabyte in one run", "{\\rtf1 " + QByteArray(1 << 20, 'x') + "}", "xxxxx"},
  };
  // Back to the defaults first, or the 12-byte input limit from above would cut these texts before
  // the character limit does.
  small = RtfLimits{};
  small.max_characters = 5;
  for (const LimitCase& c : limit_cases) {
    SCOPED_TRACE(c.name);
    result = ReadRtf(c.rtf, &doc, small);
    EXPECT_EQ(doc.toPlainText(), c.shown);
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(result.error, "text cut at the character limit");
  }

  // Many table columns stay within the column limit.
  QByteArray wide = "\\trowd";
  // Cell edges only 10 twips apart, in rising order, one for each of the 500 cells filled below.
  for (int i = 1; i <= 500; ++i) wide += "\\cellx" + QByteArray::number(i * 10);
  wide += "\\intbl";
  for (int i = 0; i < 500; ++i) wide += " c\\cell";
  result = ReadRtf(Doc(wide + "\\row"), &doc);
  // Asks only that some text survives; which columns are kept is not fixed here.
  EXPECT_FALSE(doc.toPlainText().isEmpty());
}

TEST(RtfReader, Detection) {
  EXPECT_TRUE(LooksLikeRtf("{\\rtf1 x}"));
  // A UTF-8 byte order mark and white space before the brace are passed over; other text there, as
  // in the last case, is not.
  EXPECT_TRUE(LooksLikeRtf("\xEF\xBB\xBF \r\n{\\rtf1"));
  EXPECT_FALSE(LooksLikeRtf("{\\rt"));
  EXPECT_FALSE(LooksLikeRtf("plain {\\rtf1"));
}

}  // namespace
}  // namespace orv::richtext
