/*
 * Checks ObjectPool directly and then the static GlobalObjectPool. The direct tests follow objects
 * through New and Store by address and by a reset counter, so that a reused object can be told
 * from a new one; they cover the limit, the one-time warning and use from eight threads. The
 * global tests call Clear at their start and end, because registered pools outlive a single test.
 */
#include "core/services/ObjectPool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/Errors.h"
#include "core/services/GlobalObjectPool.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::core {
namespace {

using testing::ScopedLogCapture;

struct Record {
    int value = 0;
    int resets = 0;
};

// The pool can be neither copied nor moved, so it has to be returned as one unnamed expression,
// which is built straight in the caller's variable. A named local returned from here would not
// compile.
ObjectPool<std::unique_ptr<Record>> MakeRecordPool(std::size_t maximum) {
    return ObjectPool<std::unique_ptr<Record>>(
        maximum,
        [](std::unique_ptr<Record>& r) {
            r->value = 0;
            ++r->resets;
        },
        [] { return std::make_unique<Record>(); });
}

TEST(ObjectPoolTest, HandsOutSparesFirstInFirstOutAndResetsThemWhenStored) {
    auto pool = MakeRecordPool(4);
    auto a = pool.New();
    auto b = pool.New();
    // The addresses are taken before the moves below, which leave a and b null.
    Record* rawA = a.get();
    Record* rawB = b.get();
    a->value = 5;
    EXPECT_TRUE(pool.Store(std::move(a)));
    EXPECT_TRUE(pool.Store(std::move(b)));
    EXPECT_EQ(pool.Count(), 2u);

    auto first = pool.New();
    auto second = pool.New();
    EXPECT_EQ(first.get(), rawA);
    EXPECT_EQ(second.get(), rawB);
    EXPECT_EQ(first->value, 0);
    EXPECT_EQ(first->resets, 1);
    EXPECT_EQ(pool.CreatedCount(), 2u);  // nothing new was made
    // Both spares are out again, so this call has to create: the count goes from 2 to 3. The new
    // record is destroyed at the end of the statement, not stored.
    EXPECT_NE(pool.New().get(), nullptr);
    EXPECT_EQ(pool.CreatedCount(), 3u);
}

TEST(ObjectPoolTest, KeepsAtMostTheMaximumAndDropsTheRestUnreset) {
    auto pool = MakeRecordPool(2);
    std::vector<std::unique_ptr<Record>> taken;
    for (int i = 0; i < 3; ++i) {
        taken.push_back(pool.New());
    }
    // Good only while taken[2] owns the record. Store takes its argument by value, so the refused
    // record is destroyed with that parameter and this pointer must not be read afterwards.
    Record* third = taken[2].get();
    EXPECT_TRUE(pool.Store(std::move(taken[0])));
    EXPECT_TRUE(pool.Store(std::move(taken[1])));
    EXPECT_EQ(third->resets, 0);
    EXPECT_FALSE(pool.Store(std::move(taken[2])));
    EXPECT_EQ(pool.Count(), 2u);
}

TEST(ObjectPoolTest, LogsOnceWhenMoreObjectsAreMadeThanItKeeps) {
    ScopedLogCapture log;
    auto pool = MakeRecordPool(2);
    std::vector<std::unique_ptr<Record>> taken;
    taken.push_back(pool.New());
    taken.push_back(pool.New());
    EXPECT_TRUE(log->Lines().empty());  // reaching the maximum is fine
    // The third creation makes the count 3, which equals the maximum 2 + 1, and logs. The fourth
    // makes it 4, which no longer matches, so one line remains.
    taken.push_back(pool.New());
    taken.push_back(pool.New());
    const auto lines = log->Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0].text,
                ::testing::StartsWith("ObjectPool exceeded max size the first time! created 3  max = 2 "
                                      "T : std::unique_ptr<"));
    EXPECT_THAT(lines[0].text, ::testing::HasSubstr("Record"));
    // The line break and space stand before the call stack in the message, so this holds even when
    // the stack is empty.
    EXPECT_THAT(lines[0].text, ::testing::HasSubstr("\n "));
}

TEST(ObjectPoolTest, ManyThreadsShareOnePool) {
    ScopedLogCapture log;
    ObjectPool<std::vector<int>> pool(
        8, [](std::vector<int>& v) { v.clear(); }, [] { return std::vector<int>(); });
    // Atomic because eight threads may add to it. A vector that comes out with elements in it
    // would mean that a reset was skipped or that two threads held the same one.
    std::atomic<int> dirty{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                auto v = pool.New();
                if (!v.empty()) {
                    ++dirty;
                }
                v.push_back(i);
                pool.Store(std::move(v));
            }
        });
    }
    // The threads use pool and dirty by reference, so they must end before the checks read the
    // results and before those locals are destroyed.
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(dirty.load(), 0);
    EXPECT_LE(pool.Count(), 8u);
    // A thread holds at most one vector at a time, and New creates only when no spare is left. At
    // that moment at most seven others are in use, so 8 * 2000 rounds make no more than 8 vectors.
    EXPECT_LE(pool.CreatedCount(), 8u);  // never more in use at once than threads
}

TEST(GlobalObjectPoolTest, RegisteredPoolsReuseObjectsAndRegisterOnlyOnce) {
    GlobalObjectPool::Clear();
    EXPECT_FALSE(GlobalObjectPool::HasRegisteredPool<std::shared_ptr<Record>>());
    // The reset writes -1 rather than the default 0, so that the value read at the end shows that
    // the reset ran and that the record is not a fresh one.
    GlobalObjectPool::RegisterObjectPool<std::shared_ptr<Record>>(
        1, [](std::shared_ptr<Record>& r) { r->value = -1; }, [] { return std::make_shared<Record>(); });
    EXPECT_TRUE(GlobalObjectPool::HasRegisteredPool<std::shared_ptr<Record>>());
    // Caught by hand rather than with EXPECT_THROW, because the message is checked too. FAIL
    // leaves the test at once if nothing is thrown.
    try {
        GlobalObjectPool::RegisterObjectPool<std::shared_ptr<Record>>(1, nullptr, nullptr);
        FAIL() << "a second registration must fail";
    } catch (const base::InvalidOperationError& error) {
        EXPECT_THAT(error.what(), ::testing::StartsWith("Object pool for type std::shared_ptr<"));
        EXPECT_THAT(error.what(), ::testing::EndsWith("> already registered"));
    }

    auto record = GlobalObjectPool::New<std::shared_ptr<Record>>();
    Record* raw = record.get();
    EXPECT_TRUE(GlobalObjectPool::Store(std::move(record)));
    EXPECT_FALSE(GlobalObjectPool::Store(std::make_shared<Record>()));  // full
    auto again = GlobalObjectPool::New<std::shared_ptr<Record>>();
    EXPECT_EQ(again.get(), raw);
    EXPECT_EQ(again->value, -1);
    GlobalObjectPool::Clear();
}

TEST(GlobalObjectPoolTest, CollectionsGetAPoolOnFirstUseAndComeBackEmptyWithTheirCapacity) {
    GlobalObjectPool::Clear();
    auto list = GlobalObjectPool::New<std::vector<float>>();
    EXPECT_TRUE(GlobalObjectPool::HasRegisteredPool<std::vector<float>>());
    list.assign(1000, 1.0f);
    // The same address after the round trip shows that the vector was moved in and out, not
    // copied, and that its reset emptied it without giving up the buffer.
    const float* storage = list.data();
    EXPECT_TRUE(GlobalObjectPool::Store(std::move(list)));
    auto reused = GlobalObjectPool::New<std::vector<float>>();
    EXPECT_TRUE(reused.empty());
    EXPECT_EQ(reused.data(), storage);

    auto map = GlobalObjectPool::New<std::unordered_map<std::string, int>>();
    map["a"] = 1;
    EXPECT_TRUE(GlobalObjectPool::Store(std::move(map)));
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument in two.
    EXPECT_TRUE((GlobalObjectPool::New<std::unordered_map<std::string, int>>().empty()));

    // Anything else needs a registration.
    EXPECT_THROW(GlobalObjectPool::New<Record>(), base::InvalidOperationError);
    // Unlike New, Store reports a type without a pool by returning false, and the attempt does not
    // register one.
    EXPECT_FALSE(GlobalObjectPool::Store(Record{}));
    EXPECT_FALSE(GlobalObjectPool::HasRegisteredPool<Record>());
    GlobalObjectPool::Clear();
}

}  // namespace
}  // namespace qzr::core
