#include "model/files/PriorityQueue.h"

#include <gtest/gtest.h>

#include <string>

#include "base/Errors.h"

namespace qzr::model {
namespace {

template <class Q>
std::string DrainValues(Q& queue) {
    std::string order;
    while (queue.Count() > 0) {
        float key = 0;
        char value = 0;
        queue.Dequeue(key, value);
        order += value;
    }
    return order;
}

TEST(PriorityQueue, SmallestKeyFirstAndEqualKeysInInsertionOrder) {
    PriorityQueue<float, char> queue;
    queue.Enqueue(2, 'a');
    queue.Enqueue(1, 'b');
    queue.Enqueue(2, 'c');
    queue.Enqueue(1, 'd');
    queue.Enqueue(1, 'd');
    EXPECT_EQ(queue.Count(), 5);
    EXPECT_EQ(DrainValues(queue), "bddac");
}

TEST(PriorityQueue, AReversedComparerTakesTheLargestFirstAndKeepsTies) {
    PriorityQueue<float, char, std::greater<float>> queue{std::greater<float>()};
    queue.Enqueue(1, 'a');
    queue.Enqueue(3, 'b');
    queue.Enqueue(3, 'c');
    queue.Enqueue(2, 'd');
    EXPECT_EQ(DrainValues(queue), "bcda");
}

TEST(PriorityQueue, PeekLeavesTheEntryAndAnEmptyQueueFails) {
    PriorityQueue<float, char> queue;
    float key = 0;
    char value = 0;
    try {
        queue.Peek(key, value);
        ADD_FAILURE() << "no error";
    } catch (const base::InvalidOperationError& error) {
        EXPECT_STREQ(error.what(), "Priority queue is empty");
    }
    EXPECT_THROW(queue.Dequeue(key, value), base::InvalidOperationError);
    EXPECT_THROW(queue.PeekKey(), base::InvalidOperationError);
    queue.Enqueue(5, 'x');
    queue.Enqueue(4, 'y');
    queue.Peek(key, value);
    queue.Peek(key, value);
    EXPECT_EQ(value, 'y');
    EXPECT_EQ(key, 4);
    EXPECT_EQ(queue.PeekKey(), 4);
    EXPECT_EQ(queue.Count(), 2);
    queue.Dequeue(key, value);
    EXPECT_EQ(queue.Count(), 1);
    queue.Peek(key, value);
    EXPECT_EQ(value, 'x');
}

}  // namespace
}  // namespace qzr::model
