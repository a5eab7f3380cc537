// Key and FOR expressions of index tags: a parser into a small tree and an
// evaluator over the fields of one record.
//
// Grammar (case-insensitive keywords, FoxPro spelling):
//   or      := and { (".OR." | "OR") and }
//   and     := not { (".AND." | "AND") not }
//   not     := (".NOT." | "NOT" | "!") not | compare
//   compare := sum [ ("=" | "==" | "<>" | "#" | "!=" | "<" | "<=" | ">" | ">=") sum ]
//   sum     := primary { ("+" | "-") primary }
//   primary := number | string | ".T." | ".F." | "(" or ")"
//            | name "(" [ or { "," or } ] ")" | [ alias ("." | "->") ] field
// Strings are quoted with ', " or [ ]. Text values are bytes in the table's
// code page, so lengths count bytes as FoxPro counts characters.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/table/status.h"
#include "platform/table/table.h"
#include "platform/table/value.h"

namespace orv::table {

// What an expression reads of a record. Text comes back in the table's
// code page (single bytes), not UTF-8.
class RecordAccess {
 public:
  virtual ~RecordAccess() = default;
  virtual const std::vector<FieldDef>& Fields() const = 0;
  // Field by name ignoring case; longer names match by their first 10
  // characters. -1 when there is none.
  virtual int FieldIndex(std::string_view name) const = 0;
  virtual Status Read(uint32_t recno, int field, Value* out) const = 0;
  virtual Status IsDeleted(uint32_t recno, bool* deleted) const = 0;
  // True for a code page whose upper half is Latin-1 letters (cp1252).
  virtual bool LatinLetters() const { return true; }
};

// Static type of an expression's result.
struct ExprType {
  Value::Kind kind = Value::Kind::Null;
  int width = 0;          // bytes of a text result; 0 for other kinds
  bool nullable = false;  // reads a field that may hold null
};

class Expression {
 public:
  struct Node;
  ~Expression();
  Expression(Expression&&) noexcept;
  Expression& operator=(Expression&&) noexcept;

  // Parses `text` and binds its field names against `fields`. Unknown
  // names, functions, wrong argument counts or kinds are errors
  // (kInvalidArgument) that quote the expression.
  static Status Compile(std::string_view text, const RecordAccess& fields, Expression* out);

  // Evaluates on record `recno`.
  Status Evaluate(const RecordAccess& record, uint32_t recno, Value* out) const;

  const ExprType& type() const { return type_; }
  const std::string& text() const { return text_; }
  bool empty() const { return root_ == nullptr; }

  Expression();

 private:
  std::string text_;
  std::unique_ptr<Node> root_;
  ExprType type_;
};

// FoxPro's STR(n, len, dec): right-aligned in `len` characters, rounded to
// `dec` decimals, asterisks when the whole part does not fit.
std::string FoxStr(double n, int len = 10, int dec = 0);

}  // namespace orv::table
