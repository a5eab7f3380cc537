/*
 * Checks how text exhibits are recognised, decoded, loaded into a document and shown in a widget,
 * using files written into temporary folders. DetectTextKind decides between RTF, HTML and plain
 * text, DecodePlainText turns bytes into a string, LoadTextFile fills a QTextDocument, and
 * RichTextSurface::SetFileName puts a file on screen. A load that fails or finds an empty file
 * must leave the earlier text in place. The last tests set bounds: a huge paragraph is cut and
 * made breakable, and a FIFO is refused.
 */
#include "platform/richtext/text_exhibit.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "describe.h"
#include "platform/richtext/rich_text_surface.h"

namespace orv::richtext {
namespace {

using testing::Describe;

// Returns the full path, so the call can be nested in the load under test; the destructor of f
// closes the file before the caller goes on.
QString Write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.path() + "/" + name;
  QFile f(path);
  // EXPECT and not ASSERT, which can be used only in functions that return void.
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return path;
}

TEST(TextExhibit, KindByContentAndName) {
  struct Case {
    const char* name;
    QByteArray head;
    TextKind kind;
  };
  // For RTF the content decides against the name in both directions. For HTML either the file
  // ending, in any letter case, or the start of a page is enough; a single tag such as <b> is not.
  const Case cases[] = {
      {"a.rtf", "{\\rtf1 x}", TextKind::kRtf},
      {"a.txt", "{\\rtf1 x}", TextKind::kRtf},    // RTF is known by its content
      {"a.rtf", "just words", TextKind::kPlain},  // and only by it
      {"a.HTM", "<p>x</p>", TextKind::kHtml},
      {"a.html", "x", TextKind::kHtml},
      {"a.txt", "  <!DOCTYPE html><html>", TextKind::kHtml},
      {"a.txt", "<b>not a page</b>", TextKind::kPlain},
      {"noext", "", TextKind::kPlain},
  };
  for (const Case& c : cases) EXPECT_EQ(DetectTextKind(c.name, c.head), c.kind) << c.name;
}

TEST(TextExhibit, PlainTextDecoding) {
  struct Case {
    QByteArray bytes;
    QString text;
  };
  // Bytes that are valid UTF-8 are read as such; 0xFC 0xDF is not, so that text is read as
  // Windows-1252, where 0x80 is the euro sign. A byte order mark selects the encoding and is not
  // part of the text. The UTF-16 cases state their length of 6, because the literal would
  // otherwise end at its first zero byte.
  const Case cases[] = {
      {"Gr\xC3\xBC\xC3\x9F"
       "e",
       QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                         "e")},
      {"\xEF\xBB\xBFok", "ok"},
      {"Gr\xFC\xDF"
       "e \x80",
       QString::fromUtf8("Gr\xC3\xBC\xC3\x9F"
                         "e \xE2\x82\xAC")},  // Windows-1252
      {QByteArray("\xFF\xFEh\0i\0", 6), "hi"},
      {QByteArray("\xFE\xFF\0h\0i", 6), "hi"},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodePlainText(c.bytes), c.text);
}

TEST(TextExhibit, LoadsEachKindAndKeepsTheDocumentOnFailure) {
  QTemporaryDir dir;
  QTextDocument doc;
  // One document serves all the loads below, so each has to replace what the one before left.
  doc.setPlainText("before");

  struct Case {
    QString name;
    QByteArray bytes;
    TextKind kind;
    std::string shown;
  };
  // The 12s around the HTML paragraph are the margins Qt gives a <p>. Both "\r\n" and "\n" start a
  // new paragraph, and 0xE9 is read as Windows-1252.
  const Case cases[] = {
      {"a.rtf", "{\\rtf1 {\\b bold} text}", TextKind::kRtf, "<b>bold</> text"},
      {"a.html", "<p><b>bold</b> text</p>", TextKind::kHtml, "[sb=12,sa=12] <b>bold</> text"},
      {"crlf.txt", "windows\r\nlines\r\n\tin caf\xE9", TextKind::kPlain,
       "windows | lines | <tab>in caf\xC3\xA9"},
      {"a.txt", "line one\nline {two}", TextKind::kPlain, "line one | line {two}"},
  };
  for (const Case& c : cases) {
    const TextLoadResult r = LoadTextFile(Write(dir, c.name, c.bytes), &doc);
    EXPECT_TRUE(r.ok) << c.name.toStdString();
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(Describe(doc), c.shown);
  }

  const TextLoadResult empty = LoadTextFile(Write(dir, "empty.txt", ""), &doc);
  EXPECT_FALSE(empty.ok);
  // An empty file is an outcome of its own: not ok, but told apart from a file that cannot be
  // read, which sets an error text instead.
  EXPECT_TRUE(empty.empty);
  const TextLoadResult missing = LoadTextFile(dir.path() + "/missing.rtf", &doc);
  EXPECT_FALSE(missing.ok);
  EXPECT_FALSE(missing.empty);
  EXPECT_FALSE(missing.error.isEmpty());
  EXPECT_EQ(Describe(doc), "line one | line {two}") << "the last text stays";
}

TEST(RichTextSurface, ShowsFilesInItsColoursAndKeepsTextWhenAFileFails) {
  QTemporaryDir dir;
  RichTextSurface surface;
  surface.resize(300, 200);
  EXPECT_TRUE(surface.isReadOnly());
  EXPECT_EQ(surface.focusPolicy(), Qt::ClickFocus) << "no tab stop";

  // Size and colours are set before any file is loaded and have to hold for the files that follow.
  surface.SetFontSize(14);
  surface.SetColors(Qt::black, Qt::yellow);
  const QString rtf = Write(dir, "t.rtf", "{\\rtf1 {\\fs40 Big} small}");
  ASSERT_TRUE(surface.SetFileName(rtf).ok);
  EXPECT_EQ(surface.FileName(), rtf);
  EXPECT_EQ(surface.toPlainText(), "Big small");
  // SetColors takes the background first and the text colour second.
  EXPECT_EQ(surface.palette().color(QPalette::Base), QColor(Qt::black));
  EXPECT_EQ(surface.palette().color(QPalette::Text), QColor(Qt::yellow));

  // Plain text takes the size the window set.
  const QString txt = Write(dir, "t.txt", "plain words");
  ASSERT_TRUE(surface.SetFileName(txt).ok);
  EXPECT_EQ(surface.document()->defaultFont().pointSize(), 14);
  EXPECT_EQ(surface.toPlainText(), "plain words");

  // An empty or missing file changes nothing.
  EXPECT_TRUE(surface.SetFileName(Write(dir, "e.txt", "")).empty);
  EXPECT_FALSE(surface.SetFileName(dir.path() + "/gone.rtf").ok);
  EXPECT_EQ(surface.toPlainText(), "plain words");
  // The name stays with the text on show, not with the file last asked for.
  EXPECT_EQ(surface.FileName(), txt);

  // The rendered text is yellow on black.
  const QImage shot = surface.grab().toImage();
  bool yellow = false, black = false;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      // Smoothed glyph edges mix yellow with the background, so a near yellow is enough, while the
      // black has to be exact.
      if (c.red() > 200 && c.green() > 200 && c.blue() < 60) yellow = true;
      if (c == QColor(Qt::black)) black = true;
    }
  }
  EXPECT_TRUE(yellow);
  EXPECT_TRUE(black);

  // Clicks and keys are announced so the window can take its focus back.
  QSignalSpy clicked(&surface, &RichTextSurface::Clicked);
  QSignalSpy keyed(&surface, &RichTextSurface::KeyPressed);
  // In a scroll area the mouse events arrive at the viewport, while keys go to the widget itself.
  QTest::mouseClick(surface.viewport(), Qt::LeftButton);
  QTest::keyClick(&surface, Qt::Key_A);
  EXPECT_EQ(clicked.count(), 1);
  EXPECT_EQ(keyed.count(), 1);
}

// A text exhibit of megabytes in one paragraph (RTF or plain) is cut to
// what the show can lay out at once, long unbroken runs get break
// opportunities, and the surface that shows it still answers a key.
TEST(TextExhibit, HugeOneParagraphTextsAreCutAndBreakable) {
  QTemporaryDir dir;
  QByteArray rtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ");
  // 10 MiB without a single blank, so the text offers no natural place to break a line.
  rtf.append(QByteArray(10 << 20, 'x'));
  rtf.append('}');
  QByteArray words;
  while (words.size() < (4 << 20)) words.append("family history ");
  for (const QString& path : {Write(dir, "long.rtf", rtf), Write(dir, "long.txt", words)}) {
    SCOPED_TRACE(path.toStdString());
    QTextDocument doc;
    const TextLoadResult r = LoadTextFile(path, &doc);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.cut);
    // One break character per 128 characters adds about 0.8 percent, so a margin of 1 percent also
    // has room for the closing mark.
    EXPECT_LE(doc.characterCount(), kMaxTextExhibitCharacters + kMaxTextExhibitCharacters / 100);
    const QString text = doc.toPlainText();
    // A cut text ends in a blank and an ellipsis, which tells the reader that there was more.
    EXPECT_TRUE(text.endsWith(QStringLiteral(" \u2026")));
    // No run of more than 128 characters without a place to break.
    int run = 0, longest = 0;
    for (QChar c : text) {
      // U+200B is the zero-width space: invisible, yet a line may break there. isSpace does not
      // count it, so it is asked for separately.
      run = (c.isSpace() || c == QChar(0x200B)) ? 0 : run + 1;
      longest = std::max(longest, run);
    }
    EXPECT_LE(longest, 128);
  }
  // A short text is left whole.
  QTextDocument doc;
  const TextLoadResult r = LoadTextFile(Write(dir, "short.txt", "a few words"), &doc);
  EXPECT_FALSE(r.cut);
  EXPECT_EQ(doc.toPlainText(), "a few words");

  RichTextSurface surface;
  surface.resize(400, 300);
  surface.show();
  // The file was written in the loop above and still lies in dir, so this is the 10 MiB paragraph
  // again.
  ASSERT_TRUE(surface.SetFileName(dir.path() + "/long.rtf").cut);
  QSignalSpy keys(&surface, &RichTextSurface::KeyPressed);
  QTest::keyClick(&surface, Qt::Key_Escape);
  EXPECT_EQ(keys.count(), 1);
}

#ifndef _WIN32
TEST(TextExhibit, AFifoNamedLikeATextIsRefusedAtOnce) {
  QTemporaryDir dir;
  // The name ends like a real exhibit, so a refusal has to come from the kind of file.
  const QString pipe = dir.path() + "/story.rtf";
  ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0644), 0);
  QTextDocument doc;
  // Nobody writes to the pipe, so a plain blocking open for reading would never return.
  const TextLoadResult r = LoadTextFile(pipe, &doc);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.error.contains("not a regular file")) << r.error.toStdString();
}
#endif

}  // namespace
}  // namespace orv::richtext
