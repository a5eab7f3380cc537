// Loading a text exhibit file into a QTextDocument: RTF by its content, HTML by
// its extension or content, anything else as plain text.
#pragma once

#include <QByteArray>
#include <QString>

#include "platform/richtext/rtf_reader.h"

class QTextDocument;

namespace orv::richtext {

enum class TextKind { kRtf, kHtml, kPlain };

// Kind of a file from its name and its first bytes.
TextKind DetectTextKind(const QString& path, const QByteArray& head);

// Plain text bytes as text: UTF-8 (or UTF-16 with a byte-order mark) when they
// are, else Windows-1252, the code page the show sets are written in.
QString DecodePlainText(const QByteArray& bytes);

// The most characters of a text exhibit that are laid out. Laying out takes
// about a microsecond a character, and the show must answer keys while a
// text is on screen: a longer text is cut there (TextLoadResult::cut), and
// runs without a blank get a break opportunity every 128 characters, since
// a run that cannot be broken costs the square of its length.
inline constexpr int kMaxTextExhibitCharacters = 100000;

struct TextLoadResult {
  bool ok = false;     // the file was read and shown
  bool empty = false;  // the file holds no bytes (nothing was loaded)
  bool cut = false;    // only the first kMaxTextExhibitCharacters are shown
  TextKind kind = TextKind::kPlain;
  RtfResult rtf;  // for RTF files: what the reader met
  QString error;
};

// Replaces the contents of `doc` by the file. A missing, unreadable or empty
// file leaves `doc` as it was.
TextLoadResult LoadTextFile(const QString& path, QTextDocument* doc, const RtfLimits& limits = {});

// The same for bytes already read (`path` only names the kind).
TextLoadResult LoadTextBytes(const QString& path, const QByteArray& bytes, QTextDocument* doc,
                             const RtfLimits& limits = {});

}  // namespace orv::richtext
