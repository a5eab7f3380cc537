/*
 * Checks the compiler and evaluator for xBase expressions, from text through static type to value.
 * The expression tests build the same one-record table, compile each text against its fields and
 * then either evaluate it on record 1 or stop at the compile result. Static types and errors need
 * no evaluation, since Compile alone must settle them. FoxStr and LookupKey are also called
 * directly, and the lookup expression has to give the same bytes as the C++ function.
 */
#include "platform/table/expr.h"

#include <gtest/gtest.h>

#include "index_mem_table.h"
#include "platform/table/index.h"

namespace orv::table {
namespace {

using testing::Field;
using testing::MemTable;

// Values follow the field order, and text is passed already padded to its field width, so the
// blanks seen by RTRIM, PADR and the minus operator are real data. MAYBE gets a null. The time is
// held in milliseconds: 13:05:09 is 47109 seconds, stored as 47109000.
MemTable Sample() {
  MemTable t({Field("IDSHOW", FieldType::kInteger, 4), Field("FRAME", FieldType::kInteger, 4),
              Field("NAME", FieldType::kCharacter, 10), Field("PRICE", FieldType::kNumeric, 8, 2),
              Field("BORN", FieldType::kDate, 8), Field("STAMP", FieldType::kDateTime, 8),
              Field("OK", FieldType::kLogical, 1), Field("CATEGORYNA", FieldType::kCharacter, 15),
              Field("NOTE", FieldType::kMemo, 4), Field("MAYBE", FieldType::kCharacter, 4, 0, true),
              Field("ORDER", FieldType::kInteger, 4)});
  t.Append({Value::integer(3), Value::integer(10), Value::text("Ab\xe9 cd    "),
            Value::number(12.5), Value::date(Date{1999, 12, 31}),
            Value::datetime(DateTime{Date{2004, 10, 12}, (13 * 3600 + 5 * 60 + 9) * 1000}),
            Value::logical(true), Value::text("Beverages      "), Value::text("memo"), Value(),
            Value::integer(7)});
  // Marking record 1 deleted makes DELETED() true, so its negated spellings must give false.
  t.SetDeleted(1, true);
  return t;
}

// Uses EXPECT because ASSERT cannot leave a function that returns a value. A failed compile still
// records a failure before the null comes back, so it cannot pass for an expected null.
Value Eval(const MemTable& t, const std::string& text) {
  Expression e;
  Status s = Expression::Compile(text, t, &e);
  EXPECT_TRUE(s.ok()) << text << ": " << s.ToString();
  Value v;
  if (!s.ok()) return v;
  s = e.Evaluate(t, 1, &v);
  EXPECT_TRUE(s.ok()) << text << ": " << s.ToString();
  return v;
}

TEST(ExprTest, TextResults) {
  const MemTable t = Sample();
  struct Case {
    const char* expr;
    const char* want;
  };
  // The minus operator moves the left side's trailing blanks behind the right side, so the
  // ten-byte name gives eleven bytes with '!' before four blanks. CHRTRAN deletes the blank
  // because its third argument has no counterpart for it. That expected literal is split so that
  // the C after \xe9 is not read as another hex digit.
  const Case cases[] = {
      {"STR(idshow,6)+STR(frame,6)", "     3    10"},
      {"STR(idshow)", "         3"},
      {"STR(price,6,1)", "  12.5"},
      {"UPPER(name)", "AB\xc9 CD    "},
      {"LOWER(categoryname)", "beverages      "},  // long name: first 10 characters
      {"ALLTRIM(name)", "Ab\xe9 cd"},
      {"RTRIM(name)+'|'", "Ab\xe9 cd|"},
      {"LTRIM('  x ')", "x "},
      {"name-'!'", "Ab\xe9 cd!    "},
      {"PADR(name,4)", "Ab\xe9 "},
      {"PADL('7',3,'0')", "007"},
      {"PADR(ALLTRIM(name),8)", "Ab\xe9 cd  "},
      {"LEFT(name,2)+RIGHT('xyz',2)", "Abyz"},
      {"SUBSTR(name,2,3)", "b\xe9 "},
      {"SUBSTR(name,4)", " cd    "},
      {"SUBS(name,1,1)", "A"},
      {"DTOS(born)", "19991231"},
      {"TTOC(stamp,1)", "20041012130509"},
      {"CHRTRAN(name,'bc ','BC')",
       "AB\xe9"
       "Cd"},
      {"STRTRAN('a::b::c','::','-')", "a-b-c"},
      {"t.name", "Ab\xe9 cd    "},
      {"t->name", "Ab\xe9 cd    "},
      {"IIF(ok,'y','n')", "y"},
      {"\"dq\"+[sq]", "dqsq"},
  };
  for (const Case& c : cases) {
    const Value v = Eval(t, c.expr);
    ASSERT_TRUE(v.is_text()) << c.expr;
    EXPECT_EQ(v.as_text(), c.want) << c.expr;
  }
}

TEST(ExprTest, LogicalNumericAndNullResults) {
  const MemTable t = Sample();
  struct Case {
    const char* expr;
    Value want;
  };
  // With IDSHOW 3, "idshow # 3" is false, so the OR row passes through name = 'Ab' alone: a single
  // = accepts a matching prefix, while == does not. A null is not EMPTY, and UPPER passes it
  // through.
  const Case cases[] = {
      {"DELETED()", Value::logical(true)},
      {".NOT.DELETED()", Value::logical(false)},
      {"!DELETED()", Value::logical(false)},
      {"NOT deleted()", Value::logical(false)},
      {"idshow = 3 .AND. frame > 5", Value::logical(true)},
      {"idshow # 3 OR name = 'Ab'", Value::logical(true)},
      {"name == 'Ab'", Value::logical(false)},
      {"EMPTY(maybe)", Value::logical(false)},
      {"ISNULL(maybe)", Value::logical(true)},
      {"idshow + frame", Value::number(13)},
      {"VAL('42.5')", Value::number(42.5)},
      {"UPPER(maybe)", Value()},
      {"idshow", Value::integer(3)},
      {"order", Value::integer(7)},  // the shows table's field, not a keyword
      {"order > 5 AND NOT ok", Value::logical(false)},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(t, c.expr), c.want) << c.expr;
  const Value b = Eval(t, "BINTOC(idshow)");
  ASSERT_TRUE(b.is_text());
  // The key is big-endian with the sign bit flipped, so 3 becomes 80 00 00 03 and negative numbers
  // sort below positive ones bytewise. The explicit length keeps the zero bytes in the expected
  // string.
  EXPECT_EQ(b.as_text(), std::string("\x80\x00\x00\x03", 4));
}

TEST(ExprTest, StaticTypes) {
  const MemTable t = Sample();
  struct Case {
    const char* expr;
    Value::Kind kind;
    int width;
    bool nullable;
  };
  // Text widths come from the fields and arguments, not from the data: DTOS gives 8 and NAME 10,
  // hence 18. The other kinds report width 0, and a nullable field makes the result nullable.
  const Case cases[] = {
      {"STR(idshow,6)+STR(frame,6)", Value::Kind::Text, 12, false},
      {"UPPER(categoryname)", Value::Kind::Text, 15, false},
      {"PADR(name,240)", Value::Kind::Text, 240, false},
      {"idshow", Value::Kind::Integer, 0, false},
      {"price", Value::Kind::Number, 0, false},
      {"born", Value::Kind::Date, 0, false},
      {"DELETED()", Value::Kind::Logical, 0, false},
      {"UPPER(maybe)", Value::Kind::Text, 4, true},
      {"DTOS(born)+name", Value::Kind::Text, 18, false},
  };
  for (const Case& c : cases) {
    Expression e;
    ASSERT_TRUE(Expression::Compile(c.expr, t, &e).ok()) << c.expr;
    EXPECT_EQ(e.type().kind, c.kind) << c.expr;
    EXPECT_EQ(e.type().width, c.width) << c.expr;
    EXPECT_EQ(e.type().nullable, c.nullable) << c.expr;
  }
}

TEST(ExprTest, BadExpressionsAreErrorsThatQuoteTheExpression) {
  const MemTable t = Sample();
  // Some of these fail on type or argument count rather than syntax. PADR refuses a field as its
  // width, though the constant 240 compiles above, and TTOC needs its second argument here.
  for (const char* bad :
       {"nosuchfield", "FOO(name)", "UPPER(name", "UPPER()", "STR(name)", "'open", "name + idshow",
        "note", "PADR(name, frame)", "name $ 'x'", "", ".NOT. name", "TTOC(stamp)"}) {
    Expression e;
    const Status s = Expression::Compile(bad, t, &e);
    EXPECT_EQ(s.code(), Code::kInvalidArgument) << bad;
    EXPECT_NE(s.text().find(std::string("\"") + bad + "\""), std::string::npos) << s.text();
  }
}

TEST(ExprTest, FoxStrRoundsAndOverflowsAsFoxPro) {
  // Halves round away from zero, and the default width is 10. In the width 5 case, 123.46 would
  // need six characters, so one decimal is dropped; 1234567 has no decimals to give up and fills
  // the width with stars.
  EXPECT_EQ(FoxStr(2.5), "         3");
  EXPECT_EQ(FoxStr(-2.5), "        -3");
  EXPECT_EQ(FoxStr(-5, 6), "    -5");
  EXPECT_EQ(FoxStr(123.456, 5, 2), "123.5");  // decimals give way first
  EXPECT_EQ(FoxStr(1234567, 5), "*****");
  EXPECT_EQ(FoxStr(999999, 6), "999999");
  EXPECT_EQ(FoxStr(0.0, 3, 1), "0.0");
}

TEST(ExprTest, LookupKeyExpressionMatchesLookupKey) {
  MemTable t({Field("CORIGINAL", FieldType::kCharacter, 120)});
  const std::string text = "\\<Open: a=b \\!now\\? x";
  t.Append({Value::text(text + std::string(120 - text.size(), ' '))});
  // The widths lie above, just below and far below the field's 120. The resize pads or cuts the
  // expected key in the same way, so width 5 leaves "Open " with its blank.
  for (int width : {240, 119, 5}) {
    const Value v = Eval(t, LookupKeyExpression("cOriginal", width));
    ASSERT_TRUE(v.is_text());
    std::string want = LookupKey(text + std::string(120 - text.size(), ' '));
    want.resize(static_cast<size_t>(width), ' ');
    EXPECT_EQ(v.as_text(), want);
  }
  EXPECT_EQ(LookupKey("\\<Open: a=b \\!now\\? x"), "Open ab now x");
  // The literal holds two backslashes, then < and x. The second backslash goes with the <, and the
  // first one stays.
  EXPECT_EQ(LookupKey("\\\\<x"), "\\x");  // only the two-character marks go
}

}  // namespace
}  // namespace orv::table
