/*
 * Checks which canvas events survive when several are posted before anyone takes them. Post leaves
 * the newest event waiting, and Take returns what is due and empties the box, so the order of
 * posts and takes decides every result here. A line press is kept beside the drag or release that
 * overtakes it and comes out first, until it is taken, replaced by other work or dropped.
 */
#include "views/EventMailbox.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
std::vector<int> Codes(const std::vector<CanvasEvent>& events) {
  std::vector<int> codes;
  for (const CanvasEvent& e : events) codes.push_back(e.code);
  return codes;
}
}  // namespace

TEST(EventMailbox, KeepsOnlyTheLastEventOfABurst) {
  EventMailbox box;
  EXPECT_FALSE(box.Pending());
  EXPECT_TRUE(box.Take().empty());
  box.Post(kStrokeBegin, 1, 2);
  box.Post(kStrokeMove, 3, 4);
  box.Post(kStrokeMove, 5, 6);
  ASSERT_TRUE(box.Pending());
  const std::vector<CanvasEvent> events = box.Take();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].code, kStrokeMove);
  EXPECT_EQ(events[0].x, 5);
  EXPECT_EQ(events[0].y, 6);
  EXPECT_FALSE(box.Pending());
}

// The press of a direction line sets its start; losing it would take the start of the
// previous line and give a wrong direction and size.
TEST(EventMailbox, AnOvertakenLinePressIsStillPerformedFirst) {
  EventMailbox box;
  box.Post(kLineStart, 30, 70);
  box.Post(kLineDrag, 40, 60);
  box.Post(kLineEnd, 50, 50);
  const std::vector<CanvasEvent> events = box.Take();
  EXPECT_EQ(Codes(events), (std::vector<int>{kLineStart, kLineEnd}));
  EXPECT_EQ(events[0].x, 30);
  EXPECT_EQ(events[0].y, 70);

  // Once the press is performed, later drags come alone.
  box.Post(kLineStart, 1, 1);
  EXPECT_EQ(Codes(box.Take()), (std::vector<int>{kLineStart}));
  box.Post(kLineDrag, 2, 2);
  box.Post(kLineDrag, 3, 3);
  EXPECT_EQ(Codes(box.Take()), (std::vector<int>{kLineDrag}));
}

TEST(EventMailbox, ALinePressOvertakenByOtherWorkIsGone) {
  EventMailbox box;
  box.Post(kLineStart, 30, 70);
  box.Post(kAutoPaint);
  EXPECT_EQ(Codes(box.Take()), (std::vector<int>{kAutoPaint}));
  // A drag would bring a remembered press out ahead of it, so its coming alone shows that the work
  // event made the box forget the press.
  box.Post(kLineDrag, 40, 60);
  EXPECT_EQ(Codes(box.Take()), (std::vector<int>{kLineDrag}));
}

TEST(EventMailbox, ANewPictureDropsMouseEventsButNotWork) {
  EventMailbox box;
  box.Post(kLineStart, 30, 70);
  box.Post(kLineDrag, 40, 60);
  box.DropMouseEvents();
  EXPECT_FALSE(box.Pending());
  // If the drop cleared just the waiting drag, the press at 30, 70 would come out before this
  // release.
  box.Post(kLineEnd, 50, 50);
  EXPECT_EQ(Codes(box.Take()), (std::vector<int>{kLineEnd}));

  for (int work : {kAutoPaint, kPaintly}) {
    box.Post(work);
    box.DropMouseEvents();
    EXPECT_EQ(Codes(box.Take()), (std::vector<int>{work}));
  }
}
