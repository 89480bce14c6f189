/*
 * Checks the GUID view over a lookup group with a store of four objects and a file that holds two
 * of them in reverse store order. This separates three cases: an object in the file, an object
 * only in the store, and an object in neither. The second test tries each changing call and then
 * confirms that the entries are as before.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/Errors.h"
#include "model/files/AttributeLookupGroupDictionary.h"

namespace qzr::model {
namespace {

namespace SM = SerializationModel;

// Only the last byte varies, so different numbers give different GUIDs. In the fixture's store
// Object(n) sits at position n - 1.
core::Guid Object(std::uint8_t n) {
    core::Guid::Bytes bytes{};
    bytes[15] = n;
    return core::Guid(bytes);
}

std::shared_ptr<const AttributeTable> Table(const char* name, const char* value) {
    auto table = std::make_shared<AttributeTable>();
    table->insert({name, std::string(value)});
    return table;
}

// The views from Make point to Store, so the fixture must outlive them.
struct Fixture {
    SM::ObjectGuidStore Store{{Object(1), Object(2), Object(3), Object(4)}};
    std::shared_ptr<const AttributeTable> Pump = Table("Name", "Pump");
    std::shared_ptr<const AttributeTable> Valve = Table("Name", "Valve");
    AttributeLookupGroupDictionary Make() const {
        AttributeLookupGroupDictionary::Inner inner;
        // The file's order, not the store's.
        inner.try_emplace(3, Valve);
        // Keys are store positions: 3 stands for Object(4) with Valve, 1 for Object(2) with Pump.
        inner.try_emplace(1, Pump);
        return AttributeLookupGroupDictionary(std::move(inner), Store);
    }
};

TEST(AttributeLookupGroupDictionary, LooksUpByGuidThroughTheStoreAndEnumeratesInTheFilesOrder) {
    const Fixture f;
    const auto groups = f.Make();

    struct Case {
        std::uint8_t Object;
        std::shared_ptr<const AttributeTable> Expected;
    };
    // Objects 1 and 3 are in the store at positions 0 and 2, but the file has no such keys, so
    // they are misses and not errors of the store.
    for (const Case& c : std::vector<Case>{{4, f.Valve}, {2, f.Pump}, {1, nullptr}, {3, nullptr}}) {
        SCOPED_TRACE(c.Object);
        std::shared_ptr<const AttributeTable> found;
        EXPECT_EQ(groups.TryGetValue(Object(c.Object), found), c.Expected != nullptr);
        EXPECT_EQ(groups.ContainsKey(Object(c.Object)), c.Expected != nullptr);
        // The pointer is new for each case, so a miss must leave it null.
        EXPECT_EQ(found, c.Expected);
        if (c.Expected != nullptr) {
            EXPECT_EQ(groups[Object(c.Object)], c.Expected);
        } else {
            EXPECT_THROW(groups[Object(c.Object)], base::KeyNotFoundError);
        }
    }
    // A GUID outside the package is the store's failure, not a quiet miss.
    std::shared_ptr<const AttributeTable> found;
    EXPECT_THROW(groups.TryGetValue(Object(9), found), base::InvalidOperationError);
    EXPECT_THROW(groups.ContainsKey(Object(9)), base::InvalidOperationError);

    // Sorting by position would put Object(2) first; this order shows that the file's own is kept.
    EXPECT_EQ(groups.Keys(), (std::vector<core::Guid>{Object(4), Object(2)}));
    EXPECT_EQ(groups.Values(), (std::vector{f.Valve, f.Pump}));
    const auto entries = groups.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].first, Object(2));
    EXPECT_EQ(entries[1].second, f.Pump);
    EXPECT_EQ(groups.Count(), 2u);
    EXPECT_EQ(groups.First().first, Object(4));
    EXPECT_EQ(groups.InternalDictionary().begin()->first, 3);
    EXPECT_THROW(AttributeLookupGroupDictionary({}, f.Store).First(), base::InvalidOperationError);
}

TEST(AttributeLookupGroupDictionary, RefusesEveryChangeAndKeepsItsEntries) {
    const Fixture f;
    auto groups = f.Make();
    std::vector<AttributeLookupGroupDictionary::Entry> target;
    EXPECT_TRUE(AttributeLookupGroupDictionary::IsReadOnly());
    // Object(3) has no entry yet, so the refusal cannot be due to a key that is already there.
    EXPECT_THROW(groups.Add(Object(3), f.Pump), base::NotImplementedError);
    EXPECT_THROW(groups.Set(Object(2), f.Valve), base::NotImplementedError);
    EXPECT_THROW(groups.Remove(Object(2)), base::NotImplementedError);
    EXPECT_THROW(groups.Clear(), base::NotImplementedError);
    EXPECT_THROW(groups.Contains({Object(2), f.Pump}), base::NotImplementedError);
    EXPECT_THROW(groups.CopyTo(target, 0), base::NotImplementedError);
    EXPECT_EQ(groups.Count(), 2u);
    // Set tried to put Valve here, and Remove tried to drop the entry.
    EXPECT_EQ(groups[Object(2)], f.Pump);
}

}  // namespace
}  // namespace qzr::model
