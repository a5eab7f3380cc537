/*
 * Turns RTF bytes into the content of a QTextDocument in one pass. Each open group has its own
 * copy of the formatting state on a stack, so a closing brace brings back what held before. Text
 * gathers as undecoded bytes, then as a run of characters, and reaches the document when its
 * format, paragraph or group ends; it must therefore be flushed before the state it depends on
 * changes. Tables grow as their cells arrive, and a picture is placed when its group closes.
 * Broken or oversized input is reported in the result while reading goes on where it can.
 */
#include "platform/richtext/rtf_reader.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QStringDecoder>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextTable>
#include <QTextTableFormat>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/table/codepage.h"

namespace orv::richtext {
namespace {

// RTF lengths are twips (1/1440 inch); the document lays out at 96 pixels per inch.
constexpr double kTwipsPerPixel = 15.0;
// Letters beyond this are consumed but left out of the word.
constexpr int kMaxControlWordLength = 32;
// Ten digits cover the 32-bit range. Further digits are consumed without being added, so the sum
// cannot overflow a long long.
constexpr int kMaxParameterDigits = 10;
constexpr int kDefaultUnicodeSkip = 1;
// Cells of one table at most; later rows go into the last one.
constexpr int kMaxTableCells = 20000;

// Code page of a font's \fcharset, 0 when the document's own applies.
int CodePageOfCharset(int charset) {
  // A byte means different letters by charset: with 204 the text is read as page 1251, where 0xE0
  // is a Cyrillic letter, while page 1252 has an accented Latin a there.
  switch (charset) {
    case 77:
      return 10000;
    case 128:
      return 932;
    case 129:
      return 949;
    case 134:
      return 936;
    case 136:
      return 950;
    case 161:
      return 1253;
    case 162:
      return 1254;
    case 163:
      return 1258;
    case 177:
      return 1255;
    case 178:
      return 1256;
    case 186:
      return 1257;
    case 204:
      return 1251;
    case 222:
      return 874;
    case 238:
      return 1250;
    default:
      return 0;
  }
}

// The name under which Qt looks up a page. Numbers without a case of their own are put into the
// usual pattern, so 1253 gives "windows-1253".
QByteArray CodecName(int code_page) {
  switch (code_page) {
    case 437:
      return "IBM437";
    case 850:
      return "IBM850";
    case 932:
      return "Shift_JIS";
    case 936:
      return "GBK";
    case 949:
      return "windows-949";
    case 950:
      return "Big5";
    case 10000:
      return "macintosh";
    default:
      return "windows-" + QByteArray::number(code_page);
  }
}

// Decodes bytes of one code page: the single-byte pages the table engine
// knows through its tables, so that a byte reads the same in a table and in a
// text; other pages (the double-byte ones, Mac Roman, ...) through Qt's codecs.
class CodePageText {
 public:
  QString Decode(int code_page, const QByteArray& bytes) {
    if (code_page <= 0) code_page = 1252;
    const table::CodePage page = table::CodePage::FromNumber(code_page);
    if (page.known()) return DecodeWith(page, bytes);
    // Decoders are costly to look up, so they are kept by page number. A page Qt does not know is
    // kept as a null pointer and is not tried again.
    auto it = decoders_.find(code_page);
    if (it == decoders_.end()) {
      auto decoder = std::make_unique<QStringDecoder>(CodecName(code_page).constData());
      if (!decoder->isValid()) decoder.reset();
      it = decoders_.emplace(code_page, std::move(decoder)).first;
    }
    // An unknown page still yields readable Latin text this way instead of nothing.
    if (!it->second) return DecodeWith(table::CodePage::FromNumber(1252), bytes);
    return it->second->decode(bytes);
  }

 private:
  static QString DecodeWith(const table::CodePage& page, const QByteArray& bytes) {
    std::string utf8;
    page.ToUtf8(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), &utf8);
    return QString::fromStdString(utf8);
  }
  std::map<int, std::unique_ptr<QStringDecoder>> decoders_;
};

// Says what becomes of a group's bytes. An inner group inherits the value with the copied state,
// so all that lies inside a skipped group is skipped as well.
enum class Destination {
  kText,  // shown
  kSkip,  // read and dropped
  kFontTable,
  kColorTable,
  kPicture,
};

// Character formatting at one point of the text. A new field must also be compared in SameChar, or
// a change of it would neither end the run nor rebuild the cached format.
struct CharState {
  // -1 means that no \f was given, and the document's default font applies.
  int font = -1;
  // RTF counts font sizes in half points, so 24 is 12 points.
  int half_points = 24;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  int fore = 0;  // colour table index; 0 = automatic
  int back = 0;
  int vertical = 0;     // -1 sub, 1 super
  bool hidden = false;  // \v: text for programs, not for the reader
};

// Paragraph formatting as read so far. A block takes it over when its first content is inserted,
// not at the moment a control word sets it.
struct ParaState {
  Qt::Alignment align = Qt::AlignLeft;
  int left_twips = 0;
  int right_twips = 0;
  int first_twips = 0;
  int before_twips = 0;
  int after_twips = 0;
  QList<QTextOption::Tab> tabs;
  bool in_table = false;
};

// The picture being gathered. One is enough, because it is emptied when \pict starts and again
// when the picture is placed.
struct PictState {
  enum Kind { kNone, kPng, kJpeg, kDib, kBitmap, kOther } kind = kNone;
  int width = 0, height = 0;            // \picw, \pich: pixels (for bitmaps)
  int goal_width = 0, goal_height = 0;  // \picwgoal, \pichgoal: twips
  // Percentages, applied on top of the goal size or the pixel size.
  int scale_x = 100, scale_y = 100;
  QByteArray data;
  // First half of a hex pair still waiting for its second, or -1. It is kept between calls because
  // a line break may split the pair.
  int pending_nibble = -1;
  bool too_big = false;
};

struct GroupState {
  Destination dest = Destination::kText;
  CharState chr;
  ParaState para;
  int unicode_skip = kDefaultUnicodeSkip;
};

struct FontEntry {
  QString name;
  int code_page = 0;
};

// Holds the state of a single reading. Run does not reset the position, stack or tables, so a
// Reader serves for one call.
class Reader {
 public:
  Reader(const QByteArray& data, QTextDocument* doc, const RtfLimits& limits)
      : data_(data.left(limits.max_input)), doc_(doc), limits_(limits), cursor_(doc) {
    if (data.size() > limits.max_input) Problem("input cut at the size limit", false);
  }

  RtfResult Run() {
    doc_->clear();
    // A document being read needs no undo history (it costs more than the reading).
    const bool undo = doc_->isUndoRedoEnabled();
    doc_->setUndoRedoEnabled(false);
    // Table code later replaces this cursor with others. The edit block belongs to the document,
    // so whichever cursor is current at the end can close it.
    cursor_ = QTextCursor(doc_);
    cursor_.beginEditBlock();
    // A base state for text outside all groups; it stays on the stack, so State() has an entry to
    // return.
    stack_.push_back(GroupState{});
    Parse();
    // Text at the very end has no later format change or brace that would push it into the
    // document.
    FlushText();
    if (depth_ > 0) Problem("the document ends inside a group", false);
    if (!seen_rtf_) Problem("no RTF header", false);
    // A document's last \par leaves an empty last block; the editor would show
    // it as a blank line.
    if (ended_with_par_ && cursor_.block().text().isEmpty() && doc_->blockCount() > 1 &&
        !cursor_.currentTable()) {
      // Deletes the block break itself, which joins the empty last block to the one before.
      cursor_.deletePreviousChar();
    }
    cursor_.endEditBlock();
    doc_->setUndoRedoEnabled(undo);
    return result_;
  }

 private:
  // Keeps the text of the first problem, as later ones are often its consequences. The flag says
  // whether the content still counts as complete; once lost, completeness does not return.
  void Problem(const QString& text, bool complete_still) {
    if (result_.error.isEmpty()) result_.error = text;
    if (!complete_still) result_.complete = false;
  }

  GroupState& State() { return stack_.back(); }

  // --- tokenizer -----------------------------------------------------------

  void Parse() {
    const qsizetype n = data_.size();
    while (pos_ < n) {
      const char c = data_[pos_];
      if (c == '{') {
        ++pos_;
        OpenGroup();
      } else if (c == '}') {
        ++pos_;
        if (!CloseGroup()) return;  // the document's own group is closed: done
      } else if (c == '\\') {
        ++pos_;
        ControlSequence();
      } else if (c == '\r' || c == '\n') {
        ++pos_;
      } else {
        PlainBytes();
      }
    }
  }

  void OpenGroup() {
    FlushBytes();
    ignorable_ = false;
    skip_chars_ = 0;
    ++depth_;
    if (skip_depth_ > 0 || depth_ > limits_.max_depth) {
      // Too deep to follow: count braces only until the group closes.
      if (skip_depth_ == 0) ++result_.skipped_deep_groups;
      // While this is above zero nothing is pushed on the stack, so CloseGroup must not pop
      // either. Nested braces raise it further, and the counter in the result grows once for the
      // whole skipped group.
      ++skip_depth_;
      return;
    }
    // The inner group starts with the outer one's formatting and changes its own copy.
    GroupState copy = State();
    stack_.push_back(copy);
    group_start_ = true;
  }

  // Returns false when the outermost group is closed.
  bool CloseGroup() {
    // Must come before the pop: the bytes are decoded with the code page of the font in the group
    // that is closing.
    FlushBytes();
    ignorable_ = false;
    skip_chars_ = 0;
    if (depth_ == 0) {
      ++result_.unbalanced_closes;
      Problem("a closing brace without an opening one", true);
      return true;
    }
    --depth_;
    if (skip_depth_ > 0) {
      --skip_depth_;
      return true;
    }
    // The group's text is written in the group's own formats.
    if (stack_.back().dest == Destination::kText) FlushText();
    GroupState ending = stack_.back();
    stack_.pop_back();
    // Groups inside \pict inherit its destination. The picture is complete when the group around
    // the closing one is not part of it; after the pop it is placed with that outer group's
    // paragraph settings.
    if (ending.dest == Destination::kPicture &&
        (stack_.empty() || State().dest != Destination::kPicture)) {
      PlacePicture();
    }
    // Stores a last font whose name was not closed by a semicolon.
    if (ending.dest == Destination::kFontTable && !font_name_.isEmpty()) EndFontEntry();
    group_start_ = false;
    if (stack_.size() <= 1) {
      if (stack_.empty()) stack_.push_back(GroupState{});
      // Reading stops when the group that held \rtf closes, and whatever follows it is ignored. If
      // no \rtf has been seen yet, a closed group does not end the reading.
      return depth_ > 0 || !seen_rtf_;
    }
    return true;
  }

  void ControlSequence() {
    const qsizetype n = data_.size();
    if (pos_ >= n) {
      Problem("the document ends after a backslash", false);
      return;
    }
    const char c = data_[pos_];
    // A non-letter is a control symbol of exactly one character. A space after it is text, unlike
    // the space after a control word.
    if (!IsLetter(c)) {
      ++pos_;
      ControlSymbol(c);
      group_start_ = false;
      return;
    }
    const qsizetype start = pos_;
    while (pos_ < n && IsLetter(data_[pos_]) && pos_ - start < kMaxControlWordLength) ++pos_;
    const QByteArray word = data_.mid(start, pos_ - start);
    while (pos_ < n && IsLetter(data_[pos_])) ++pos_;  // an over-long word is cut
    bool has_param = false;
    bool negative = false;
    long long value = 0;
    // A minus sign belongs to the word when a digit follows; otherwise it is left to be read as
    // text.
    if (pos_ < n && data_[pos_] == '-' && pos_ + 1 < n && IsDigit(data_[pos_ + 1])) {
      negative = true;
      ++pos_;
    }
    int digits = 0;
    while (pos_ < n && IsDigit(data_[pos_])) {
      if (digits < kMaxParameterDigits) value = value * 10 + (data_[pos_] - '0');
      ++digits;
      ++pos_;
      has_param = true;
    }
    if (pos_ < n && data_[pos_] == ' ') ++pos_;  // the delimiting space belongs to the word
    // For \li99999999999 the first ten digits give 9999999999, which becomes 2147483647 here so
    // that it fits an int. Lengths are narrowed further by Twips.
    value = std::clamp<long long>(negative ? -value : value, INT32_MIN, INT32_MAX);
    const bool at_group_start = group_start_;
    group_start_ = false;
    if (skip_depth_ > 0) {
      // Raw bytes may contain braces, which would upset the count of groups, so they are jumped
      // over even in a group too deep to follow.
      if (word == "bin" && has_param) SkipBinary(static_cast<int>(value));
      return;
    }
    ControlWord(word, has_param, static_cast<int>(value), at_group_start);
  }

  static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Takes everything up to the next brace, backslash or line break in one piece and hands it to
  // the current destination.
  void PlainBytes() {
    const qsizetype n = data_.size();
    const qsizetype start = pos_;
    while (pos_ < n) {
      const char c = data_[pos_];
      if (c == '{' || c == '}' || c == '\\' || c == '\r' || c == '\n') break;
      ++pos_;
    }
    group_start_ = false;
    ignorable_ = false;
    if (skip_depth_ > 0) return;
    // Checked before the bytes are copied. Font tables, colours and pictures are still read after
    // the text limit.
    if (State().dest == Destination::kText && text_cut_) return;  // past the limit
    const QByteArray bytes = data_.mid(start, pos_ - start);
    switch (State().dest) {
      case Destination::kText:
        if (skip_chars_ > 0) {
          const qsizetype skip = std::min<qsizetype>(skip_chars_, bytes.size());
          skip_chars_ -= static_cast<int>(skip);
          AppendBytes(bytes.mid(skip));
        } else {
          AppendBytes(bytes);
        }
        break;
      case Destination::kFontTable:
        FontTableText(bytes);
        break;
      case Destination::kColorTable:
        for (char c : bytes) {
          // The components come as control words, so in the plain bytes of a colour table the
          // semicolons alone matter.
          if (c == ';') EndColor();
        }
        break;
      case Destination::kPicture:
        PictureHex(bytes);
        break;
      case Destination::kSkip:
        break;
    }
  }

  void SkipBinary(int count) {
    if (count < 0) return;
    const qsizetype left = data_.size() - pos_;
    // A length beyond the input means the rest cannot be told apart from binary data, so reading
    // ends there.
    if (count > left) {
      Problem("binary data runs past the end", false);
      pos_ = data_.size();
      return;
    }
    pos_ += count;
  }

  // --- control symbols and words -------------------------------------------

  void ControlSymbol(char c) {
    // The symbol itself is already consumed, so an escaped brace in a skipped group is not counted
    // as a real one.
    if (skip_depth_ > 0) return;
    switch (c) {
      case '\\':
      case '{':
      case '}':
        TextByte(c);
        return;
      case '\'': {
        const qsizetype n = data_.size();
        const int hi = pos_ < n ? HexValue(data_[pos_]) : -1;
        const int lo = pos_ + 1 < n ? HexValue(data_[pos_ + 1]) : -1;
        if (pos_ + 2 > n) {
          Problem("the document ends inside a \\' escape", false);
          pos_ = n;
          return;
        }
        if (hi < 0 || lo < 0) {
          Problem("a broken \\' escape", true);
          // The position stays right after the apostrophe, so the characters there are read as
          // ordinary input.
          return;
        }
        pos_ += 2;
        // A whole \'hh escape is one substitute character, not four.
        if (State().dest == Destination::kText && skip_chars_ > 0) {
          --skip_chars_;
          return;
        }
        if (State().dest == Destination::kFontTable) {
          // Font names wait in a buffer of their own, since they are decoded by the charset of
          // their entry and not by the font of the text.
          font_bytes_.append(static_cast<char>(hi * 16 + lo));
          return;
        }
        if (State().dest != Destination::kText) return;
        pending_bytes_.append(static_cast<char>(hi * 16 + lo));
        return;
      }
      case '~':
        // A no-break space, and below it a non-breaking hyphen.
        Unicode(0x00A0);
        return;
      case '_':
        Unicode(0x2011);
        return;
      case '-':
        return;  // optional hyphen
      case '*':
        // The next control word names a destination we may not know: skip it
        // unless it is one we read.
        ignorable_ = true;
        group_start_ = true;
        return;
      case '\r':
      case '\n':
        // A backslash before a line break means the same as \par; a bare line break is dropped by
        // Parse.
        Paragraph();
        return;
      case '|':
      case ':':
        return;
      default:
        return;
    }
  }

  void ControlWord(const QByteArray& w, bool has_param, int v, bool at_group_start) {
    const bool ignorable = ignorable_;
    ignorable_ = false;
    // The reference stays valid to the end, because nothing called from here pushes or pops a
    // group.
    GroupState& s = State();

    // A control word counts as one of the characters that follow \u.
    if (skip_chars_ > 0 && s.dest == Destination::kText) {
      --skip_chars_;
      return;
    }

    // Destinations (a skipped group stays skipped, whatever it holds).
    if ((at_group_start || ignorable) && s.dest != Destination::kSkip) {
      if (w == "fonttbl") {
        SetDestination(Destination::kFontTable);
        return;
      }
      if (w == "colortbl") {
        SetDestination(Destination::kColorTable);
        colors_.clear();
        color_ = {};
        return;
      }
      if (w == "pict") {
        StartPicture();
        return;
      }
      // These keep the destination of the outer group. Of the two copies of a picture, \shppict is
      // read and \nonshppict skipped; likewise a field shows its result and not its instruction.
      if (w == "shppict" || w == "fldrslt" || w == "pntext" || w == "listtext") return;  // shown
      // An unknown word after \* hides its group, while an unknown word without it is ignored and
      // the group's text is shown.
      if (ignorable || IsSkippedDestination(w)) {
        SetDestination(Destination::kSkip);
        return;
      }
    }
    if (s.dest == Destination::kPicture) {
      PictureWord(w, has_param, v);
      return;
    }
    if (s.dest == Destination::kFontTable) {
      FontTableWord(w, has_param, v);
      return;
    }
    if (s.dest == Destination::kColorTable) {
      ColorWord(w, v);
      return;
    }
    if (w == "bin" && has_param) {
      // Stands before the return for skipped groups because their raw bytes must be jumped over
      // too. A picture has taken its \bin further up and keeps the bytes.
      SkipBinary(v);
      return;
    }
    if (s.dest == Destination::kSkip) return;

    if (w == "rtf") {
      seen_rtf_ = true;
      return;
    }
    if (w == "ansi") {
      code_page_ = 1252;
      return;
    }
    if (w == "mac") {
      code_page_ = 10000;
      return;
    }
    if (w == "pc") {
      code_page_ = 437;
      return;
    }
    if (w == "pca") {
      code_page_ = 850;
      return;
    }
    if (w == "ansicpg") {
      if (has_param && v > 0) code_page_ = v;
      return;
    }
    if (w == "deff") {
      default_font_ = v;
      return;
    }
    if (w == "uc") {
      s.unicode_skip = std::clamp(v, 0, 16);
      return;
    }
    if (w == "u") {
      // RTF writes these as signed 16-bit numbers, so -3913 stands for 65536 - 3913 = 61623.
      Unicode(static_cast<char16_t>(v < 0 ? v + 65536 : v));
      skip_chars_ = s.unicode_skip;
      return;
    }

    // Special characters.
    if (w == "par" || w == "sect") {
      Paragraph();
      return;
    }
    if (w == "page") {
      Paragraph();
      return;
    }
    if (w == "line") {
      // Breaks the line inside the block, so the paragraph and its format go on.
      Unicode(QChar::LineSeparator);
      return;
    }
    if (w == "tab") {
      Unicode(u'\t');
      return;
    }
    if (w == "emdash") {
      Unicode(0x2014);
      return;
    }
    if (w == "endash") {
      Unicode(0x2013);
      return;
    }
    if (w == "bullet") {
      Unicode(0x2022);
      return;
    }
    if (w == "lquote") {
      Unicode(0x2018);
      return;
    }
    if (w == "rquote") {
      Unicode(0x2019);
      return;
    }
    if (w == "ldblquote") {
      Unicode(0x201C);
      return;
    }
    if (w == "rdblquote") {
      Unicode(0x201D);
      return;
    }
    if (w == "emspace") {
      Unicode(0x2003);
      return;
    }
    if (w == "enspace") {
      Unicode(0x2002);
      return;
    }
    if (w == "qmspace") {
      Unicode(0x2005);
      return;
    }

    // Character formatting: a change closes the current run.
    const bool on = !has_param || v != 0;
    // The change is made on a copy and compared below. A word that is no character formatting
    // leaves the copy equal and falls through to the paragraph and table words.
    CharState c = s.chr;
    if (w == "plain")
      c = CharState{};
    else if (w == "b")
      c.bold = on;
    else if (w == "i")
      c.italic = on;
    else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" || w == "ulth")
      c.underline = on;
    else if (w == "ulnone")
      c.underline = false;
    else if (w == "strike" || w == "striked")
      c.strike = on;
    else if (w == "fs")
      c.half_points = has_param ? std::clamp(v, 2, 3276) : 24;
    else if (w == "f")
      c.font = v;
    else if (w == "cf")
      c.fore = v;
    else if (w == "cb" || w == "highlight" || w == "chcbpat")
      c.back = v;
    else if (w == "super")
      c.vertical = on ? 1 : 0;
    else if (w == "sub")
      c.vertical = on ? -1 : 0;
    else if (w == "nosupersub")
      c.vertical = 0;
    else if (w == "v")
      c.hidden = on;
    if (!SameChar(c, s.chr)) {
      // The gathered run belongs to the old format, and its bytes to the old font's code page, so
      // it goes out before the state changes.
      FlushText();
      s.chr = c;
      return;
    }

    // Paragraph formatting.
    ParaState& p = s.para;
    if (w == "pard") {
      // The reset also clears in_table. Text gathered so far must be written first, or it would
      // land outside its cell.
      FlushText();
      p = ParaState{};
      return;
    }
    if (w == "ql") {
      p.align = Qt::AlignLeft;
      return;
    }
    if (w == "qr") {
      p.align = Qt::AlignRight;
      return;
    }
    if (w == "qc") {
      p.align = Qt::AlignHCenter;
      return;
    }
    if (w == "qj") {
      p.align = Qt::AlignJustify;
      return;
    }
    if (w == "li") {
      p.left_twips = Twips(v);
      return;
    }
    if (w == "ri") {
      p.right_twips = Twips(v);
      return;
    }
    if (w == "fi") {
      p.first_twips = Twips(v);
      return;
    }
    if (w == "sb") {
      p.before_twips = Twips(v);
      return;
    }
    if (w == "sa") {
      p.after_twips = Twips(v);
      return;
    }
    if (w == "tx") {
      // Stops are placed in pixels: \tx720 lies at 720 / 15 = 48. After 64 of them the rest are
      // dropped.
      if (p.tabs.size() < 64)
        p.tabs.append(QTextOption::Tab(Twips(v) / kTwipsPerPixel, QTextOption::LeftTab));
      return;
    }

    // Tables.
    if (w == "trowd") {
      FlushText();
      // Column edges are gathered afresh for each row definition, but they set widths when the
      // table is created.
      row_cellx_.clear();
      return;
    }
    if (w == "cellx") {
      // Bounds the columns a new table gets, however many edges a row lists.
      if (static_cast<int>(row_cellx_.size()) < limits_.max_table_columns)
        row_cellx_.push_back(Twips(v));
      return;
    }
    if (w == "intbl") {
      p.in_table = true;
      return;
    }
    if (w == "cell") {
      EndCell();
      return;
    }
    if (w == "row") {
      EndRow();
      return;
    }
  }

  static int Twips(int v) { return std::clamp(v, -31680, 31680); }  // 22 inches either way

  // Groups whose content is not part of the running text. Asked for the first word of a group, so
  // a word such as "comment" elsewhere hides nothing.
  static bool IsSkippedDestination(const QByteArray& w) {
    static const char* const kSkipped[] = {"stylesheet",
                                           "info",
                                           "header",
                                           "headerl",
                                           "headerr",
                                           "headerf",
                                           "footer",
                                           "footerl",
                                           "footerr",
                                           "footerf",
                                           "footnote",
                                           "annotation",
                                           "fldinst",
                                           "listtable",
                                           "listoverridetable",
                                           "revtbl",
                                           "rsidtbl",
                                           "xmlnstbl",
                                           "filetbl",
                                           "themedata",
                                           "colorschememapping",
                                           "latentstyles",
                                           "datastore",
                                           "generator",
                                           "nonshppict",
                                           "objdata",
                                           "objclass",
                                           "objname",
                                           "bkmkstart",
                                           "bkmkend",
                                           "pgdsctbl",
                                           "private",
                                           "template",
                                           "title",
                                           "subject",
                                           "author",
                                           "operator",
                                           "keywords",
                                           "comment",
                                           "doccomm",
                                           "txe",
                                           "xe",
                                           "tc",
                                           "mmathPr",
                                           "pnseclvl",
                                           "wgrffmtfilter",
                                           "fchars",
                                           "lchars"};
    for (const char* s : kSkipped) {
      if (w == s) return true;
    }
    return false;
  }

  void SetDestination(Destination d) {
    // Text before the switch still belongs to the shown destination.
    FlushText();
    State().dest = d;
  }

  // Decides both whether a run must end and whether the cached format still fits.
  static bool SameChar(const CharState& a, const CharState& b) {
    return a.font == b.font && a.half_points == b.half_points && a.bold == b.bold &&
           a.italic == b.italic && a.underline == b.underline && a.strike == b.strike &&
           a.fore == b.fore && a.back == b.back && a.vertical == b.vertical && a.hidden == b.hidden;
  }

  // --- font and colour tables ----------------------------------------------

  void FontTableWord(const QByteArray& w, bool has_param, int v) {
    if (w == "f" && has_param) {
      // A new \f ends an entry that had no semicolon, so its name does not run into the next one.
      if (!font_name_.isEmpty() || font_index_ >= 0) EndFontEntry();
      font_index_ = v;
    } else if (w == "fcharset") {
      font_code_page_ = CodePageOfCharset(v);
    } else if (w == "u") {
      FlushFontBytes();
      font_name_.append(QChar(static_cast<char16_t>(v < 0 ? v + 65536 : v)));
    }
  }

  void FontTableText(const QByteArray& bytes) {
    for (char c : bytes) {
      if (c == ';') {
        EndFontEntry();
      } else {
        font_bytes_.append(c);
      }
    }
  }

  void FlushFontBytes() {
    if (font_bytes_.isEmpty()) return;
    // The entry's own charset decides if it names a page, else the document's page.
    font_name_ += text_.Decode(font_code_page_ ? font_code_page_ : code_page_, font_bytes_);
    font_bytes_.clear();
  }

  void EndFontEntry() {
    FlushFontBytes();
    // Without an \f number there is nothing to file the name under. Once 4096 fonts are held,
    // nothing more is stored.
    if (font_index_ >= 0 && fonts_.size() < 4096) {
      fonts_[font_index_] = FontEntry{font_name_.trimmed(), font_code_page_};
    }
    font_name_.clear();
    font_index_ = -1;
    font_code_page_ = 0;
  }

  void ColorWord(const QByteArray& w, int v) {
    const int c = std::clamp(v, 0, 255);
    // Besides the value, each component marks the entry as set, so that a written black differs
    // from an entry left empty.
    if (w == "red")
      color_.setRed(c), color_set_ = true;
    else if (w == "green")
      color_.setGreen(c), color_set_ = true;
    else if (w == "blue")
      color_.setBlue(c), color_set_ = true;
  }

  void EndColor() {
    // An entry without components is "automatic": the text's own colour.
    if (colors_.size() < 4096) colors_.push_back(color_set_ ? color_ : QColor());
    // Components left out of the next entry count as zero.
    color_ = QColor(0, 0, 0);
    color_set_ = false;
  }

  // --- text ------------------------------------------------------------------

  int CurrentCodePage() const {
    const auto it =
        fonts_.find(stack_.back().chr.font >= 0 ? stack_.back().chr.font : default_font_);
    if (it != fonts_.end() && it->second.code_page > 0) return it->second.code_page;
    return code_page_;
  }

  void TextByte(char c) {
    if (State().dest == Destination::kFontTable) {
      font_bytes_.append(c);
      return;
    }
    if (State().dest != Destination::kText) return;
    if (skip_chars_ > 0) {
      --skip_chars_;
      return;
    }
    if (text_cut_) return;  // past the limit nothing more is shown
    // Earlier bytes have to be decoded before this character is added, or the two would change
    // places.
    FlushBytes();
    run_.append(QLatin1Char(c));
    // A paragraph of megabytes is not gathered only to be cut at its end.
    if (limits_.max_characters > 0 && inserted_ + run_.size() > limits_.max_characters) FlushText();
  }

  void AppendBytes(const QByteArray& bytes) {
    if (bytes.isEmpty() || text_cut_) return;
    if (limits_.max_characters > 0) {
      // No more bytes are kept than can give the characters still shown (a
      // character takes at most four): a paragraph of megabytes is not
      // decoded only to be cut.
      const qsizetype room =
          std::max<qsizetype>(0, limits_.max_characters - inserted_ - run_.size());
      // With a limit of 100, 40 characters inserted and 10 in the run, room is 50 and at most 208
      // bytes wait for decoding. The exact cut is made in Room.
      const qsizetype keep = std::max<qsizetype>(0, room * 4 + 8 - pending_bytes_.size());
      pending_bytes_ += bytes.left(keep);
      return;
    }
    pending_bytes_ += bytes;
  }

  // Bytes of one code page are decoded together: a double-byte character may
  // come as two \'hh escapes.
  void FlushBytes() {
    if (pending_bytes_.isEmpty()) return;
    run_ += text_.Decode(CurrentCodePage(), pending_bytes_);
    pending_bytes_.clear();
  }

  // Adds a character that needs no decoding. In a skipped group, a picture or a colour table it
  // has no effect.
  void Unicode(char16_t u) {
    if (State().dest == Destination::kFontTable) {
      FlushFontBytes();
      font_name_.append(QChar(u));
      return;
    }
    if (State().dest != Destination::kText || text_cut_) return;
    FlushBytes();
    run_.append(QChar(u));
    if (limits_.max_characters > 0 && inserted_ + run_.size() > limits_.max_characters) FlushText();
  }

  // The format of the current run; built again only when the state changed.
  const QTextCharFormat& CharFormat() {
    const CharState& c = stack_.back().chr;
    // The table sizes are part of the key because the same state can give another format once its
    // font or colour has been read.
    if (char_format_valid_ && SameChar(c, char_format_state_) &&
        char_format_fonts_ == fonts_.size() && char_format_colors_ == colors_.size()) {
      return char_format_;
    }
    char_format_state_ = c;
    char_format_fonts_ = fonts_.size();
    char_format_colors_ = colors_.size();
    char_format_valid_ = true;
    QTextCharFormat& f = char_format_;
    f = QTextCharFormat();
    const int font = c.font >= 0 ? c.font : default_font_;
    const auto it = fonts_.find(font);
    if (it != fonts_.end() && !it->second.name.isEmpty()) f.setFontFamilies({it->second.name});
    // Half points to points: \fs25 gives 12.5.
    f.setFontPointSize(c.half_points / 2.0);
    if (c.bold) f.setFontWeight(QFont::Bold);
    f.setFontItalic(c.italic);
    f.setFontUnderline(c.underline);
    f.setFontStrikeOut(c.strike);
    // Index 0, an index past the table and an automatic entry leave the colour unset, so the
    // view's own text colour shows.
    if (c.fore > 0 && c.fore < static_cast<int>(colors_.size()) && colors_[c.fore].isValid())
      f.setForeground(colors_[c.fore]);
    if (c.back > 0 && c.back < static_cast<int>(colors_.size()) && colors_[c.back].isValid())
      f.setBackground(colors_[c.back]);
    if (c.vertical > 0) f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    if (c.vertical < 0) f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    return f;
  }

  QTextCharFormat char_format_;
  CharState char_format_state_;
  size_t char_format_fonts_ = 0;
  size_t char_format_colors_ = 0;
  bool char_format_valid_ = false;

  QTextBlockFormat BlockFormat() const {
    // Converts twips to pixels, so a left indent of 720 gives a margin of 48. A negative
    // first-line indent gives a hanging one.
    const ParaState& p = stack_.back().para;
    QTextBlockFormat f;
    f.setAlignment(p.align);
    f.setLeftMargin(p.left_twips / kTwipsPerPixel);
    f.setRightMargin(p.right_twips / kTwipsPerPixel);
    f.setTextIndent(p.first_twips / kTwipsPerPixel);
    f.setTopMargin(p.before_twips / kTwipsPerPixel);
    f.setBottomMargin(p.after_twips / kTwipsPerPixel);
    if (!p.tabs.isEmpty()) f.setTabPositions(p.tabs);
    return f;
  }

  // Before the first text of a paragraph: enter the table cell it belongs to
  // and give the block its format.
  void BeginContent() {
    // Entering or leaving a table moves the cursor and clears block_formatted_, so this must
    // precede the block format.
    const bool in_table = stack_.back().para.in_table;
    if (in_table)
      EnterCell();
    else
      LeaveTable();
    // One format per block: later runs of the same paragraph do not set it again.
    if (!block_formatted_) {
      cursor_.setBlockFormat(BlockFormat());
      block_formatted_ = true;
    }
  }

  // How many of `more` characters still fit under the caller's limit;
  // counts them as put in.
  qsizetype Room(qsizetype more) {
    if (limits_.max_characters <= 0) return more;
    // With a limit of 100 and 98 characters inserted, a request for 5 returns 2. The cut is
    // reported once, and a limit of zero or less means none.
    const qsizetype room = std::max<qsizetype>(0, limits_.max_characters - inserted_);
    if (more > room) {
      if (!text_cut_) Problem("text cut at the character limit", false);
      text_cut_ = true;
      more = room;
    }
    inserted_ += more;
    return more;
  }

  void FlushText() {
    FlushBytes();
    if (run_.isEmpty() || stack_.empty()) return;
    // Hidden text is dropped before Room is asked, so it does not use up the character limit.
    if (stack_.back().chr.hidden) {
      run_.clear();
      return;
    }
    run_.truncate(Room(run_.size()));
    if (run_.isEmpty()) return;
    // May move the cursor into or out of a table, so it has to come before the insertion.
    BeginContent();
    cursor_.insertText(run_, CharFormat());
    run_.clear();
    ended_with_par_ = false;
  }

  void Paragraph() {
    if (State().dest != Destination::kText) return;
    FlushText();
    // The paragraph break itself counts as one character against the limit.
    if (Room(1) == 0) return;
    BeginContent();
    cursor_.insertBlock(BlockFormat(), CharFormat());
    // The next paragraph's own properties (set after this \par) apply at its
    // first content.
    block_formatted_ = false;
    ended_with_par_ = true;
  }

  // --- tables ------------------------------------------------------------------

  void EnterCell() {
    // The first cell creates the table with one row; a later row is added when its first cell is
    // entered, so a final \row leaves no empty row behind.
    if (!table_) {
      const int columns = std::max(1, static_cast<int>(row_cellx_.size()));
      QTextTableFormat format;
      format.setCellPadding(2);
      format.setCellSpacing(0);
      format.setBorder(1);
      format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
      QList<QTextLength> widths;
      int left = 0;
      for (int x : row_cellx_) {
        // The edges are distances from the left, so widths are differences: edges at 1440 and 4320
        // give columns of 96 and 192 pixels. Edges out of order still give a small positive width.
        widths.append(
            QTextLength(QTextLength::FixedLength, std::max(1, x - left) / kTwipsPerPixel));
        left = x;
      }
      if (!widths.isEmpty()) format.setColumnWidthConstraints(widths);
      table_ = cursor_.insertTable(1, columns, format);
      row_ = 0;
      column_ = 0;
      row_open_ = true;
    } else if (!row_open_ && table_->rows() * table_->columns() < kMaxTableCells) {
      table_->appendRows(1);
      ++row_;
      column_ = 0;
      row_open_ = true;
    }
    if (column_ >= table_->columns()) {
      if (table_->columns() >= limits_.max_table_columns) {
        // At the column limit, surplus cells share the last column.
        column_ = table_->columns() - 1;
      } else {
        // A later row may have more cells than the first. With two columns and column_ at 2, one
        // column is added.
        table_->appendColumns(column_ - table_->columns() + 1);
      }
    }
    // The cursor is set once per cell. Doing it for each run would put later text in front of
    // earlier text.
    if (!in_cell_) {
      cursor_ = table_->cellAt(row_, column_).firstCursorPosition();
      in_cell_ = true;
      block_formatted_ = false;
    }
  }

  void EndCell() {
    FlushText();
    if (!State().para.in_table) State().para.in_table = true;  // \cell implies a table
    // An empty cell has no content to trigger this, yet it must still open the row and take up its
    // column.
    EnterCell();
    in_cell_ = false;
    ++column_;
    block_formatted_ = false;
  }

  // Closes the row without adding a new one. EnterCell does that if another cell comes.
  void EndRow() {
    FlushText();
    if (!table_) return;
    row_open_ = false;
    in_cell_ = false;
    column_ = 0;
  }

  void LeaveTable() {
    if (!table_) return;
    // The last position lies in the last cell, so one block further is the paragraph after the
    // table.
    cursor_ = table_->lastCursorPosition();
    cursor_.movePosition(QTextCursor::NextBlock);
    table_ = nullptr;
    in_cell_ = false;
    row_open_ = false;
    block_formatted_ = false;
  }

  // --- pictures ----------------------------------------------------------------

  void StartPicture() {
    // Text before the picture goes in first, so the picture keeps its place in the line.
    FlushText();
    State().dest = Destination::kPicture;
    pict_ = PictState{};
  }

  // Unknown words are ignored. The goal sizes stay in twips and the scales in percent until the
  // picture is placed.
  void PictureWord(const QByteArray& w, bool has_param, int v) {
    if (w == "pngblip")
      pict_.kind = PictState::kPng;
    else if (w == "jpegblip")
      pict_.kind = PictState::kJpeg;
    else if (w == "dibitmap")
      pict_.kind = PictState::kDib;
    else if (w == "wbitmap")
      pict_.kind = PictState::kBitmap;
    else if (w == "emfblip" || w == "wmetafile" || w == "macpict" || w == "pmmetafile")
      pict_.kind = PictState::kOther;
    else if (w == "picw")
      pict_.width = v;
    else if (w == "pich")
      pict_.height = v;
    else if (w == "picwgoal")
      pict_.goal_width = v;
    else if (w == "pichgoal")
      pict_.goal_height = v;
    else if (w == "picscalex")
      pict_.scale_x = std::clamp(v, 1, 1000);
    else if (w == "picscaley")
      pict_.scale_y = std::clamp(v, 1, 1000);
    else if (w == "bin" && has_param)
      PictureBinary(v);
  }

  bool PictureRoom(qsizetype more) {
    // Checks this picture and the sum of the earlier ones. Once one is too big, the mark stays and
    // PlacePicture drops it.
    if (pict_.data.size() + more > limits_.max_picture_bytes ||
        total_picture_bytes_ + more > limits_.max_total_picture_bytes) {
      if (!pict_.too_big) Problem("an embedded picture is too large", true);
      pict_.too_big = true;
      return false;
    }
    return true;
  }

  void PictureHex(const QByteArray& bytes) {
    if (pict_.too_big) return;
    // Two digits make a byte, and the extra one covers a waiting half: 129 digits plus one waiting
    // give 65 bytes. Blanks make the estimate too high, never too low.
    if (!PictureRoom(bytes.size() / 2 + 1)) return;
    for (char c : bytes) {
      const int h = HexValue(c);
      if (h < 0) continue;
      if (pict_.pending_nibble < 0) {
        pict_.pending_nibble = h;
      } else {
        pict_.data.append(static_cast<char>(pict_.pending_nibble * 16 + h));
        pict_.pending_nibble = -1;
      }
    }
  }

  void PictureBinary(int count) {
    if (count < 0) return;
    const qsizetype left = data_.size() - pos_;
    const qsizetype take = std::min<qsizetype>(count, left);
    if (count > left) Problem("binary data runs past the end", false);
    // The position moves on below even when the bytes are not kept, or they would be read as RTF.
    if (PictureRoom(take)) pict_.data.append(data_.constData() + pos_, take);
    pos_ += take;
  }

  // A DIB is a BMP file without its 14-byte file header.
  static QByteArray BmpFromDib(const QByteArray& dib) {
    // Guards the fixed offsets read below, of which the colour count at 32 to 35 is the last.
    if (dib.size() < 40) return {};
    auto u32 = [&](int at) {
      return static_cast<quint32>(static_cast<unsigned char>(dib[at])) |
             static_cast<quint32>(static_cast<unsigned char>(dib[at + 1])) << 8 |
             static_cast<quint32>(static_cast<unsigned char>(dib[at + 2])) << 16 |
             static_cast<quint32>(static_cast<unsigned char>(dib[at + 3])) << 24;
    };
    const quint32 header = u32(0);
    if (header < 12 || header > static_cast<quint32>(dib.size())) return {};
    const int bits = static_cast<unsigned char>(dib[14]) | static_cast<unsigned char>(dib[15]) << 8;
    quint32 colors = header >= 40 ? u32(32) : 0;
    // A count of zero means the full palette, so 8 bits give 256 colours.
    if (colors == 0 && bits <= 8) colors = 1u << bits;
    const quint32 compression = header >= 40 ? u32(16) : 0;
    quint32 masks = (header == 40 && compression == 3) ? 12 : 0;  // BI_BITFIELDS
    // Where the pixels start in the finished file. A 40-byte header with 256 colours of 4 bytes
    // gives 14 + 40 + 1024 = 1078; with 24 bits and no palette it is 54.
    const quint64 offset = 14ull + header + masks + static_cast<quint64>(colors) * 4;
    // The pixels would start past the end of the file. The empty result makes the image null, and
    // PlacePicture counts it as unreadable.
    if (offset > static_cast<quint64>(dib.size()) + 14) return {};
    QByteArray bmp("BM");
    auto put32 = [&](quint32 v) {
      for (int i = 0; i < 4; ++i) bmp.append(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    put32(static_cast<quint32>(dib.size() + 14));
    put32(0);
    put32(static_cast<quint32>(offset));
    return bmp + dib;
  }

  void PlacePicture() {
    PictState pict = std::move(pict_);
    // Emptied before the early returns, so nothing of this picture reaches the next.
    pict_ = PictState{};
    if (pict.too_big || pict.data.isEmpty()) {
      ++result_.unreadable_pictures;
      return;
    }
    // Counted before decoding, so pictures that turn out unreadable also use up the total.
    total_picture_bytes_ += pict.data.size();
    QImage image;
    switch (pict.kind) {
      case PictState::kPng:
        image.loadFromData(pict.data, "PNG");
        break;
      case PictState::kJpeg:
        image.loadFromData(pict.data, "JPG");
        break;
      case PictState::kDib:
        image.loadFromData(BmpFromDib(pict.data), "BMP");
        break;
      case PictState::kNone:
        // With no format named, Qt recognises it from the data.
        image.loadFromData(pict.data);
        break;
      default:
        break;  // metafiles and device bitmaps are not drawn
    }
    if (image.isNull()) {
      ++result_.unreadable_pictures;
      return;
    }
    double w = image.width(), h = image.height();
    // The goal size replaces the pixel size when both sides are given. A goal width of 2880 is 192
    // pixels, and a scale of 50 then makes it 96.
    if (pict.goal_width > 0 && pict.goal_height > 0) {
      w = pict.goal_width / kTwipsPerPixel;
      h = pict.goal_height / kTwipsPerPixel;
    }
    w = std::clamp(w * pict.scale_x / 100.0, 1.0, 8000.0);
    h = std::clamp(h * pict.scale_y / 100.0, 1.0, 8000.0);
    const QString name = QStringLiteral("rtfpicture:%1").arg(++result_.pictures);
    // The document finds the image by this name, so the resource and the format must use the same
    // one. The running number keeps names apart.
    doc_->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(w);
    format.setHeight(h);
    BeginContent();
    cursor_.insertImage(format);
    ended_with_par_ = false;
  }

  QByteArray data_;
  QTextDocument* doc_;
  RtfLimits limits_;
  QTextCursor cursor_;
  RtfResult result_;
  // Next byte to read; it stays within the size of data_.
  qsizetype pos_ = 0;

  // Holds the base state and one entry per open group that is followed. Thus depth_ equals the
  // entries less one, plus skip_depth_.
  std::vector<GroupState> stack_;
  int depth_ = 0;
  int skip_depth_ = 0;
  // True between an opening brace and the next token; a destination word is recognised there
  // without \*.
  bool group_start_ = false;
  bool ignorable_ = false;
  bool seen_rtf_ = false;
  int skip_chars_ = 0;

  CodePageText text_;
  qsizetype inserted_ = 0;  // characters put into the document
  bool text_cut_ = false;
  int code_page_ = 1252;
  // Font of text without an \f of its own, as given by \deff.
  int default_font_ = -1;
  std::map<int, FontEntry> fonts_;
  // Number of the font entry being read, or -1 between entries.
  int font_index_ = -1;
  int font_code_page_ = 0;
  QString font_name_;
  QByteArray font_bytes_;
  std::vector<QColor> colors_;
  QColor color_ = QColor(0, 0, 0);
  bool color_set_ = false;

  // Text passes through these two in order: undecoded bytes first, then characters. Whatever
  // appends to run_ must flush the bytes before.
  QByteArray pending_bytes_;
  QString run_;
  bool block_formatted_ = false;
  // Set by a paragraph break and cleared by later text or a picture, so Run can tell whether the
  // last block is just the remainder of a final \par.
  bool ended_with_par_ = false;

  // Null outside a table. The document owns the object.
  QTextTable* table_ = nullptr;
  std::vector<int> row_cellx_;
  int row_ = 0;
  int column_ = 0;
  // Whether row_ still takes cells. When false, EnterCell appends a row if the cell limit allows
  // it.
  bool row_open_ = false;
  // Whether cursor_ already stands in the current cell.
  bool in_cell_ = false;

  PictState pict_;
  qsizetype total_picture_bytes_ = 0;
};

}  // namespace

// Each call has its own decoder, so nothing carries over from one text to the next.
QString DecodeCodePage(int code_page, const QByteArray& bytes) {
  CodePageText text;
  return text.Decode(code_page, bytes);
}

bool LooksLikeRtf(const QByteArray& data) {
  qsizetype i = 0;
  // Steps over a UTF-8 byte order mark, which is three bytes long.
  if (data.startsWith("\xEF\xBB\xBF")) i = 3;
  while (i < data.size() &&
         (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
    ++i;
  return data.mid(i, 5) == "{\\rtf";
}

// The document is cleared whatever the input holds. Without an \rtf header the text is read all
// the same, and the result is marked incomplete.
RtfResult ReadRtf(const QByteArray& rtf, QTextDocument* doc, const RtfLimits& limits) {
  Reader reader(rtf, doc, limits);
  return reader.Run();
}

}  // namespace orv::richtext
