#include "model/ids/ElementIdentifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

#include "model/elements/ElementIdentifierEnumerator.h"
#include "model/elements/IElementStorage.h"

namespace qzr::model::elements {
namespace {

TEST(ElementIdentifierTest, TextHashAndEqualityFollowTheFixedRules) {
    struct Case {
        ElementIdentifier id;
        const char* text;
        std::int32_t hash;
    };
    const std::vector<Case> cases = {
        {ElementIdentifier::Empty, "Unknown 0", 0},
        {{42, ElementSource::ThreeD}, "ThreeD 42", 42 * 397 ^ 1},
        {{7, ElementSource::SorviPid}, "SorviPid 7", 7 * 397 ^ 3},
        {{1, ElementSource::ThreeD}, "ThreeD 1", 396},
        {{-1, ElementSource::Sketch}, "Sketch -1", -399},
        {{10'000'000, ElementSource::ThreeD}, "ThreeD 10000000", -324967295},
        {{3, static_cast<ElementSource>(9)}, "9 3", 3 * 397 ^ 9},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.id.ToString(), c.text);
        EXPECT_EQ(c.id.GetHashCode(), c.hash) << c.text;
        EXPECT_EQ(static_cast<std::int32_t>(c.id), c.id.Id());
    }
    EXPECT_EQ(ElementIdentifier(0, ElementSource::Unknown), ElementIdentifier::Empty);
    EXPECT_EQ(ElementIdentifier(), ElementIdentifier::Empty);
    EXPECT_NE(ElementIdentifier(5, ElementSource::ThreeD), ElementIdentifier(5, ElementSource::Sketch));
    EXPECT_FALSE(ElementIdentifier(5, ElementSource::ThreeD).Equals(5));
}

TEST(ElementIdentifierTest, SortsBySourceThenBySignedId) {
    std::vector<ElementIdentifier> ids = {{0, ElementSource::Sketch},
                                          {2, ElementSource::ThreeD},
                                          {5, ElementSource::ThreeD},
                                          {-3, ElementSource::ThreeD},
                                          {-9, ElementSource::PointOfInterest}};
    std::sort(ids.begin(), ids.end());
    const std::vector<ElementIdentifier> expected = {{-3, ElementSource::ThreeD},
                                                     {2, ElementSource::ThreeD},
                                                     {5, ElementSource::ThreeD},
                                                     {0, ElementSource::Sketch},
                                                     {-9, ElementSource::PointOfInterest}};
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(ElementIdentifier(4, ElementSource::Sketch).CompareTo({4, ElementSource::Sketch}), 0);
}

TEST(ElementIdentifierTest, SameIdOfTwoSourcesAreTwoKeys) {
    std::unordered_map<ElementIdentifier, int> map;
    map[{5, ElementSource::ThreeD}] = 1;
    map[{5, ElementSource::Sketch}] = 2;
    EXPECT_EQ(map.size(), 2U);
    EXPECT_EQ((map[{5, ElementSource::ThreeD}]), 1);
    EXPECT_EQ((map[{5, ElementSource::Sketch}]), 2);
}

// A storage with a list per GUID that counts its read locks, as the locking storages do.
class ListStorage final : public IElementStorage {
public:
    std::map<core::Guid, std::vector<ElementIdentifier>> lists;
    int readLocks = 0;
    int entered = 0;

    ElementIdentifierEnumerator::Handle GetElementStorageIdentifier(const core::Guid& uid) override {
        return ElementIdentifierEnumerator::Create(*this, uid);
    }
    std::int32_t InternalGetElementCount(const core::Guid& uid) override {
        EXPECT_GT(readLocks, 0) << "counted outside the read lock";
        const auto found = lists.find(uid);
        return found == lists.end() ? 0 : static_cast<std::int32_t>(found->second.size());
    }
    ElementIdentifier InternalGetValueAt(const core::Guid& uid, std::int32_t index) override {
        EXPECT_GT(readLocks, 0) << "read outside the read lock";
        return lists.at(uid).at(static_cast<std::size_t>(index));
    }
    void InternalEnterReadLock() override {
        ++readLocks;
        ++entered;
    }
    void InternalExitReadLock() override { --readLocks; }
    base::Generator<ElementIdentifier> Ids() const override {
        for (const auto& entry : lists) {
            for (const auto& id : entry.second) {
                co_yield id;
            }
        }
    }
    bool IsInitialized() const override { return true; }
};

const core::Guid kKnown = core::Guid::Parse("00112233-4455-6677-8899-aabbccddeeff");
const core::Guid kUnknown = core::Guid::Parse("ffffffff-4455-6677-8899-aabbccddeeff");

TEST(ElementIdentifierEnumeratorTest, WalksInStorageOrderUnderOneReadLockAndRestarts) {
    ListStorage storage;
    storage.lists[kKnown] = {{3, ElementSource::Sketch}, {1, ElementSource::Sketch}};
    {
        auto cursor = storage.GetElementStorageIdentifier(kKnown);
        EXPECT_EQ(storage.readLocks, 1);
        EXPECT_EQ(cursor->Current(), ElementIdentifier::Empty);
        ASSERT_TRUE(cursor->MoveNext());
        EXPECT_EQ(cursor->Current(), ElementIdentifier(3, ElementSource::Sketch));
        ASSERT_TRUE(cursor->MoveNext());
        EXPECT_EQ(cursor->Current(), ElementIdentifier(1, ElementSource::Sketch));
        // Past the end it keeps answering false and stays on the last identifier.
        EXPECT_FALSE(cursor->MoveNext());
        EXPECT_FALSE(cursor->MoveNext());
        EXPECT_EQ(cursor->Current(), ElementIdentifier(1, ElementSource::Sketch));

        cursor->Reset();
        EXPECT_EQ(cursor->Current(), ElementIdentifier::Empty);
        std::vector<ElementIdentifier> again(cursor->begin(), cursor->end());
        EXPECT_EQ(again, storage.lists[kKnown]);
    }
    EXPECT_EQ(storage.readLocks, 0);
    EXPECT_EQ(storage.entered, 1);
}

TEST(ElementIdentifierEnumeratorTest, UnknownGuidGivesNothingAndStillLeavesTheLock) {
    ListStorage storage;
    {
        auto cursor = storage.GetElementStorageIdentifier(kUnknown);
        EXPECT_FALSE(cursor->MoveNext());
        EXPECT_EQ(cursor->Current(), ElementIdentifier::Empty);
        EXPECT_EQ(storage.readLocks, 1);
    }
    EXPECT_EQ(storage.readLocks, 0);
}

TEST(ElementIdentifierEnumeratorTest, ReleasedCursorsAreReusedAndThePoolKeepsAtMostAHundred) {
    ListStorage storage;
    storage.lists[kKnown] = {{8, ElementSource::Sketch}};
    {
        std::vector<ElementIdentifierEnumerator::Handle> held;
        for (int i = 0; i < 120; ++i) {
            held.push_back(storage.GetElementStorageIdentifier(kKnown));
        }
        EXPECT_EQ(storage.readLocks, 120);
    }
    EXPECT_EQ(storage.readLocks, 0);
    EXPECT_EQ(ElementIdentifierEnumerator::PooledCount(), ElementIdentifierEnumerator::MaximumPoolSize);

    // A reused cursor starts afresh for its new GUID.
    auto cursor = storage.GetElementStorageIdentifier(kUnknown);
    EXPECT_EQ(ElementIdentifierEnumerator::PooledCount(), ElementIdentifierEnumerator::MaximumPoolSize - 1);
    EXPECT_EQ(cursor->Current(), ElementIdentifier::Empty);
    EXPECT_FALSE(cursor->MoveNext());
}

}  // namespace
}  // namespace qzr::model::elements
