/*
 * Tests the queue on one thread, so the order in which Next gives things is fixed and can be
 * compared with literal strings. Batches are built from text, one character event for each UTF-16
 * unit. Drain empties a queue by quitting it and reading up to the quit event.
 */
#include "hosts/web/input_queue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

WebInputQueue::Item Char(char16_t c) {
  WebInputQueue::Item item;
  item.event.kind = HostEvent::kChar;
  item.event.ch = c;
  return item;
}

std::vector<WebInputQueue::Item> Chars(const std::u16string& text) {
  std::vector<WebInputQueue::Item> items;
  for (char16_t c : text) items.push_back(Char(c));
  return items;
}

// The characters Next gives until the quit.
std::u16string Drain(WebInputQueue* queue) {
  // Without the quit, Next would block for good once the queue was empty, as it is given no
  // deadline here.
  queue->Quit();
  std::u16string out;
  HostEvent e;
  while (queue->Next(&e) && e.kind != HostEvent::kQuit) out.push_back(e.ch);
  return out;
}

TEST(WebInputQueue, ADeadlineWithNothingQueuedEndsInATimeout) {
  WebInputQueue queue;
  HostEvent e;
  const uint64_t start = SystemMonotonicMs();
  ASSERT_TRUE(queue.Next(&e, start + 20));
  EXPECT_EQ(e.kind, HostEvent::kTimeout);
  EXPECT_GE(SystemMonotonicMs(), start + 20);
  // Input that is there comes first, whatever the deadline.
  queue.Add(1, 1, Chars(u"x"));
  // The deadline has already passed, yet Next looks at its deadline only when it finds nothing to
  // give.
  ASSERT_TRUE(queue.Next(&e, start));
  EXPECT_EQ(e.kind, HostEvent::kChar);
}

TEST(WebInputQueue, ClientsAreTakenInTurn) {
  WebInputQueue queue;
  queue.Add(1, 1, Chars(u"aaaa"));
  queue.Add(2, 1, Chars(u"b"));
  queue.Add(3, 1, Chars(u"cc"));
  // The rounds are a b c, then a c, then a, then a: a client that has run dry is skipped and the
  // others keep their order.
  EXPECT_EQ(Drain(&queue), u"abcaca" u"a");
}

TEST(WebInputQueue, TasksComeBeforeWaitingInput) {
  WebInputQueue queue;
  std::u16string seen;
  queue.Add(1, 1, Chars(u"xy"));
  queue.AddTask([&] { seen += u"T"; });
  HostEvent e;
  // One call does both: it runs the task, looks again and returns the first character.
  ASSERT_TRUE(queue.Next(&e));
  EXPECT_EQ(seen, u"T");
  EXPECT_EQ(e.ch, u'x');
  // A task within a batch runs in its turn, between its neighbours.
  WebInputQueue::Item task;
  task.task = [&] { seen += u"t"; };
  std::vector<WebInputQueue::Item> items = Chars(u"1");
  items.push_back(std::move(task));
  items.push_back(Char(u'2'));
  queue.Add(1, 2, std::move(items));
  // The task inside the batch runs within Next and yields no event, so the string has no gap where
  // it stood.
  EXPECT_EQ(Drain(&queue), u"y12");
  EXPECT_EQ(seen, u"Tt");
}

TEST(WebInputQueue, AFullClientWaitsUntilHalfItsRoomIsBack) {
  WebInputQueue queue(4);
  std::vector<WebInputQueue::ClientId> told;
  queue.SetRoomCallback([&](WebInputQueue::ClientId c) { told.push_back(c); });
  EXPECT_TRUE(queue.Add(7, 1, Chars(u"ab")));
  // The limit drops nothing: the whole batch is queued, and false only asks the client to stop.
  EXPECT_FALSE(queue.Add(7, 2, Chars(u"cdef")));  // 6 waiting, limit 4
  EXPECT_TRUE(queue.Add(8, 1, Chars(u"z")));      // another client is not held up
  EXPECT_EQ(queue.Pending(7), 6u);
  HostEvent e;
  std::u16string taken;
  while (told.empty()) {
    ASSERT_TRUE(queue.Next(&e));
    taken.push_back(e.ch);
  }
  // Client 7 goes from 6 items to 5, 4, 3 and 2, with client 8 served once after its first. The
  // callback comes before Next returns the d, so d is still among those taken.
  EXPECT_EQ(taken, u"azbcd");  // room is back once 2 (half of 4) are left
  EXPECT_EQ(told, std::vector<WebInputQueue::ClientId>{7});
  EXPECT_EQ(queue.Pending(7), 2u);
}

TEST(WebInputQueue, ABatchIsHandledOnceItsLastItemIsTaken) {
  WebInputQueue queue;
  queue.Add(5, 1, Chars(u"ab"));
  queue.Add(5, 2, {});  // a dropped message still counts in its turn
  queue.Add(5, 3, Chars(u"c"));
  HostEvent e;
  ASSERT_TRUE(queue.Next(&e));
  EXPECT_EQ(queue.Handled()[5], 0u);
  ASSERT_TRUE(queue.Next(&e));
  EXPECT_EQ(queue.Handled()[5], 1u);
  // This call passes the empty batch 2 on its way to c, so the number goes from 1 to 3 in one
  // step.
  ASSERT_TRUE(queue.Next(&e));
  EXPECT_EQ(e.ch, u'c');
  EXPECT_EQ(queue.Handled()[5], 3u);
}

TEST(WebInputQueue, QuitComesAfterWhatWasQueuedAndEndsTheInput) {
  WebInputQueue queue;
  queue.Add(1, 1, Chars(u"ab"));
  queue.Quit();
  queue.Add(1, 2, Chars(u"late"));
  HostEvent e;
  ASSERT_TRUE(queue.Next(&e));
  ASSERT_TRUE(queue.Next(&e));
  EXPECT_EQ(e.ch, u'b');
  ASSERT_TRUE(queue.Next(&e));
  EXPECT_EQ(e.kind, HostEvent::kQuit);
  EXPECT_FALSE(queue.Next(&e));
}

TEST(WebInputQueue, AClientThatWentIsForgottenOnceEmpty) {
  WebInputQueue queue;
  queue.Add(4, 1, Chars(u"ab"));
  queue.Remove(4);
  EXPECT_EQ(queue.Pending(4), 2u);  // what it sent is still handed out
  EXPECT_EQ(Drain(&queue), u"ab");
  // Taking b emptied the client that Remove had marked, and its batch number went with it.
  EXPECT_TRUE(queue.Handled().empty());
}

}  // namespace
