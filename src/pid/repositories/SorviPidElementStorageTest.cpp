#include "pid/repositories/SorviPidElementStorage.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "pid/repositories/ExtendedDrawingElement.h"

namespace qzr::pid {
namespace {

using model::elements::ElementIdentifier;
using model::elements::ElementSource;

std::shared_ptr<DrawingElement> Sheet(const char* name) {
    auto drawing = std::make_shared<DrawingElement>();
    drawing->FileName = name;
    drawing->DisplayName = name;
    return drawing;
}

std::vector<std::int32_t> Ids(const std::vector<ElementIdentifier>& elements) {
    std::vector<std::int32_t> ids;
    for (const auto& element : elements) {
        EXPECT_EQ(element.Source, ElementSource::SorviPid);
        ids.push_back(element.Id());
    }
    return ids;
}

// A large file's elements are indexed by GUID on a worker: the storage keeps showing what it held until the
// index is taken over in one step, which gives the same lookups as indexing in place, and hands back the
// data held before so that it can be freed beside the frames too.
TEST(SorviPidElementStorageTest, AnIndexMadeOnAWorkerIsTakenOverWholeWithTheSameLookups) {
    const core::Guid a = core::Guid::FromHalves(1, 0xA);
    const core::Guid b = core::Guid::FromHalves(2, 0xB);
    const core::Guid before = core::Guid::FromHalves(3, 0xC);
    const auto first = Sheet("first.pdf");
    const auto second = Sheet("second.pdf");
    const std::vector<SorviPidElementStorage::SorviPidElementData> records{
        {a, 0}, {b, 0}, {a, 1}, {b, 1}, {a, 0}};

    SorviPidElementStorage storage;
    storage.InitializeStaticData({{before, 0}}, {first});
    SorviPidElementStorage::StaticData indexed;
    std::thread worker([&] { indexed = SorviPidElementStorage::Index(records); });
    worker.join();
    // Nothing of the new file shows before it is taken over.
    EXPECT_EQ(storage.Count(), 1);
    EXPECT_EQ(Ids(storage.GetElements(before)), (std::vector<std::int32_t>{0}));
    EXPECT_TRUE(storage.GetElements(a).empty());

    storage.InitializeStaticData(indexed, {first, second});
    SorviPidElementStorage inPlace;
    inPlace.InitializeStaticData(records, {first, second});
    EXPECT_EQ(storage.Count(), inPlace.Count());
    struct Case {
        core::Guid uid;
        std::vector<std::int32_t> elements;
    };
    for (const Case& c : {Case{a, {0, 2, 4}}, Case{b, {1, 3}}, Case{before, {}}}) {
        EXPECT_EQ(Ids(storage.GetElements(c.uid)), c.elements);
        EXPECT_EQ(Ids(storage.GetElements(c.uid)), Ids(inPlace.GetElements(c.uid)));
        EXPECT_EQ(storage.InternalGetElementCount(c.uid), static_cast<std::int32_t>(c.elements.size()));
    }
    ElementIdentifier found;
    ASSERT_TRUE(storage.TryGetElementStorageIdentifier(b, second, found));
    EXPECT_EQ(found.Id(), 3);
    EXPECT_EQ(storage.GetUid(2), a);
    // What the storage held before comes back to the caller.
    ASSERT_EQ(indexed.Records.size(), 1U);
    EXPECT_EQ(indexed.Records[0].Uid, before);
    EXPECT_EQ(indexed.ByGuid.count(before), 1U);
}

}  // namespace
}  // namespace qzr::pid
