/*
 * Turns a QTextDocument into one string, so that tests can compare text and formatting with a
 * plain equality check. Describe walks the blocks in document order and writes for each the table
 * cell, if there is one, then the paragraph format from BlockPrefix, then one Run per fragment.
 * Defaults are left out, so plain left-aligned text in the default font comes out as itself.
 */
#include "describe.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextTable>

#include <cmath>

namespace orv::richtext::testing {
namespace {

// Rounds to the nearest whole number, halves away from zero: a size of 8.5 points reads "9" and an
// indent of -24 reads "-24".
std::string Number(double v) { return std::to_string(static_cast<int>(std::lround(v))); }

std::string BlockPrefix(const QTextBlockFormat& f) {
  std::string parts;
  auto add = [&](const std::string& p) { parts += (parts.empty() ? "" : ",") + p; };
  // The mask drops the vertical alignment bits; left alignment matches no branch below and so adds
  // nothing.
  const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
  if (a & Qt::AlignHCenter)
    add("c");
  else if (a & Qt::AlignRight)
    add("r");
  else if (a & Qt::AlignJustify)
    add("j");
  if (f.leftMargin() != 0) add("li=" + Number(f.leftMargin()));
  if (f.rightMargin() != 0) add("ri=" + Number(f.rightMargin()));
  if (f.textIndent() != 0) add("fi=" + Number(f.textIndent()));
  if (f.topMargin() != 0) add("sb=" + Number(f.topMargin()));
  if (f.bottomMargin() != 0) add("sa=" + Number(f.bottomMargin()));
  // Only the number of tab stops is written, not their positions.
  if (!f.tabPositions().isEmpty()) add("tabs=" + std::to_string(f.tabPositions().size()));
  return parts.empty() ? "" : "[" + parts + "] ";
}

std::string Run(const QTextFragment& fragment) {
  const QTextCharFormat f = fragment.charFormat();
  // A picture's text is just an object replacement character, so its size is written instead and
  // the text formats are not looked at.
  if (f.isImageFormat()) {
    const QTextImageFormat img = f.toImageFormat();
    return "<img=" + Number(img.width()) + "x" + Number(img.height()) + ">";
  }
  std::string attrs;
  auto add = [&](const std::string& p) { attrs += (attrs.empty() ? "" : ",") + p; };
  if (f.fontWeight() >= QFont::Bold) add("b");
  if (f.fontItalic()) add("i");
  if (f.fontUnderline()) add("u");
  if (f.fontStrikeOut()) add("s");
  // fontPointSize gives 0 when no size is set; without hasProperty such text would read "pt=0".
  if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() != 12)
    add("pt=" + Number(f.fontPointSize()));
  const QStringList families = f.fontFamilies().toStringList();
  // Only the first family counts; the ones after it are fallbacks.
  if (!families.isEmpty() && families.front() != "Arial")
    add("font=" + families.front().toStdString());
  if (f.hasProperty(QTextFormat::ForegroundBrush))
    add("fg=" + f.foreground().color().name().toStdString());
  if (f.hasProperty(QTextFormat::BackgroundBrush))
    add("bg=" + f.background().color().name().toStdString());
  if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) add("sup");
  if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) add("sub");
  QString text = fragment.text();
  // Qt keeps a line break inside a paragraph as U+2028, which would be hard to see in a failed
  // comparison.
  text.replace(QChar::LineSeparator, "<br>").replace('\t', "<tab>");
  const std::string t = text.toStdString();
  return attrs.empty() ? t : "<" + attrs + ">" + t + "</>";
}

}  // namespace

std::string Describe(const QTextDocument& doc) {
  std::string out;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    if (!out.empty()) out += " | ";
    QTextCursor at(block);
    // Null outside a table. The prefix is written per block, so a cell with two paragraphs shows
    // its "cell(row,col): " twice.
    if (QTextTable* table = at.currentTable()) {
      const QTextTableCell cell = table->cellAt(block.position());
      out += "cell(" + std::to_string(cell.row()) + "," + std::to_string(cell.column()) + "): ";
    }
    out += BlockPrefix(block.blockFormat());
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      if (it.fragment().isValid()) out += Run(it.fragment());
    }
  }
  return out;
}

}  // namespace orv::richtext::testing
