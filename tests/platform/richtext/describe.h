// A document written out as text with its formats, for comparing in tests.
//
// Blocks are separated by " | ". A block that is not plain left-aligned starts
// with its format in brackets ("[c]", "[li=48,fi=-24]"); a block in a table
// cell starts with "cell(row,col): ". A run with formats reads
// "<b,i,u,s,pt=20,font=Courier New,fg=#ff0000,bg=#0000ff,sup>text</>"; the
// default font (Arial, 12 pt) is not named. A line break is "<br>", a tab
// "<tab>", a picture "<img=WxH>".
#pragma once

#include <string>

class QTextDocument;

namespace orv::richtext::testing {

std::string Describe(const QTextDocument& doc);

}  // namespace orv::richtext::testing
