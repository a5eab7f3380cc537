#include "platform/richtext/text_exhibit.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/file/file.h"

namespace orv::richtext {

TextKind DetectTextKind(const QString& path, const QByteArray& head) {
  if (LooksLikeRtf(head)) return TextKind::kRtf;
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == "htm" || suffix == "html") return TextKind::kHtml;
  const QByteArray start = head.left(256).trimmed().toLower();
  if (start.startsWith("<!doctype html") || start.startsWith("<html")) return TextKind::kHtml;
  return TextKind::kPlain;
}

QString DecodePlainText(const QByteArray& bytes) {
  if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                      : QStringConverter::Utf16BE);
    return utf16.decode(bytes.mid(2));
  }
  QStringDecoder utf8(QStringConverter::Utf8, QStringDecoder::Flag::Stateless);
  const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
  QString text = utf8.decode(body);
  if (!utf8.hasError()) return text;
  // Not UTF-8: the Windows code page the show sets are written in.
  return DecodeCodePage(1252, body);
}

namespace {

constexpr int kLongestRun = 128;
constexpr QChar kZeroWidthSpace(0x200B);

// Cuts `doc` after kMaxTextExhibitCharacters and breaks the long runs of
// what stays; true when it was cut.
bool BoundForLayout(QTextDocument* doc) {
  bool cut = false;
  if (doc->characterCount() > kMaxTextExhibitCharacters + 1) {
    QTextCursor tail(doc);
    tail.setPosition(kMaxTextExhibitCharacters);
    tail.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    tail.removeSelectedText();
    tail.insertText(QStringLiteral(" \u2026"));
    cut = true;
  }
  // Break positions first, inserted from the back so earlier ones stay valid.
  std::vector<int> breaks;
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    if (block.length() <= kLongestRun) continue;
    const QString text = block.text();
    int run = 0;
    for (int i = 0; i < text.size(); ++i) {
      const QChar c = text[i];
      if (c.isSpace() || c == kZeroWidthSpace) {
        run = 0;
      } else if (++run > kLongestRun && !c.isLowSurrogate()) {
        breaks.push_back(block.position() + i);
        run = 1;
      }
    }
  }
  // One edit block: a view showing the document lays it out again once, not
  // once a break (hundreds of layouts of the whole paragraph).
  QTextCursor at(doc);
  at.beginEditBlock();
  for (auto it = breaks.rbegin(); it != breaks.rend(); ++it) {
    at.setPosition(*it);
    at.insertText(QString(kZeroWidthSpace));
  }
  at.endEditBlock();
  return cut;
}

// The part of plain-text bytes that can hold what is shown (at most four
// bytes a character), cut where a character starts.
QByteArray ShownPart(const QByteArray& bytes) {
  qsizetype n = qsizetype{kMaxTextExhibitCharacters} * 4 + 8;
  if (bytes.size() <= n) return bytes;
  if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    n &= ~qsizetype{1};
  } else {
    while (n > 0 && (static_cast<uchar>(bytes[n]) & 0xC0) == 0x80) --n;
  }
  return bytes.left(n);
}

}  // namespace

TextLoadResult LoadTextBytes(const QString& path, const QByteArray& bytes, QTextDocument* doc,
                             const RtfLimits& limits) {
  TextLoadResult result;
  result.kind = DetectTextKind(path, bytes.left(512));
  if (bytes.isEmpty()) {
    result.empty = true;
    return result;
  }
  switch (result.kind) {
    case TextKind::kRtf: {
      // The reader stops adding text just past what is shown: building a
      // document of megabytes only to cut it would hold the show as long.
      RtfLimits bounded = limits;
      if (bounded.max_characters <= 0 || bounded.max_characters > kMaxTextExhibitCharacters + 2)
        bounded.max_characters = kMaxTextExhibitCharacters + 2;
      result.rtf = ReadRtf(bytes, doc, bounded);
      break;
    }
    case TextKind::kHtml:
      // Pictures named by the page are looked up beside it.
      doc->setBaseUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath() + "/"));
      doc->setHtml(DecodePlainText(bytes));
      break;
    case TextKind::kPlain:
      doc->setPlainText(DecodePlainText(ShownPart(bytes)));
      break;
  }
  result.cut = BoundForLayout(doc);
  result.ok = true;
  return result;
}

TextLoadResult LoadTextFile(const QString& path, QTextDocument* doc, const RtfLimits& limits) {
  TextLoadResult result;
  // Through the file layer's routine: a FIFO or device named like a text
  // exhibit is refused at once instead of blocking the show.
  std::unique_ptr<file::File> file;
  Status s =
      file::File::Open(file::PathFromUtf16(path.toStdU16String()), file::OpenMode::kRead, &file);
  if (!s.ok()) {
    result.error = QString::fromStdString(s.text());
    return result;
  }
  uint64_t size = 0;
  s = file->Size(&size);
  if (!s.ok()) {
    result.error = QString::fromStdString(s.text());
    return result;
  }
  // At most one byte over the limit, so the reader sees that it was cut.
  const uint64_t wanted = std::min<uint64_t>(size, static_cast<uint64_t>(limits.max_input) + 1);
  QByteArray bytes(static_cast<qsizetype>(wanted), Qt::Uninitialized);
  size_t got = 0;
  s = file->ReadAt(0, bytes.data(), bytes.size(), &got);
  if (!s.ok()) {
    result.error = QString::fromStdString(s.text());
    return result;
  }
  bytes.truncate(static_cast<qsizetype>(got));
  return LoadTextBytes(path, bytes, doc, limits);
}

}  // namespace orv::richtext
