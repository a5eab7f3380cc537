// A success carries nothing; a failure carries its code and text through
// copies and moves, each copy its own.
#include <gtest/gtest.h>

#include <utility>

#include "base/status.h"

namespace orv {
namespace {

TEST(Status, SuccessHasNoCodeOrText) {
  for (const Status& s : {Status(), Status::Ok(), Status(StatusCode::kOk, "ignored")}) {
    EXPECT_TRUE(s.ok());
    EXPECT_EQ(s.code(), StatusCode::kOk);
    EXPECT_EQ(s.text(), "");
    EXPECT_EQ(s.ToString(), "ok");
  }
}

TEST(Status, FailureSurvivesCopiesAndMoves) {
  Status original = Status::Corrupt("frames.fpt: memo block 9 says 70 bytes");
  Status copy = original;
  Status assigned = Status::Ok();
  assigned = original;
  Status moved = std::move(original);
  original = Status::NotFound("exp_shw.dbf");  // reusable after the move
  for (const Status* s : {&copy, &assigned, &moved}) {
    EXPECT_FALSE(s->ok());
    EXPECT_EQ(s->code(), StatusCode::kCorrupt);
    EXPECT_EQ(s->ToString(), "corrupt: frames.fpt: memo block 9 says 70 bytes");
  }
  EXPECT_EQ(original.ToString(), "not found: exp_shw.dbf");
  copy = copy;  // self-assignment keeps the value
  EXPECT_EQ(copy.text(), "frames.fpt: memo block 9 says 70 bytes");
  assigned = Status::Ok();
  EXPECT_TRUE(assigned.ok());
  EXPECT_FALSE(copy.ok());
}

TEST(Status, FailureWithoutTextNamesItsCode) {
  EXPECT_EQ(Status(StatusCode::kLocked, "").ToString(), "locked");
  EXPECT_EQ(Status::Empty("").code(), StatusCode::kEmpty);
}

}  // namespace
}  // namespace orv
