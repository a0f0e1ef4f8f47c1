/*
 * Fills LimitQueue past its limit one by one and in a batch, then empties it, checking what is
 * left and in which order.
 */
#include "services/publisher_sdk/threads/limit_queue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace publisher_sdk {
namespace {

using ::testing::ElementsAre;

TEST(LimitQueue, KeepsOneMoreThanItsLimitDroppingTheOldest) {
  LimitQueue<int> queue(100);
  // Of 0 to 104 the last 101 stay, so 4 is the oldest and 104 the newest.
  for (int i = 0; i < 105; ++i) queue.Enqueue(i);
  EXPECT_EQ(queue.Count(), 101);
  EXPECT_EQ(queue.Dequeue(), 4);
  EXPECT_EQ(queue.ToListInstance().back(), 104);

  LimitQueue<int> small(2);
  small.Enqueue(1);
  small.Enqueue(2);
  small.Enqueue(3);
  small.Enqueue(4);
  EXPECT_THAT(small.ToListInstance(), ElementsAre(2, 3, 4));
  // A batch drops the oldest once, then goes in whole.
  small.EnqueueAll({5, 6, 7});
  EXPECT_THAT(small.ToListInstance(), ElementsAre(3, 4, 5, 6, 7));
  small.Clear();
  EXPECT_TRUE(small.IsEmpty());
  EXPECT_EQ(small.Dequeue(), std::nullopt);
}

}  // namespace
}  // namespace publisher_sdk
