/*
 * Compiles FoxPro-style index expressions into a typed tree and evaluates that tree against single
 * records. Compile runs a recursive-descent Parser, which turns field names into indexes, checks
 * operand kinds and works out result kinds, text widths and nullability. Evaluate walks the tree
 * with a short-lived Evaluator that reads fields by those indexes, so the record source must have
 * the same field order as the one given at compile time. The evaluator relies on the parser's
 * checks and mostly does not repeat them. A new function therefore needs entries in Func,
 * kFunctions, TypeCall and Evaluator::Call.
 */
#include "platform/table/expr.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/table/key.h"

namespace orv::table {

namespace {

// Identifies a function once its name is resolved. Names and values are not one to one: TRIM and
// RTRIM both lead to kRtrim.
enum class Func {
  kUpper,
  kLower,
  kStr,
  kDtos,
  kTtoc,
  kAlltrim,
  kLtrim,
  kRtrim,
  kPadr,
  kPadl,
  kLeft,
  kRight,
  kSubstr,
  kDeleted,
  kBintoc,
  kChrtran,
  kStrtran,
  kEmpty,
  kIsnull,
  kVal,
  kIif,
};

struct FuncInfo {
  const char* name;
  Func func;
  int min_args;
  int max_args;
};

// max_args has to stay at three or less, because ArgValues has room for three evaluated arguments.
constexpr FuncInfo kFunctions[] = {
    {"UPPER", Func::kUpper, 1, 1},     {"LOWER", Func::kLower, 1, 1},
    {"STR", Func::kStr, 1, 3},         {"DTOS", Func::kDtos, 1, 1},
    {"TTOC", Func::kTtoc, 2, 2},       {"ALLTRIM", Func::kAlltrim, 1, 1},
    {"LTRIM", Func::kLtrim, 1, 1},     {"RTRIM", Func::kRtrim, 1, 1},
    {"TRIM", Func::kRtrim, 1, 1},      {"PADR", Func::kPadr, 2, 3},
    {"PADL", Func::kPadl, 2, 3},       {"LEFT", Func::kLeft, 2, 2},
    {"RIGHT", Func::kRight, 2, 2},     {"SUBSTR", Func::kSubstr, 2, 3},
    {"DELETED", Func::kDeleted, 0, 0}, {"BINTOC", Func::kBintoc, 1, 2},
    {"CHRTRAN", Func::kChrtran, 3, 3}, {"STRTRAN", Func::kStrtran, 3, 3},
    {"EMPTY", Func::kEmpty, 1, 1},     {"ISNULL", Func::kIsnull, 1, 1},
    {"VAL", Func::kVal, 1, 1},         {"IIF", Func::kIif, 3, 3},
};

// FoxPro accepts a function name cut to four or more letters.
const FuncInfo* FindFunction(const std::string& upper_name) {
  // The first match in table order wins, so order starts to matter once two names share their
  // first four letters. SUBS finds SUBSTR and STRT finds STRTRAN, while STR is too short to be a
  // cut name and matches only exactly.
  for (const FuncInfo& f : kFunctions) {
    const size_t n = std::strlen(f.name);
    if (upper_name == f.name) return &f;
    if (upper_name.size() >= 4 && upper_name.size() < n &&
        std::strncmp(f.name, upper_name.c_str(), upper_name.size()) == 0) {
      return &f;
    }
  }
  return nullptr;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // bytes above 0x7F are where char is signed.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// One step of the compiled tree. op decides which members count: field for kField, literal for
// kLiteral, func for kCall and compare for kCompare; args holds the operands in source order. The
// parser fills in type, and the evaluator uses it to choose between text, date and number
// arithmetic.
struct Expression::Node {
  enum class Op { kField, kLiteral, kCall, kAdd, kSub, kNot, kAnd, kOr, kCompare };
  Op op = Op::kLiteral;
  int field = -1;
  Value literal;
  Func func = Func::kUpper;
  std::string compare;  // "=", "==", "<>", "<", "<=", ">", ">="
  std::vector<std::unique_ptr<Node>> args;
  ExprType type;
};

// These members are defined here, after Node, because destroying or moving a unique_ptr to Node
// needs the complete type.
Expression::Expression() = default;
Expression::~Expression() = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;

// ---------------------------------------------------------------- parsing

namespace {

using NodePtr = std::unique_ptr<Expression::Node>;
using Op = Expression::Node::Op;

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdent(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Each parsing method handles one level of precedence and calls the next tighter one: OR, AND,
// NOT, comparison, sum, primary. On success it leaves pos_ just behind what it consumed and hands
// over a node whose type is already set, so the caller can check kinds at once. The text and the
// field source are only referenced and must outlive the parser.
class Parser {
 public:
  Parser(std::string_view text, const RecordAccess& fields) : s_(text), fields_(fields) {}

  Status Parse(NodePtr* out) {
    Status st = ParseOr(out);
    if (!st.ok()) return st;
    SkipSpace();
    // Leftover text is an error. This is also what rejects a chained comparison: in "a = b = c"
    // the second "=" is not consumed by any level and ends up here.
    if (pos_ != s_.size()) return Error("unexpected \"" + std::string(s_.substr(pos_, 10)) + "\"");
    return Status::Ok();
  }

 private:
  Status Error(const std::string& what) const {
    return Status::InvalidArgument("expression \"" + std::string(s_) + "\": " + what);
  }

  void SkipSpace() {
    while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
  }

  // Matches a dotted keyword such as ".AND." at the current position.
  bool DotWord(const char* word) {
    SkipSpace();
    const size_t n = std::strlen(word);
    // The length test comes first so that both dots can be indexed without running off the text;
    // for AND it asks for five characters.
    if (pos_ + n + 2 > s_.size() || s_[pos_] != '.' || s_[pos_ + n + 1] != '.') return false;
    if (Upper(s_.substr(pos_ + 1, n)) != word) return false;
    pos_ += n + 2;
    return true;
  }

  // Matches a bare keyword such as AND, not followed by an identifier char.
  bool Word(const char* word) {
    SkipSpace();
    const size_t n = std::strlen(word);
    if (pos_ + n > s_.size() || Upper(s_.substr(pos_, n)) != word) return false;
    // Keeps a name such as ORDER from being read as OR followed by DER.
    if (pos_ + n < s_.size() && IsIdent(s_[pos_ + n])) return false;
    // "NOT(" and "AND " are keywords only where a field of that name is not meant.
    pos_ += n;
    return true;
  }

  bool Char(char c) {
    SkipSpace();
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  static NodePtr Make(Op op) {
    auto n = std::make_unique<Expression::Node>();
    n->op = op;
    return n;
  }

  Status Logical(const NodePtr& n, const char* what) const {
    if (n->type.kind != Value::Kind::Logical)
      return Error(std::string(what) + " needs logical operands");
    return Status::Ok();
  }

  // Folds to the left: "a OR b OR c" becomes (a OR b) OR c, with the tree built so far moved into
  // the new node as its first operand. Kinds are checked only after the right side is parsed, so a
  // syntax error there is reported before a wrong kind on the left.
  Status ParseOr(NodePtr* out) {
    Status st = ParseAnd(out);
    if (!st.ok()) return st;
    while (DotWord("OR") || Word("OR")) {
      NodePtr rhs;
      if (!(st = ParseAnd(&rhs)).ok()) return st;
      NodePtr n = Make(Op::kOr);
      n->args.push_back(std::move(*out));
      n->args.push_back(std::move(rhs));
      if (!(st = Logical(n->args[0], ".OR.")).ok() || !(st = Logical(n->args[1], ".OR.")).ok())
        return st;
      n->type.kind = Value::Kind::Logical;
      *out = std::move(n);
    }
    return Status::Ok();
  }

  // Works like ParseOr one level tighter, so "a OR b AND c" groups as a OR (b AND c).
  Status ParseAnd(NodePtr* out) {
    Status st = ParseNot(out);
    if (!st.ok()) return st;
    while (DotWord("AND") || Word("AND")) {
      NodePtr rhs;
      if (!(st = ParseNot(&rhs)).ok()) return st;
      NodePtr n = Make(Op::kAnd);
      n->args.push_back(std::move(*out));
      n->args.push_back(std::move(rhs));
      if (!(st = Logical(n->args[0], ".AND.")).ok() || !(st = Logical(n->args[1], ".AND.")).ok())
        return st;
      n->type.kind = Value::Kind::Logical;
      *out = std::move(n);
    }
    return Status::Ok();
  }

  // Binds looser than a comparison, so "NOT a = b" negates the whole comparison. It calls itself
  // for the operand, which allows repeated negation such as "NOT NOT a".
  Status ParseNot(NodePtr* out) {
    SkipSpace();
    bool negate = DotWord("NOT");
    // A "!" directly before "=" is part of the "!=" operator and must not be taken as a negation.
    if (!negate && pos_ < s_.size() && s_[pos_] == '!' &&
        (pos_ + 1 >= s_.size() || s_[pos_ + 1] != '=')) {
      ++pos_;
      negate = true;
    }
    if (!negate) {
      // A field may itself be called NOT. In "NOT = 1" no operand follows the word, so the
      // position goes back and ParseCompare reads it as a name.
      const size_t save = pos_;
      if (Word("NOT")) {
        SkipSpace();
        // NOT as a keyword only when an operand follows.
        if (pos_ < s_.size() &&
            (IsIdentStart(s_[pos_]) || s_[pos_] == '(' || s_[pos_] == '.' || s_[pos_] == '!')) {
          negate = true;
        } else {
          pos_ = save;
        }
      }
    }
    if (negate) {
      NodePtr inner;
      Status st = ParseNot(&inner);
      if (!st.ok()) return st;
      if (!(st = Logical(inner, ".NOT.")).ok()) return st;
      NodePtr n = Make(Op::kNot);
      n->args.push_back(std::move(inner));
      n->type.kind = Value::Kind::Logical;
      *out = std::move(n);
      return Status::Ok();
    }
    return ParseCompare(out);
  }

  Status ParseCompare(NodePtr* out) {
    Status st = ParseSum(out);
    if (!st.ok()) return st;
    SkipSpace();
    // Two-character operators come first; otherwise "<=" would match as "<" and leave a stray "="
    // for the right operand.
    static const char* kOps[] = {"==", "<>", "!=", "<=", ">=", "=", "#", "<", ">"};
    for (const char* op : kOps) {
      const size_t n = std::strlen(op);
      if (s_.substr(pos_, n) == op) {
        pos_ += n;
        NodePtr rhs;
        if (!(st = ParseSum(&rhs)).ok()) return st;
        NodePtr c = Make(Op::kCompare);
        c->compare = op;
        // Folds the other spellings of "not equal" into one, because Evaluator::Compare tests only
        // for "<>".
        if (c->compare == "!=" || c->compare == "#") c->compare = "<>";
        // Groups the kinds that may be compared with each other: 1 for numbers, 2 for dates and
        // date-times. Adding 10 keeps the remaining kinds apart from those two groups, so each of
        // them matches only itself.
        const auto family = [](Value::Kind k) {
          if (k == Value::Kind::Number || k == Value::Kind::Integer || k == Value::Kind::Currency)
            return 1;
          if (k == Value::Kind::Date || k == Value::Kind::DateTime) return 2;
          return static_cast<int>(k) + 10;
        };
        if (family((*out)->type.kind) != family(rhs->type.kind))
          return Error("comparison of different kinds");
        c->args.push_back(std::move(*out));
        c->args.push_back(std::move(rhs));
        c->type.kind = Value::Kind::Logical;
        *out = std::move(c);
        return Status::Ok();
      }
    }
    return Status::Ok();
  }

  // Builds from the left, so 10 - 3 - 2 is (10 - 3) - 2 = 5. The accepted pairs are text with
  // text, number with number, a date plus or minus a number of days, and date minus date. A
  // date-time operand is refused, and so is a number followed by a date.
  Status ParseSum(NodePtr* out) {
    Status st = ParsePrimary(out);
    if (!st.ok()) return st;
    for (;;) {
      SkipSpace();
      if (pos_ >= s_.size() || (s_[pos_] != '+' && s_[pos_] != '-')) return Status::Ok();
      const bool add = s_[pos_] == '+';
      ++pos_;
      NodePtr rhs;
      if (!(st = ParsePrimary(&rhs)).ok()) return st;
      NodePtr n = Make(add ? Op::kAdd : Op::kSub);
      const ExprType& a = (*out)->type;
      const ExprType& b = rhs->type;
      const bool num_a = a.kind == Value::Kind::Number || a.kind == Value::Kind::Integer ||
                         a.kind == Value::Kind::Currency;
      const bool num_b = b.kind == Value::Kind::Number || b.kind == Value::Kind::Integer ||
                         b.kind == Value::Kind::Currency;
      const bool date_a = a.kind == Value::Kind::Date;
      if (a.kind == Value::Kind::Text && b.kind == Value::Kind::Text) {
        n->type.kind = Value::Kind::Text;
        // Holds for both operators, since "-" on text only moves blanks and keeps the total
        // length.
        n->type.width = a.width + b.width;
      } else if (num_a && num_b) {
        n->type.kind = Value::Kind::Number;
      } else if (date_a && num_b) {
        n->type.kind = Value::Kind::Date;
      } else if (!add && date_a && b.kind == Value::Kind::Date) {
        n->type.kind = Value::Kind::Number;
      } else {
        return Error(std::string("operator ") + (add ? "+" : "-") + " on " + kind_name(a.kind) +
                     " and " + kind_name(b.kind));
      }
      // One nullable operand is enough, because Arith gives null when either side is null.
      n->type.nullable = a.nullable || b.nullable;
      n->args.push_back(std::move(*out));
      n->args.push_back(std::move(rhs));
      *out = std::move(n);
    }
  }

  // Expects pos_ behind the opening quote. The closing character cannot be escaped, so a text
  // containing one kind of quote has to be written inside another: [It's] is a text of width 4.
  Status ParseString(char close, NodePtr* out) {
    const size_t end = s_.find(close, pos_);
    if (end == std::string_view::npos) return Error("string without its closing quote");
    NodePtr n = Make(Op::kLiteral);
    n->literal = Value::text(std::string(s_.substr(pos_, end - pos_)));
    n->type.kind = Value::Kind::Text;
    n->type.width = static_cast<int>(end - pos_);
    pos_ = end + 1;
    *out = std::move(n);
    return Status::Ok();
  }

  Status ParsePrimary(NodePtr* out) {
    SkipSpace();
    if (pos_ >= s_.size()) return Error("operand missing at the end");
    const char c = s_[pos_];
    // Parentheses leave no node of their own, so (5) is still a literal and still accepted where a
    // constant is required.
    if (c == '(') {
      ++pos_;
      Status st = ParseOr(out);
      if (!st.ok()) return st;
      if (!Char(')')) return Error("\")\" missing");
      return Status::Ok();
    }
    if (c == '"' || c == '\'') {
      ++pos_;
      return ParseString(c, out);
    }
    if (c == '[') {
      ++pos_;
      return ParseString(']', out);
    }
    // Logical literals are tried before numbers because both can begin with a dot, as in .T. and
    // .5.
    for (const char* w : {"T", "Y", "F", "N"}) {
      const size_t save = pos_;
      if (DotWord(w)) {
        NodePtr n = Make(Op::kLiteral);
        n->literal = Value::logical(w[0] == 'T' || w[0] == 'Y');
        n->type.kind = Value::Kind::Logical;
        *out = std::move(n);
        return Status::Ok();
      }
      pos_ = save;
    }
    // ParseSum takes a minus between two operands, so one seen here starts an operand: in "a - -1"
    // the second belongs to the number. Only literals can carry a sign, so "-a" is reported as a
    // bad number.
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-') {
      size_t end = pos_ + (c == '-' ? 1 : 0);
      while (end < s_.size() &&
             (std::isdigit(static_cast<unsigned char>(s_[end])) || s_[end] == '.'))
        ++end;
      const std::string num(s_.substr(pos_, end - pos_));
      char* stop = nullptr;
      const double v = std::strtod(num.c_str(), &stop);
      // The scan accepts any run of digits and dots; strtod stopping early is what catches 1.2.3,
      // a lone dot or a lone minus.
      if (num.empty() || stop != num.c_str() + num.size())
        return Error("bad number \"" + num + "\"");
      pos_ = end;
      NodePtr n = Make(Op::kLiteral);
      n->literal = Value::number(v);
      n->type.kind = Value::Kind::Number;
      *out = std::move(n);
      return Status::Ok();
    }
    if (!IsIdentStart(c)) return Error(std::string("unexpected \"") + c + "\"");
    size_t end = pos_;
    while (end < s_.size() && IsIdent(s_[end])) ++end;
    std::string name(s_.substr(pos_, end - pos_));
    pos_ = end;
    SkipSpace();
    // The parenthesis and not the name decides that this is a call, so a field called LEFT can
    // still be used.
    if (pos_ < s_.size() && s_[pos_] == '(') {
      ++pos_;
      return ParseCall(Upper(name), out);
    }
    // alias.field or alias->field: the alias is not checked, as the
    // expression always belongs to the tag's own table.
    if (s_.substr(pos_, 2) == "->" || (pos_ + 1 < s_.size() && s_[pos_] == '.' &&
                                       IsIdentStart(s_[pos_ + 1]) && !IsDotKeyword(pos_))) {
      pos_ += s_[pos_] == '-' ? 2 : 1;
      SkipSpace();
      size_t fend = pos_;
      while (fend < s_.size() && IsIdent(s_[fend])) ++fend;
      if (fend == pos_) return Error("field name missing after alias " + name);
      name = std::string(s_.substr(pos_, fend - pos_));
      pos_ = fend;
    }
    // The name is resolved once here and the node keeps only the index, so evaluation needs no
    // lookup by name.
    const int index = fields_.FieldIndex(name);
    if (index < 0) return Error("unknown field " + name);
    const FieldDef& f = fields_.Fields()[index];
    NodePtr n = Make(Op::kField);
    n->field = index;
    n->type.nullable = f.nullable;
    // The kinds set here must agree with what Evaluator::Eval returns. Currency is declared as
    // Number, and Eval converts the value to match. Field types not listed are refused while
    // compiling, so they do not reach evaluation.
    switch (f.type) {
      case FieldType::kCharacter:
      case FieldType::kVarchar:
        n->type.kind = Value::Kind::Text;
        n->type.width = f.width;
        break;
      case FieldType::kNumeric:
      case FieldType::kFloat:
      case FieldType::kDouble:
      case FieldType::kCurrency:
        n->type.kind = Value::Kind::Number;
        break;
      case FieldType::kInteger:
        n->type.kind = Value::Kind::Integer;
        break;
      case FieldType::kDate:
        n->type.kind = Value::Kind::Date;
        break;
      case FieldType::kDateTime:
        n->type.kind = Value::Kind::DateTime;
        break;
      case FieldType::kLogical:
        n->type.kind = Value::Kind::Logical;
        break;
      default:
        return Error("field " + f.name + " of type " + std::string(1, static_cast<char>(f.type)) +
                     " cannot be used in an index expression");
    }
    *out = std::move(n);
    return Status::Ok();
  }

  // Separates an alias dot from an operator written right against a name: in "paid.AND.due" the
  // dot after paid opens .AND., while in "orders.due" it introduces a field.
  bool IsDotKeyword(size_t at) const {
    for (const char* w : {"AND", "OR", "NOT", "T", "F", "Y", "N"}) {
      const size_t n = std::strlen(w);
      if (at + n + 2 <= s_.size() && s_[at + n + 1] == '.' && Upper(s_.substr(at + 1, n)) == w)
        return true;
    }
    return false;
  }

  // Integer value of a constant argument (STR lengths, PADR widths, ...).
  static bool ConstInt(const NodePtr& n, int* out) {
    // Only a plain number literal counts; 2 + 3 is not folded. The cast drops a fraction, so 4.7
    // gives 4. On failure out is left untouched, which the SUBSTR case in TypeCall uses to keep
    // its default start.
    if (n->op != Op::kLiteral || n->literal.kind() != Value::Kind::Number) return false;
    *out = static_cast<int>(n->literal.to_double());
    return true;
  }

  Status ParseCall(const std::string& name, NodePtr* out) {
    const FuncInfo* info = FindFunction(name);
    if (!info) return Error("unknown function " + name + "()");
    NodePtr n = Make(Op::kCall);
    n->func = info->func;
    SkipSpace();
    // A parenthesis closing at once means an empty list, as in DELETED(). After a comma an
    // argument has to follow, because ParseOr fails on ")".
    if (!Char(')')) {
      for (;;) {
        NodePtr arg;
        Status st = ParseOr(&arg);
        if (!st.ok()) return st;
        n->args.push_back(std::move(arg));
        if (Char(',')) continue;
        if (Char(')')) break;
        return Error("\",\" or \")\" expected in " + std::string(info->name) + "()");
      }
    }
    const int argc = static_cast<int>(n->args.size());
    if (argc < info->min_args || argc > info->max_args) {
      return Error(
          std::string(info->name) + "() takes " + std::to_string(info->min_args) +
          (info->min_args == info->max_args ? "" : " to " + std::to_string(info->max_args)) +
          " arguments, not " + std::to_string(argc));
    }
    // Must follow the count check, since TypeCall indexes the required arguments without testing
    // that they exist.
    Status st = TypeCall(info->name, n.get());
    if (!st.ok()) return st;
    *out = std::move(n);
    return Status::Ok();
  }

  // Checks the argument kinds and sets the node's kind, width and nullability. Widths are worked
  // out without looking at a record, which is why lengths have to be constants: LEFT(name, n) with
  // a field n is refused.
  Status TypeCall(const char* name, Expression::Node* n) {
    auto kind = [&](int i) { return n->args[i]->type.kind; };
    auto text_arg = [&](int i) -> Status {
      if (kind(i) != Value::Kind::Text)
        return Error(std::string(name) + "() needs text as argument " + std::to_string(i + 1));
      return Status::Ok();
    };
    auto num_arg = [&](int i) -> Status {
      const Value::Kind k = kind(i);
      if (k != Value::Kind::Number && k != Value::Kind::Integer && k != Value::Kind::Currency) {
        return Error(std::string(name) + "() needs a number as argument " + std::to_string(i + 1));
      }
      return Status::Ok();
    };
    // Refuses negative constants as well as values that are not constant, so the cases below can
    // use the result as a width directly.
    auto const_arg = [&](int i, int* v) -> Status {
      if (!ConstInt(n->args[i], v) || *v < 0) {
        return Error(std::string(name) + "() needs a constant length as argument " +
                     std::to_string(i + 1));
      }
      return Status::Ok();
    };
    ExprType& t = n->type;
    // The general rule is that a nullable argument makes the result nullable; EMPTY and ISNULL
    // clear the flag again below.
    for (const auto& a : n->args) t.nullable = t.nullable || a->type.nullable;
    Status st;
    int v = 0;
    switch (n->func) {
      case Func::kUpper:
      case Func::kLower:
      case Func::kAlltrim:
      case Func::kLtrim:
      case Func::kRtrim:
        if (!(st = text_arg(0)).ok()) return st;
        t.kind = Value::Kind::Text;
        t.width = n->args[0]->type.width;
        return Status::Ok();
      case Func::kStr: {
        if (!(st = num_arg(0)).ok()) return st;
        // The same default of 10 stands in Evaluator::Call. The two must agree, or the text
        // produced would differ from the declared width.
        int len = 10;
        if (n->args.size() > 1 && !(st = const_arg(1, &len)).ok()) return st;
        if (n->args.size() > 2 && !(st = const_arg(2, &v)).ok()) return st;
        t.kind = Value::Kind::Text;
        t.width = len;
        return Status::Ok();
      }
      case Func::kDtos:
        if (kind(0) != Value::Kind::Date && kind(0) != Value::Kind::DateTime)
          return Error("DTOS() needs a date");
        t.kind = Value::Kind::Text;
        t.width = 8;
        return Status::Ok();
      case Func::kTtoc:
        if (kind(0) != Value::Kind::Date && kind(0) != Value::Kind::DateTime)
          return Error("TTOC() needs a date-time");
        if (!(st = const_arg(1, &v)).ok()) return st;
        if (v != 1 && v != 3) return Error("TTOC() supports the forms 1 and 3");
        t.kind = Value::Kind::Text;
        // 14 is the length of 20240305143007 and 19 that of 2024-03-05T14:30:07, the two layouts
        // written by Evaluator::Call.
        t.width = v == 1 ? 14 : 19;
        return Status::Ok();
      case Func::kPadr:
      case Func::kPadl:
        // The kind of the first argument is not restricted, as Call turns a number into text
        // before padding. The result is exactly v characters, whether the source is padded or cut.
        if (!(st = const_arg(1, &v)).ok()) return st;
        if (n->args.size() > 2 && !(st = text_arg(2)).ok()) return st;
        t.kind = Value::Kind::Text;
        t.width = v;
        return Status::Ok();
      case Func::kLeft:
      case Func::kRight:
        if (!(st = text_arg(0)).ok() || !(st = const_arg(1, &v)).ok()) return st;
        t.kind = Value::Kind::Text;
        // A short source is not extended: LEFT with length 8 on a text of width 5 has width 5.
        t.width = std::min(v, n->args[0]->type.width);
        return Status::Ok();
      case Func::kSubstr: {
        if (!(st = text_arg(0)).ok() || !(st = num_arg(1)).ok()) return st;
        // A start that varies by record stays at 1 here, which gives the widest possible result.
        // For a text of width 10, a constant start of 3 leaves 10 - 3 + 1 = 8, and a length of 4
        // cuts that to 4. A start beyond the end gives 0.
        int start = 1;
        ConstInt(n->args[1], &start);
        int width = std::max(0, n->args[0]->type.width - std::max(start, 1) + 1);
        if (n->args.size() > 2) {
          if (!(st = const_arg(2, &v)).ok()) return st;
          width = std::min(width, v);
        }
        t.kind = Value::Kind::Text;
        t.width = width;
        return Status::Ok();
      }
      case Func::kDeleted:
        t.kind = Value::Kind::Logical;
        return Status::Ok();
      case Func::kBintoc:
        if (!(st = num_arg(0)).ok()) return st;
        v = 4;
        if (n->args.size() > 1 && !(st = const_arg(1, &v)).ok()) return st;
        if (v != 1 && v != 2 && v != 4 && v != 8)
          return Error("BINTOC() size must be 1, 2, 4 or 8");
        t.kind = Value::Kind::Text;
        t.width = v;
        return Status::Ok();
      case Func::kChrtran:
      case Func::kStrtran:
        for (int i = 0; i < 3; ++i)
          if (!(st = text_arg(i)).ok()) return st;
        t.kind = Value::Kind::Text;
        t.width = n->args[0]->type.width;
        return Status::Ok();
      case Func::kEmpty:
      case Func::kIsnull:
        t.kind = Value::Kind::Logical;
        // Both functions answer true or false even for a null argument, so their own result is
        // never null.
        t.nullable = false;
        return Status::Ok();
      case Func::kVal:
        if (!(st = text_arg(0)).ok()) return st;
        t.kind = Value::Kind::Number;
        return Status::Ok();
      case Func::kIif:
        if (kind(0) != Value::Kind::Logical) return Error("IIF() needs a logical condition");
        // The kinds must be identical, so a number literal beside an integer field is refused. The
        // width is that of the wider result, since either may be chosen.
        if (kind(1) != kind(2)) return Error("IIF() needs two results of one kind");
        t.kind = kind(1);
        t.width = std::max(n->args[1]->type.width, n->args[2]->type.width);
        return Status::Ok();
    }
    return Error("unsupported function");
  }

  std::string_view s_;
  const RecordAccess& fields_;
  size_t pos_ = 0;
};

}  // namespace

// Builds into a local Expression, so out keeps its former content when parsing fails. The tree
// holds field indexes and copies of the literals, nothing that refers back to text or fields, so
// neither is needed after the call.
Status Expression::Compile(std::string_view text, const RecordAccess& fields, Expression* out) {
  Expression e;
  e.text_ = std::string(text);
  Parser parser(text, fields);
  Status st = parser.Parse(&e.root_);
  if (!st.ok()) return st;
  e.type_ = e.root_->type;
  *out = std::move(e);
  return Status::Ok();
}

// ---------------------------------------------------------------- evaluation

std::string FoxStr(double n, int len, int dec) {
  // The result has exactly len characters, right-aligned, or is all asterisks when the number
  // cannot fit: 42 in five characters is three blanks and 42, while 12345 in four is four
  // asterisks. Infinity and NaN also give asterisks.
  if (len <= 0) return std::string();
  if (!std::isfinite(n)) return std::string(static_cast<size_t>(len), '*');
  // The 1e15 bound keeps the cast to long long in range. Negative zero takes this path too and
  // comes out as a plain 0.
  if (dec <= 0 && n == std::floor(n) && std::fabs(n) < 1e15) {
    // Whole numbers, the common case of keys: no rounding, no printf.
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(n)).ptr;
    const size_t width = static_cast<size_t>(end - buf);
    if (width > static_cast<size_t>(len)) return std::string(static_cast<size_t>(len), '*');
    std::string out(static_cast<size_t>(len) - width, ' ');
    out.append(buf, width);
    return out;
  }
  // Gives up decimals one by one until the number fits. 123.456 in five characters with two
  // decimals is first 123.46, which is one too long, and then 123.5, which fits. Each pass rounds
  // n itself and not the previous result, so rounding errors do not build up.
  for (int d = std::max(0, dec); d >= 0; --d) {
    const double scale = std::pow(10.0, d);
    const double r = std::round(n * scale) / scale;
    char buf[512];
    // Rounding can leave a negative zero, which would print with a minus sign; -0.001 with two
    // decimals becomes 0.00.
    std::snprintf(buf, sizeof buf, "%.*f", d, r == 0.0 ? 0.0 : r);
    const size_t width = std::strlen(buf);
    if (static_cast<int>(width) <= len)
      return std::string(static_cast<size_t>(len) - width, ' ') + buf;
  }
  return std::string(static_cast<size_t>(len), '*');
}

namespace {

// Maps one byte without consulting the C locale, so keys do not change with the environment.
// Without latin only a to z are changed. With it, 0xE0 to 0xFE move down by 32, as 0xE9 to 0xC9,
// except for 0xF7, and the switch pairs the bytes that do not follow that distance.
unsigned char LatinUpper(unsigned char c, bool latin) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  if (!latin) return c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
  switch (c) {
    case 0x9A:
      return 0x8A;
    case 0x9C:
      return 0x8C;
    case 0x9E:
      return 0x8E;
    case 0xFF:
      return 0x9F;
    default:
      return c;
  }
}

// The mirror image of LatinUpper. A pair changed in one function has to change in the other.
unsigned char LatinLower(unsigned char c, bool latin) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (!latin) return c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  switch (c) {
    case 0x8A:
      return 0x9A;
    case 0x8C:
      return 0x9C;
    case 0x8E:
      return 0x9E;
    case 0x9F:
      return 0xFF;
    default:
      return c;
  }
}

// Always returns exactly width characters. A text that is too long loses its end when padding on
// the right and its beginning when padding on the left: 12345 cut to 3 gives 123 or 345.
std::string Pad(std::string s, int width, bool right, char fill) {
  const size_t w = static_cast<size_t>(std::max(0, width));
  if (s.size() >= w) {
    if (right)
      s.resize(w);
    else
      s.erase(0, s.size() - w);
    return s;
  }
  return right ? s + std::string(w - s.size(), fill) : std::string(w - s.size(), fill) + s;
}

// Supplies the value for a field that reads as null although it is not nullable, so that later
// steps meet a value and not a null the parser did not announce.
Value BlankOf(FieldType type, int width) {
  switch (type) {
    case FieldType::kCharacter:
    case FieldType::kVarchar:
      return Value::text(std::string(static_cast<size_t>(width), ' '));
    case FieldType::kNumeric:
    case FieldType::kFloat:
    case FieldType::kDouble:
      return Value::number(0.0);
    case FieldType::kCurrency:
      return Value::currency(Currency{});
    case FieldType::kInteger:
      return Value::integer(0);
    case FieldType::kDate:
      return Value::date(Date{});
    case FieldType::kDateTime:
      return Value::datetime(DateTime{});
    case FieldType::kLogical:
      return Value::logical(false);
    default:
      return Value();
  }
}

// Text is empty when it holds only blanks, tabs and line ends. Null does not count as empty, so
// EMPTY() answers false for it.
bool IsEmptyValue(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null:
      return false;
    case Value::Kind::Text:
      return v.as_text().find_first_not_of(" \t\r\n") == std::string::npos;
    case Value::Kind::Binary:
      return v.as_bytes().empty();
    case Value::Kind::Number:
    case Value::Kind::Integer:
    case Value::Kind::Currency:
      return v.to_double() == 0.0;
    case Value::Kind::Logical:
      return !v.as_logical();
    case Value::Kind::Date:
      return v.as_date().empty();
    case Value::Kind::DateTime:
      return v.as_datetime().empty();
  }
  return false;
}

// Puts dates and date-times on one scale of days so they can be compared and subtracted. The time
// becomes a fraction: noon is 43,200,000 of 86,400,000 milliseconds, or 0.5. An empty date becomes
// 0; other kinds give their plain number.
double DateNumber(const Value& v) {
  if (v.kind() == Value::Kind::Date) return v.as_date().empty() ? 0.0 : v.as_date().julian_day();
  if (v.kind() == Value::Kind::DateTime) {
    const DateTime t = v.as_datetime();
    return t.empty() ? 0.0 : t.date.julian_day() + t.millis / 86'400'000.0;
  }
  return v.to_double();
}

// The evaluated arguments of one node: at most three, kept on the stack.
// Constant arguments (STR lengths and the like) are read in place.
class ArgValues {
 public:
  size_t size() const { return n_; }
  const Value& operator[](size_t i) const { return *p_[i]; }
  // n may not exceed 3, and each position below it has to be set with refer or slot before it is
  // read, as the pointers start out null.
  void resize(size_t n) { n_ = n; }
  // Borrows the value without copying it, so it must outlive this object; literals do, because
  // they belong to the tree.
  void refer(size_t i, const Value* v) { p_[i] = v; }
  // Returns storage inside this object for Eval to fill. As p_ points into store_, a copy of an
  // ArgValues would still refer to the original's values.
  Value* slot(size_t i) {
    p_[i] = &store_[i];
    return &store_[i];
  }
  bool any_null() const {
    for (size_t i = 0; i < n_; ++i)
      if (p_[i]->is_null()) return true;
    return false;
  }

 private:
  Value store_[3];
  const Value* p_[3] = {};
  size_t n_ = 0;
};

// Computes one tree for one record. Methods return the first error unchanged and without finishing
// the remaining operands, so out is to be used only after Ok.
class Evaluator {
 public:
  Evaluator(const RecordAccess& r, uint32_t recno) : r_(r), recno_(recno) {}

  Status Eval(const Expression::Node& n, Value* out) {
    switch (n.op) {
      case Op::kLiteral:
        *out = n.literal;
        return Status::Ok();
      case Op::kField: {
        Status st = r_.Read(recno_, n.field, out);
        if (!st.ok()) return st;
        const FieldDef& f = r_.Fields()[n.field];
        // Has to come before the currency step, so that a blank currency is converted to a number
        // as well.
        if (out->is_null() && !f.nullable) *out = BlankOf(f.type, f.width);
        // Matches the Number kind that the parser declared for currency fields.
        if (out->kind() == Value::Kind::Currency) *out = Value::number(out->to_double());
        return Status::Ok();
      }
      case Op::kNot:
      case Op::kAnd:
      case Op::kOr:
        return Logic(n, out);
      case Op::kAdd:
      case Op::kSub:
        return Arith(n, out);
      case Op::kCompare:
        return Compare(n, out);
      case Op::kCall:
        return Call(n, out);
    }
    return Status::InvalidArgument("bad expression node");
  }

 private:
  // Evaluates every argument in order. Logic and IIF, which may leave an operand unevaluated,
  // therefore do not use it.
  Status Args(const Expression::Node& n, ArgValues* vals) {
    vals->resize(n.args.size());
    for (size_t i = 0; i < n.args.size(); ++i) {
      const Expression::Node& a = *n.args[i];
      if (a.op == Op::kLiteral) {
        vals->refer(i, &a.literal);
        continue;
      }
      Status st = Eval(a, vals->slot(i));
      if (!st.ok()) return st;
    }
    return Status::Ok();
  }

  // AND and OR skip the right side when the left one settles the result. A null operand counts as
  // false there: null AND x is false without evaluating x, and null OR x is true only if x is
  // true. NOT is different and passes a null on.
  Status Logic(const Expression::Node& n, Value* out) {
    Value a;
    Status st = Eval(*n.args[0], &a);
    if (!st.ok()) return st;
    const bool av = a.kind() == Value::Kind::Logical && a.as_logical();
    if (n.op == Op::kNot) {
      *out = a.is_null() ? Value() : Value::logical(!av);
      return Status::Ok();
    }
    if (n.op == Op::kAnd && !av) {
      *out = Value::logical(false);
      return Status::Ok();
    }
    if (n.op == Op::kOr && av) {
      *out = Value::logical(true);
      return Status::Ok();
    }
    Value b;
    if (!(st = Eval(*n.args[1], &b)).ok()) return st;
    *out = Value::logical(b.kind() == Value::Kind::Logical && b.as_logical());
    return Status::Ok();
  }

  Status Arith(const Expression::Node& n, Value* out) {
    ArgValues v;
    Status st = Args(n, &v);
    if (!st.ok()) return st;
    if (v[0].is_null() || v[1].is_null()) {
      *out = Value();
      return Status::Ok();
    }
    if (n.type.kind == Value::Kind::Text) {
      if (n.op == Op::kAdd) {
        *out = Value::text(v[0].as_text() + v[1].as_text());
      } else {
        // "-" moves the left side's trailing blanks to the end.
        std::string a = v[0].as_text();
        // For "AB  " - "CD", keep is 2 and blanks is 2, which gives "ABCD  ". A left side of
        // blanks alone has keep 0, so all of it moves behind the right side.
        const size_t keep =
            a.find_last_not_of(' ') == std::string::npos ? 0 : a.find_last_not_of(' ') + 1;
        const size_t blanks = a.size() - keep;
        a.resize(keep);
        *out = Value::text(a + v[1].as_text() + std::string(blanks, ' '));
      }
      return Status::Ok();
    }
    if (n.type.kind == Value::Kind::Date) {
      // An empty date stays empty whatever is added. The number of days is cut toward zero, so
      // adding 1.9 moves the date by one day.
      const Date d = v[0].as_date();
      const double delta = n.op == Op::kAdd ? v[1].to_double() : -v[1].to_double();
      *out = d.empty()
                 ? Value::date(Date{})
                 : Value::date(Date::from_julian_day(d.julian_day() + static_cast<int32_t>(delta)));
      return Status::Ok();
    }
    // With a Number result, a date on the left can only mean date minus date, given the pairs
    // ParseSum accepts. The difference is in days and negative when the left date is earlier.
    if (v[0].kind() == Value::Kind::Date) {
      *out = Value::number(DateNumber(v[0]) - DateNumber(v[1]));
      return Status::Ok();
    }
    const double a = v[0].to_double(), b = v[1].to_double();
    *out = Value::number(n.op == Op::kAdd ? a + b : a - b);
    return Status::Ok();
  }

  Status Compare(const Expression::Node& n, Value* out) {
    ArgValues v;
    Status st = Args(n, &v);
    if (!st.ok()) return st;
    if (v[0].is_null() || v[1].is_null()) {
      *out = Value();
      return Status::Ok();
    }
    int c = 0;
    const std::string& op = n.compare;
    if (v[0].is_text()) {
      std::string a = v[0].as_text(), b = v[1].as_text();
      // The strict form compares lengths too, so "AB" == "AB " is false, while the other operators
      // pad and treat the two as equal.
      if (op == "==") {
        c = a.compare(b);
      } else {
        // SET EXACT OFF: the right side decides how much is compared,
        // blank padding the shorter one.
        if (op == "=" && b.size() <= a.size()) a.resize(b.size());
        const size_t w = std::max(a.size(), b.size());
        a.resize(w, ' ');
        b.resize(w, ' ');
        c = a.compare(b);
      }
    } else if (v[0].kind() == Value::Kind::Logical) {
      // Orders false before true.
      c = static_cast<int>(v[0].as_logical()) - static_cast<int>(v[1].as_logical());
    } else {
      // Compares a date with a date-time by day and fraction, so a date equals a date-time only at
      // midnight of that day.
      const double a = DateNumber(v[0]), b = DateNumber(v[1]);
      c = a < b ? -1 : (a > b ? 1 : 0);
    }
    bool r = false;
    if (op == "=" || op == "==")
      r = c == 0;
    else if (op == "<>")
      r = c != 0;
    else if (op == "<")
      r = c < 0;
    else if (op == "<=")
      r = c <= 0;
    else if (op == ">")
      r = c > 0;
    else if (op == ">=")
      r = c >= 0;
    *out = Value::logical(r);
    return Status::Ok();
  }

  Status Call(const Expression::Node& n, Value* out) {
    if (n.func == Func::kDeleted) {
      bool d = false;
      Status st = r_.IsDeleted(recno_, &d);
      if (!st.ok()) return st;
      *out = Value::logical(d);
      return Status::Ok();
    }
    // Evaluates only the chosen result, so a read error in the other one does not surface. A null
    // condition counts as false and picks the second result.
    if (n.func == Func::kIif) {
      Value c;
      Status st = Eval(*n.args[0], &c);
      if (!st.ok()) return st;
      return Eval(*n.args[c.kind() == Value::Kind::Logical && c.as_logical() ? 1 : 2], out);
    }
    ArgValues v;
    Status st = Args(n, &v);
    if (!st.ok()) return st;
    // ISNULL and EMPTY must be handled ahead of the general null test below, which would otherwise
    // turn their answer into null.
    if (n.func == Func::kIsnull) {
      *out = Value::logical(v[0].is_null());
      return Status::Ok();
    }
    if (n.func == Func::kEmpty) {
      *out = Value::logical(IsEmptyValue(v[0]));
      return Status::Ok();
    }
    if (v.any_null()) {
      *out = Value();
      return Status::Ok();
    }
    const bool latin = r_.LatinLetters();
    auto int_arg = [&](size_t i) { return static_cast<int>(v[i].to_double()); };
    switch (n.func) {
      case Func::kUpper:
      case Func::kLower: {
        std::string s = v[0].as_text();
        // Works byte for byte, so the text keeps its length and the declared width holds.
        for (char& ch : s) {
          const auto u = static_cast<unsigned char>(ch);
          ch = static_cast<char>(n.func == Func::kUpper ? LatinUpper(u, latin)
                                                        : LatinLower(u, latin));
        }
        *out = Value::text(std::move(s));
        return Status::Ok();
      }
      case Func::kStr:
        *out = Value::text(FoxStr(v[0].to_double(), v.size() > 1 ? int_arg(1) : 10,
                                  v.size() > 2 ? int_arg(2) : 0));
        return Status::Ok();
      case Func::kDtos: {
        // An empty date gives eight blanks and not an empty text. That keeps the width at 8 and
        // sorts such dates before real ones, as a blank is lower than a digit.
        const Date d =
            v[0].kind() == Value::Kind::DateTime ? v[0].as_datetime().date : v[0].as_date();
        *out = Value::text(d.empty() ? std::string(8, ' ') : d.to_dtos());
        return Status::Ok();
      }
      case Func::kTtoc: {
        // A plain date is taken as midnight of that day.
        DateTime t =
            v[0].kind() == Value::Kind::DateTime ? v[0].as_datetime() : DateTime{v[0].as_date(), 0};
        const bool compact = int_arg(1) == 1;
        if (t.empty()) {
          *out = Value::text(std::string(compact ? 14 : 19, ' '));
          return Status::Ok();
        }
        // Milliseconds within the second are dropped. For 52207 seconds the parts are 52207 / 3600
        // = 14, 870 % 60 = 30 and 52207 % 60 = 7, that is 14:30:07.
        const int secs = t.millis / 1000;
        char buf[64];
        std::snprintf(
            buf, sizeof buf, compact ? "%04d%02d%02d%02d%02d%02d" : "%04d-%02d-%02dT%02d:%02d:%02d",
            t.date.year, t.date.month, t.date.day, secs / 3600, secs / 60 % 60, secs % 60);
        *out = Value::text(buf);
        return Status::Ok();
      }
      case Func::kAlltrim:
      case Func::kLtrim:
      case Func::kRtrim: {
        const std::string& s = v[0].as_text();
        // Only blanks are trimmed, not tabs. The bounds b and e cannot cross, so a text of blanks
        // alone becomes empty.
        size_t b = 0, e = s.size();
        if (n.func != Func::kRtrim)
          while (b < e && s[b] == ' ') ++b;
        if (n.func != Func::kLtrim)
          while (e > b && s[e - 1] == ' ') --e;
        *out = Value::text(s.substr(b, e - b));
        return Status::Ok();
      }
      case Func::kPadr:
      case Func::kPadl: {
        // FoxStr right-aligns its digits, so leading blanks are stripped before the padding is
        // applied; PADL(7, 3, "0") gives 007.
        std::string s = v[0].is_text() ? v[0].as_text() : FoxStr(v[0].to_double());
        if (!v[0].is_text())
          s = s.substr(s.find_first_not_of(' ') == std::string::npos ? 0
                                                                     : s.find_first_not_of(' '));
        // Only the first character of the fill text is used, and an empty fill text falls back to
        // a blank.
        const char fill = v.size() > 2 && !v[2].as_text().empty() ? v[2].as_text()[0] : ' ';
        *out = Value::text(Pad(std::move(s), int_arg(1), n.func == Func::kPadr, fill));
        return Status::Ok();
      }
      case Func::kLeft:
      case Func::kRight: {
        const std::string& s = v[0].as_text();
        // Capping k at the length of the text keeps s.size() - k from wrapping around for RIGHT.
        const size_t k = std::min(s.size(), static_cast<size_t>(std::max(0, int_arg(1))));
        *out = Value::text(n.func == Func::kLeft ? s.substr(0, k) : s.substr(s.size() - k));
        return Status::Ok();
      }
      case Func::kSubstr: {
        const std::string& s = v[0].as_text();
        // Positions count from 1. SUBSTR("ABCDEF", 3, 2) has 6 - 2 = 4 characters left, cut to 2,
        // and returns "CD". A start below 1 or behind the end gives an empty text.
        const int start = int_arg(1);
        if (start < 1 || static_cast<size_t>(start) > s.size()) {
          *out = Value::text("");
          return Status::Ok();
        }
        size_t len = s.size() - static_cast<size_t>(start - 1);
        if (v.size() > 2) len = std::min(len, static_cast<size_t>(std::max(0, int_arg(2))));
        *out = Value::text(s.substr(static_cast<size_t>(start - 1), len));
        return Status::Ok();
      }
      case Func::kBintoc: {
        const int size = v.size() > 1 ? int_arg(1) : 4;
        std::string b;
        if (size == 8) {
          b = EncodeDoubleKey(v[0].to_double());
        } else {
          const int64_t x = std::llround(v[0].to_double());
          // Adding half the range makes negative numbers sort below positive ones when the bytes
          // are compared as unsigned. For size 2 the bias is 32768: -1 becomes 32767, bytes 7F FF,
          // and 1 becomes 32769, bytes 80 01.
          const uint64_t bias = 1ull << (size * 8 - 1);
          const uint64_t u = static_cast<uint64_t>(x) + bias;
          // Writes the highest byte first, which byte-wise comparison needs in order to follow
          // numeric order.
          for (int i = size - 1; i >= 0; --i) b.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
        }
        *out = Value::text(std::move(b));
        return Status::Ok();
      }
      case Func::kChrtran: {
        const std::string& s = v[0].as_text();
        const std::string& from = v[1].as_text();
        const std::string& to = v[2].as_text();
        std::string r;
        r.reserve(s.size());
        for (char ch : s) {
          // A character in from is replaced by the one at the same position in to, or dropped if
          // to is shorter: CHRTRAN("abc", "ac", "x") gives "xb". When from repeats a character,
          // its first position counts.
          const size_t i = from.find(ch);
          if (i == std::string::npos)
            r.push_back(ch);
          else if (i < to.size())
            r.push_back(to[i]);
        }
        *out = Value::text(std::move(r));
        return Status::Ok();
      }
      case Func::kStrtran: {
        const std::string& s = v[0].as_text();
        const std::string& find = v[1].as_text();
        const std::string& repl = v[2].as_text();
        // An empty search text is found at every position without moving forward, so the loop
        // below would never end.
        if (find.empty()) {
          *out = v[0];
          return Status::Ok();
        }
        std::string r;
        size_t at = 0;
        // The search resumes behind each hit in the source, so inserted text is not searched
        // again: STRTRAN("aaa", "aa", "b") gives "ba".
        for (size_t hit; (hit = s.find(find, at)) != std::string::npos; at = hit + find.size()) {
          r.append(s, at, hit - at);
          r.append(repl);
        }
        r.append(s, at, std::string::npos);
        *out = Value::text(std::move(r));
        return Status::Ok();
      }
      // strtod reads the number at the start and ignores what follows: "12AB" gives 12, and text
      // without a leading number gives 0.
      case Func::kVal:
        *out = Value::number(std::strtod(v[0].as_text().c_str(), nullptr));
        return Status::Ok();
      default:
        break;
    }
    return Status::InvalidArgument("unsupported function");
  }

  const RecordAccess& r_;
  uint32_t recno_;
};

}  // namespace

Status Expression::Evaluate(const RecordAccess& record, uint32_t recno, Value* out) const {
  // root_ is null in an Expression that was never compiled or has been moved from.
  if (!root_) return Status::InvalidArgument("empty expression");
  Evaluator ev(record, recno);
  return ev.Eval(*root_, out);
}

}  // namespace orv::table
