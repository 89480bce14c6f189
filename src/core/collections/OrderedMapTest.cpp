#include "core/collections/OrderedMap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Errors.h"

namespace qzr::core {
namespace {

using Map = OrderedMap<std::string, int>;

std::vector<std::pair<std::string, int>> Entries(const Map& map) {
    return {map.begin(), map.end()};
}

TEST(OrderedMapTest, EnumeratesInFirstInsertionOrder) {
    Map map;
    map["zeta"] = 1;
    map.insert({"alpha", 2});
    map.try_emplace("mid", 3);
    EXPECT_FALSE(map.insert({"zeta", 99}).second);  // insert does not overwrite
    map["alpha"] = 20;                              // assigning keeps the place
    EXPECT_FALSE(map.insert_or_assign("mid", 30).second);
    EXPECT_EQ(Entries(map),
              (std::vector<std::pair<std::string, int>>{{"zeta", 1}, {"alpha", 20}, {"mid", 30}}));
    EXPECT_EQ(map.size(), 3u);
    EXPECT_EQ(map.at("mid"), 30);
    EXPECT_THROW(map.at("none"), base::KeyNotFoundError);
    EXPECT_EQ(map.find("none"), map.end());
    EXPECT_TRUE(map.contains("alpha"));
    EXPECT_EQ(map.count("alpha") + map.count("none"), 1u);
}

TEST(OrderedMapTest, ErasingKeepsTheOrderAndReinsertingGoesLast) {
    Map map{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}};
    auto dIt = map.find("d");
    EXPECT_EQ(map.erase("b"), 1u);
    EXPECT_EQ(map.erase("b"), 0u);
    EXPECT_EQ(dIt->second, 4);  // other iterators survive an erase
    map["b"] = 5;
    EXPECT_EQ(Entries(map),
              (std::vector<std::pair<std::string, int>>{{"a", 1}, {"c", 3}, {"d", 4}, {"b", 5}}));

    // Erasing while walking, the usual way.
    for (auto it = map.begin(); it != map.end();) {
        it = it->second % 2 == 1 ? map.erase(it) : std::next(it);
    }
    EXPECT_EQ(Entries(map), (std::vector<std::pair<std::string, int>>{{"d", 4}}));
    EXPECT_FALSE(map.contains("a"));
    map.clear();
    EXPECT_TRUE(map.empty());
    map["a"] = 1;
    EXPECT_EQ(Entries(map), (std::vector<std::pair<std::string, int>>{{"a", 1}}));
}

TEST(OrderedMapTest, CopiesAreIndependentAndMovesKeepTheIndex) {
    Map original{{"x", 1}, {"y", 2}};
    Map copy = original;
    copy["x"] = 10;
    copy.erase("y");
    copy["z"] = 3;
    EXPECT_EQ(Entries(original), (std::vector<std::pair<std::string, int>>{{"x", 1}, {"y", 2}}));
    EXPECT_EQ(Entries(copy), (std::vector<std::pair<std::string, int>>{{"x", 10}, {"z", 3}}));
    EXPECT_EQ(copy.find("z")->second, 3);  // the copy's index points into the copy

    Map moved = std::move(copy);
    moved.erase("x");
    EXPECT_EQ(moved.at("z"), 3);
    EXPECT_EQ(Entries(moved), (std::vector<std::pair<std::string, int>>{{"z", 3}}));

    copy = original;  // a moved-from map can be assigned again
    EXPECT_EQ(Entries(copy), Entries(original));
    // Assigning a map to itself keeps its entries; it comes through a reference, as it does in real code.
    const Map& same = copy;
    copy = same;
    EXPECT_EQ(copy.size(), 2u);
}

TEST(OrderedMapTest, HoldsMoveOnlyValues) {
    OrderedMap<int, std::unique_ptr<int>> map;
    map.try_emplace(2, std::make_unique<int>(20));
    map[1] = std::make_unique<int>(10);
    std::vector<int> values;
    for (const auto& [key, value] : map) {
        values.push_back(*value);
    }
    EXPECT_EQ(values, (std::vector<int>{20, 10}));
}

}  // namespace
}  // namespace qzr::core
