#include "platform/richtext/text_exhibit.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextDocument>
#include <QUrl>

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

TextLoadResult LoadTextBytes(const QString& path, const QByteArray& bytes, QTextDocument* doc,
                             const RtfLimits& limits) {
  TextLoadResult result;
  result.kind = DetectTextKind(path, bytes.left(512));
  if (bytes.isEmpty()) {
    result.empty = true;
    return result;
  }
  switch (result.kind) {
    case TextKind::kRtf:
      result.rtf = ReadRtf(bytes, doc, limits);
      break;
    case TextKind::kHtml:
      // Pictures named by the page are looked up beside it.
      doc->setBaseUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath() + "/"));
      doc->setHtml(DecodePlainText(bytes));
      break;
    case TextKind::kPlain:
      doc->setPlainText(DecodePlainText(bytes));
      break;
  }
  result.ok = true;
  return result;
}

TextLoadResult LoadTextFile(const QString& path, QTextDocument* doc, const RtfLimits& limits) {
  TextLoadResult result;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    result.error = file.errorString();
    return result;
  }
  const QByteArray bytes = file.read(limits.max_input);
  if (bytes.isEmpty() && file.error() != QFileDevice::NoError) {
    result.error = file.errorString();
    return result;
  }
  return LoadTextBytes(path, bytes, doc, limits);
}

}  // namespace orv::richtext
