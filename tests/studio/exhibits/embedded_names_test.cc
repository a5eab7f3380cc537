/*
 * Checks the names generated for embedded media: two letters, a number and an optional extension.
 */
#include "studio/exhibits/embedded_names.h"

#include <gtest/gtest.h>

namespace orv::show {
namespace {

TEST(EmbeddedMediaName, GeneratedNames) {
  EXPECT_EQ(EmbeddedMediaName(EmbeddedKind::kAudio, "P", 42, "wav"), "WP000042.wav");
  EXPECT_EQ(EmbeddedMediaName(EmbeddedKind::kVideo, "D", 7, ""), "VD000007");
  // Six digits are a minimum width: 1234567 keeps all seven.
  EXPECT_EQ(EmbeddedMediaName(EmbeddedKind::kText, "S", 1234567, "rtf"), "TS1234567.rtf");
  EXPECT_EQ(EmbeddedMediaName(EmbeddedKind::kImage, "P", 3, "jpg"), "EP000003.jpg");
  EXPECT_EQ(ThumbnailName(12), "Th000012.jpg");
}

}  // namespace
}  // namespace orv::show
