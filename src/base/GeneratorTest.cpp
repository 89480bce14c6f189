/*
 * Runs small coroutines through Generator and checks what a caller can observe: how far a body has
 * run, where its error surfaces, when its locals go and who owns a yielded element. The bodies log
 * into the test's vector or hold a shared_ptr, so progress and release show from outside.
 * Parameters taken by reference stay references in the coroutine frame, so their targets must
 * outlive the sequence.
 */
#include "base/Generator.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qzr::base {
namespace {

Generator<int> CountTo(int n, std::vector<std::string>& trace) {
    for (int i = 1; i <= n; ++i) {
        trace.push_back("yield " + std::to_string(i));
        co_yield i;
    }
    trace.push_back("end");
}

TEST(GeneratorTest, BodyRunsOnlyAsFarAsTheCallerAsks) {
    std::vector<std::string> trace;
    Generator<int> gen = CountTo(3, trace);
    EXPECT_TRUE(trace.empty());

    auto it = gen.begin();
    EXPECT_EQ(*it, 1);
    EXPECT_EQ(trace, (std::vector<std::string>{"yield 1"}));
    ++it;
    EXPECT_EQ(*it, 2);
    EXPECT_EQ(trace.size(), 2u);
}

TEST(GeneratorTest, RangeForSeesEveryValueInOrder) {
    std::vector<std::string> trace;
    std::vector<int> seen;
    for (int v : CountTo(4, trace)) {
        seen.push_back(v);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(trace.back(), "end");

    // With n = 0 the first resume runs straight to the end, so begin() already equals end().
    std::vector<int> none;
    for (int v : CountTo(0, trace)) {
        none.push_back(v);
    }
    EXPECT_TRUE(none.empty());
}

Generator<std::string> Words() {
    co_yield "a";
    std::string b = "b";
    // A named value selects the copying yield_value; the literal above becomes a temporary and is
    // not copied.
    co_yield b;
    throw std::runtime_error("broken sequence");
}

TEST(GeneratorTest, ErrorInTheBodyReachesTheCallerAtTheIncrement) {
    Generator<std::string> gen = Words();
    auto it = gen.begin();
    EXPECT_EQ(*it, "a");
    ++it;
    EXPECT_EQ(*it, "b");
    EXPECT_THROW(++it, std::runtime_error);
    // The escaped error leaves the body at its final suspension, so the iterator counts as
    // finished.
    EXPECT_TRUE(it == gen.end());
}

Generator<int> Holding(std::shared_ptr<int> resource) {
    co_yield *resource;
    co_yield *resource + 1;
}

TEST(GeneratorTest, DroppingAnUnfinishedSequenceReleasesItsLocals) {
    auto resource = std::make_shared<int>(7);
    {
        Generator<int> gen = Holding(resource);
        EXPECT_EQ(*gen.begin(), 7);
        // The second owner is the parameter copy in the suspended frame; destroying gen frees it
        // without resuming the body.
        EXPECT_EQ(resource.use_count(), 2);
    }
    EXPECT_EQ(resource.use_count(), 1);
}

Generator<std::unique_ptr<int>> Owned(const std::unique_ptr<int>& kept) {
    co_yield std::make_unique<int>(1);
    auto second = std::make_unique<int>(2);
    // The move is required: a plain lvalue would ask for a copy, which unique_ptr does not have.
    co_yield std::move(second);
    auto third = std::make_unique<int>(*kept);
    co_yield std::move(third);
}

Generator<const std::string&> Borrowed(const std::vector<std::string>& words) {
    for (const std::string& w : words) {
        co_yield w;
    }
}

TEST(GeneratorTest, ValuesMayBeMovedOutAndReferencesReferToTheSource) {
    auto kept = std::make_unique<int>(3);
    std::vector<int> seen;
    for (auto& p : Owned(kept)) {
        std::unique_ptr<int> taken = std::move(p);
        seen.push_back(*taken);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));

    const std::vector<std::string> words{"x", "y"};
    std::vector<const std::string*> addresses;
    for (const std::string& w : Borrowed(words)) {
        addresses.push_back(&w);
    }
    EXPECT_EQ(addresses, (std::vector<const std::string*>{&words[0], &words[1]}));
}

TEST(GeneratorTest, YieldedLvalueIsCopiedSoTheCallerCannotChangeTheBodysObject) {
    std::vector<std::string> trace;
    // The trace is a parameter, not a capture: the closure dies with this statement, while the
    // frame lives on in gen.
    Generator<std::string> gen = [](std::vector<std::string>& t) -> Generator<std::string> {
        std::string local = "kept";
        co_yield local;
        t.push_back(local);
    }(trace);
    auto it = gen.begin();
    std::string moved = std::move(*it);
    ++it;
    EXPECT_EQ(moved, "kept");
    EXPECT_EQ(trace, (std::vector<std::string>{"kept"}));
}

}  // namespace
}  // namespace qzr::base
