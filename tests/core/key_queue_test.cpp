#include <gtest/gtest.h>

#include "core/key_queue.h"
#include "support/krvn_test.h"

namespace krvn {
namespace {

class KeyQueueTest : public test::KrvnTest {};

TEST_F(KeyQueueTest, TheRingHoldsAtMost1023Keys) {
  for (int i = 0; i < 1023; ++i) ASSERT_TRUE(keyqueue_put(i)) << i;
  EXPECT_FALSE(keyqueue_put(1023));
  EXPECT_FALSE(keyqueue_push(1));
  for (int i = 0; i < 1023; ++i) ASSERT_EQ(keyqueue_get(), i);
  EXPECT_FALSE(keyqueue_haskeys());
  EXPECT_EQ(keyqueue_get(), -1);  // the empty slot
  // Around the end of the ring.
  EXPECT_TRUE(keyqueue_put(7));
  EXPECT_EQ(keyqueue_get(), 7);
}

TEST_F(KeyQueueTest, PushedKeysComeFirst) {
  keyqueue_put(1);
  keyqueue_put(2);
  keyqueue_push(9);
  EXPECT_EQ(keyqueue_peek(0), 9);
  EXPECT_EQ(keyqueue_peek(2), 2);
  EXPECT_EQ(keyqueue_get(), 9);
  EXPECT_EQ(keyqueue_get(), 1);
}

TEST_F(KeyQueueTest, ALoneEndMarkerCountsAsEmptyButAsKeys) {
  EXPECT_TRUE(keyqueue_empty());
  keyqueue_put(kKeyTypedAheadEnd);
  EXPECT_TRUE(keyqueue_empty());
  EXPECT_TRUE(keyqueue_haskeys());
  keyqueue_put(65);
  EXPECT_FALSE(keyqueue_empty());
}

TEST_F(KeyQueueTest, MacroCommentsBlockTheQueueWhileTheyShow) {
  EXPECT_TRUE(keyqueue_putcomment("\xAA  Pick the wall  "));
  keyqueue_put(65);
  EXPECT_TRUE(keyqueue_iscomment());
  uint8_t state = 0;
  keyqueue_showcomment(state);
  EXPECT_EQ(state, 1);
  EXPECT_FALSE(keyqueue_haskeys());
  EXPECT_FALSE(keyqueue_putcomment("\xAA" "another"));
  EXPECT_FALSE(keyqueue_put(66));
  ASSERT_EQ(MacroKeyBuffer.Comments.size(), 2u);
  EXPECT_EQ(Copy(MacroKeyBuffer.Comments[1]), "Pick the wall");
  keyqueue_endcomment(state);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(keyqueue_get(), 65);
  // A text without the mark queues nothing and reports the queue.
  EXPECT_FALSE(keyqueue_putcomment("plain"));
}

TEST_F(KeyQueueTest, ReadStrTakesTypedAheadText) {
  for (char c : std::string("12.5")) keyqueue_put(c);
  keyqueue_put(13);
  keyqueue_put(70);
  std::string text;
  EXPECT_TRUE(keyqueue_readstr(text));
  EXPECT_EQ(text, "12.5");
  EXPECT_FALSE(keyqueue_readstr(text));  // runs out before Enter or the exit key
  EXPECT_EQ(text, "F");
}

TEST_F(KeyQueueTest, ClearLeavesTheDefaultCommentAlone) {
  keyqueue_put(1);
  keyqueue_addcomment("x");
  keyqueue_clear();
  EXPECT_FALSE(keyqueue_haskeys());
  EXPECT_EQ(MacroKeyBuffer.Comments.size(), 1u);
  EXPECT_EQ(keyqueue_addcomment(""), 0);
}

TEST_F(KeyQueueTest, KeyClasses) {
  for (int32_t k : {27, 31, 327, 384, 390, 392, 514, 530, 556, 565, 577, 6500, 6503, 6600, 6601})
    EXPECT_TRUE(IsDisplayKey(k)) << k;
  for (int32_t k : {26, 391, 393, 517, 566, 6504}) EXPECT_FALSE(IsDisplayKey(k)) << k;
  for (int32_t k : {518, 533, 541, 542, 545, 555, 575, 576}) EXPECT_TRUE(keyForceExit(k)) << k;
  for (int32_t k : {544, 556, 574}) EXPECT_FALSE(keyForceExit(k)) << k;
}

TEST_F(KeyQueueTest, WithoutAnApplicationThePollGoesOn) {
  EXPECT_EQ(brkchk(), 0);
  EXPECT_FALSE(keypending());
}

}  // namespace
}  // namespace krvn
