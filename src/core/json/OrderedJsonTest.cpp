#include "core/json/OrderedJson.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qzr::core {
namespace {

TEST(OrderedJsonTest, MembersKeepTheOrderThePlainOrderedFormGives) {
    // What files and peers have always been given: the first place of a member, the last value of a
    // member written twice, a member written again after its removal at the end.
    const std::string text =
        R"({"zeta":1,"alpha":{"b":1,"a":2},"zeta":3,"m0":0,"m1":1,"m2":2,"m3":3,"m4":4,"m5":5,"m6":6,)"
        R"("m7":7,"m8":8,"m9":9,"alpha":[1,{"y":1,"x":2}]})";
    auto ours = OrderedJson::parse(text);
    auto plain = nlohmann::ordered_json::parse(text);
    const auto edit = [](auto& json) {
        json.erase("m3");
        json["m3"] = "again";
        json["new"] = nullptr;
        json.erase("zeta");
        json["m5"] = 50;
        json.update({{"m0", 100}, {"z", 1}});
        json.emplace("m1", 99);  // present: left as it is
        for (int i = 0; i < 12; ++i) {
            json.erase("m" + std::to_string(i % 4 + 6));
        }
    };
    edit(ours);
    edit(plain);
    EXPECT_EQ(ours.dump(), plain.dump());
    EXPECT_EQ(ours, OrderedJson::parse(ours.dump()));
    EXPECT_EQ(ours["m5"], 50);
    EXPECT_TRUE(ours.contains("m3"));
    EXPECT_FALSE(ours.contains("m7"));
    EXPECT_EQ(ours.value("missing", 7), 7);
    EXPECT_THROW((void)ours.at("missing"), nlohmann::json::out_of_range);

    OrderedJson copy = ours;
    copy["m4"] = "changed";
    EXPECT_EQ(ours["m4"], 4);
    EXPECT_EQ(copy["m4"], "changed");
    copy.clear();
    EXPECT_TRUE(copy.empty());
    copy["only"] = 1;
    EXPECT_EQ(copy.dump(), R"({"only":1})");
}

TEST(OrderedJsonTest, AnObjectOfManyMembersIsReadInTimeLinearInItsSize) {
    // 400 000 members: each one once looked through all before it (80 000 took 17.5 s, growing with
    // the square of the count), which would take many minutes; through the index it is at once.
    std::string text = "{";
    for (int i = 0; i < 400000; ++i) {
        text += (i == 0 ? "\"" : ",\"") + std::to_string(static_cast<std::int64_t>(i) * 7919 % 400000) +
                "\":" + std::to_string(i);
    }
    text += "}";
    const OrderedJson json = OrderedJson::parse(text);
    ASSERT_EQ(json.size(), 400000U);
    EXPECT_EQ(json.dump(), text);
    EXPECT_EQ(json.at("7919"), 1);
}

// A key that counts how often the map reads it, to show the work done.
struct CountingKey {
    std::string Text;
    static inline std::size_t Reads = 0;
    operator std::string_view() const {
        ++Reads;
        return Text;
    }
};

TEST(OrderedJsonTest, FindingAMemberReadsAFewKeysHoweverManyThereAre) {
    JsonObjectMap<CountingKey, int> map;
    constexpr int count = 50000;
    CountingKey::Reads = 0;
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(map.emplace(CountingKey{"key " + std::to_string(i)}, i).second);
    }
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(map.at(CountingKey{"key " + std::to_string(i)}), i);
    }
    EXPECT_FALSE(map.emplace(CountingKey{"key 5"}, -1).second);
    EXPECT_EQ(map.count(CountingKey{"absent"}), 0U);
    // Searching from the front would read count² / 2 keys (1.25 billion).
    EXPECT_LT(CountingKey::Reads, static_cast<std::size_t>(count) * 12);
    EXPECT_EQ(map.begin()->first.Text, "key 0");
    EXPECT_EQ(std::prev(map.end())->first.Text, "key 49999");
}

}  // namespace
}  // namespace qzr::core
