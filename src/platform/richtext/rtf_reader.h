// An RTF reader into QTextDocument.
//
// Reads the parts of RTF that text exhibits use: the font and colour tables;
// bold, italic, underline, strike, sizes, colours; paragraph alignment,
// indents, spacing and tab stops; line breaks and tabs; \'hh escapes in the
// document's code page (\ansicpg, or the font's \fcharset); \u with \uc;
// ignorable destinations (\*, tables of styles, lists, information, headers)
// skipped; embedded PNG, JPEG and DIB pictures; simple tables (\trowd, \cellx,
// \intbl, \cell, \row).
//
// Input is untrusted: every count is bounded, nesting deeper than the limit is
// skipped, and a truncated or unbalanced document gives what could be read.
#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace orv::richtext {

struct RtfLimits {
  int max_depth = 200;                     // deeper groups are skipped
  qsizetype max_input = 64 << 20;          // bytes read at most
  qsizetype max_picture_bytes = 32 << 20;  // one embedded picture
  qsizetype max_total_picture_bytes = 96 << 20;
  int max_table_columns = 64;
  // Characters put into the document at most (0: no limit); the rest of
  // the input is still read, for its structure, but adds no text.
  int max_characters = 0;
};

struct RtfResult {
  bool complete = true;         // false when the input ended inside a group or was cut
  int unbalanced_closes = 0;    // closing braces without an opening one (ignored)
  int skipped_deep_groups = 0;  // groups beyond the depth limit
  int pictures = 0;             // pictures placed in the document
  int unreadable_pictures = 0;  // pictures in a format or state we cannot show
  QString error;                // first problem met, empty when none
};

// Bytes in a Windows code page (1252 when the code page is unknown).
QString DecodeCodePage(int code_page, const QByteArray& bytes);

// True when `data` starts (after blanks and a byte-order mark) with "{\rtf".
bool LooksLikeRtf(const QByteArray& data);

// Replaces the contents of `doc` with the document read from `rtf`.
RtfResult ReadRtf(const QByteArray& rtf, QTextDocument* doc, const RtfLimits& limits = {});

}  // namespace orv::richtext
