#include "core/Generator.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qzr::core {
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

    std::vector<int> none;
    for (int v : CountTo(0, trace)) {
        none.push_back(v);
    }
    EXPECT_TRUE(none.empty());
}

Generator<std::string> Words() {
    co_yield "a";
    std::string b = "b";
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
        EXPECT_EQ(resource.use_count(), 2);
    }
    EXPECT_EQ(resource.use_count(), 1);
}

}  // namespace
}  // namespace qzr::core
