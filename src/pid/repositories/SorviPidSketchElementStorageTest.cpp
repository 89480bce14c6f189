/*
 * Exercises the two P&ID element storages through their public calls: numbering, lookup by GUID
 * and sheet, moving a record, and the errors for unknown input. Each test builds its own storage,
 * hands in the sheets first and then registers or reads elements, so the expected identifier
 * numbers follow from the order of calls within that test.
 */
#include "pid/repositories/SorviPidSketchElementStorage.h"

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "pid/repositories/SorviPidElementStorage.h"

namespace qzr::pid {
namespace {

using model::elements::ElementIdentifier;
using model::elements::ElementSource;
using model::SerializationModel::DrawingElement;

// Makes a new object on each call, so two sheets of one name are equal by value but differ as
// pointers.
std::shared_ptr<DrawingElement> Sheet(const char* name) {
    auto drawing = std::make_shared<DrawingElement>();
    drawing->FileName = name;
    return drawing;
}

// Empty because the storage just keeps and returns the address; the tests tell items apart by
// pointer.
struct Item final : ISorviPidSketchItem {};

TEST(SorviPidSketchElementStorageTest, RecordsPerRegistrationFoundBySheetAndMovedWithoutANewIdentifier) {
    SorviPidSketchElementStorage storage;
    EXPECT_FALSE(storage.IsInitialized());
    const auto first = Sheet("PID-1");
    const auto second = Sheet("PID-2");
    storage.InitializeDrawings({first, second});
    EXPECT_TRUE(storage.IsInitialized());
    Item a;
    Item b;
    const core::Guid uid = core::Guid::NewGuid();
    const ElementIdentifier one = storage.RegisterSketch(uid, &a, first);
    // Same GUID and same sheet as before, yet a second record with the next number is expected,
    // not the first one again.
    const ElementIdentifier two = storage.RegisterSketch(uid, &b, first);
    EXPECT_EQ(one, ElementIdentifier(0, ElementSource::SorviPidSketch));
    EXPECT_EQ(two, ElementIdentifier(1, ElementSource::SorviPidSketch));
    ElementIdentifier found;
    ASSERT_TRUE(storage.TryGetElementStorageIdentifier(uid, Sheet("PID-1"), found)) << "sheets by value";
    EXPECT_EQ(found, one);
    // Runs while `found` still holds `one`, which lets the next line prove that a failed lookup
    // clears it.
    EXPECT_FALSE(storage.TryGetElementStorageIdentifier(uid, second, found));
    EXPECT_EQ(found, ElementIdentifier::Empty);

    storage.UpdateRelationship(one, &b, second);
    EXPECT_EQ(storage.GetSorviPid(one.Id()), second);
    EXPECT_EQ(storage.GetSketchItem(one.Id()), &b);
    ASSERT_TRUE(storage.TryGetElementStorageIdentifier(uid, second, found));
    EXPECT_EQ(found, one);
    // With `one` moved away, `two` is the remaining record on the first sheet; before the move
    // this lookup gave `one`.
    ASSERT_TRUE(storage.TryGetElementStorageIdentifier(uid, first, found));
    EXPECT_EQ(found, two);
    EXPECT_EQ(storage.Ids().ToVector(), (std::vector<ElementIdentifier>{one, two}));

    const SorviPidSketchElementStorage::SorviPidSketchElementData x{uid, 1, &a};
    const SorviPidSketchElementStorage::SorviPidSketchElementData y{uid, 1, &b};
    EXPECT_EQ(x, y) << "the item takes no part";
    EXPECT_EQ(x.GetHashCode(), y.GetHashCode());
}

TEST(SorviPidSketchElementStorageTest, UnknownSheetsAndGuidsChangeNothing) {
    SorviPidSketchElementStorage storage;
    const auto sheet = Sheet("PID-1");
    storage.InitializeDrawings({sheet});
    Item item;
    // The sheet is missing from the list, so the call has to throw before a record is added; the
    // count of 0 below confirms it for both failing calls.
    EXPECT_THROW(storage.RegisterSketch(core::Guid::NewGuid(), &item, Sheet("PID-9")),
                 base::KeyNotFoundError);
    EXPECT_THROW(storage.RegisterNewSketch(&item, nullptr, nullptr), base::ArgumentNullError);
    EXPECT_EQ(storage.Count(), 0);
    const ElementIdentifier id = storage.RegisterNewSketch(&item, sheet, nullptr);
    // The failed move must leave the record on its old sheet, which the next line checks.
    EXPECT_THROW(storage.UpdateRelationship(id, &item, Sheet("PID-9")), base::KeyNotFoundError);
    EXPECT_EQ(storage.GetSorviPid(id.Id()), sheet);
    // One record exists at this point, number 0, so 5 is out of range.
    EXPECT_THROW(storage.GetUid(5), base::ArgumentOutOfRangeError);
    const core::Guid unknown = core::Guid::NewGuid();
    try {
        storage.InternalGetValueAt(unknown, 0);
        ADD_FAILURE() << "an unknown GUID has no identifiers";
    } catch (const base::KeyNotFoundError& error) {
        EXPECT_EQ(std::string(error.what()), "Element not found: " + unknown.ToString());
    }
    // Registration after a failure still works, so no lock was left taken.
    EXPECT_EQ(storage.RegisterSketch(unknown, &item, sheet).Id(), 1);
}

TEST(SorviPidElementStorageTest, OneElementPerGuidAndSheetFoundBySheetAndReadInsideACursor) {
    SorviPidElementStorage storage;
    EXPECT_FALSE(storage.IsInitialized());
    const auto sheets =
        std::vector<SorviPidElementStorage::Drawing>{Sheet("PID-0"), Sheet("PID-1"), Sheet("PID-2")};
    const core::Guid uid = core::Guid::NewGuid();
    // Each pair is a GUID and a position in `sheets`. The pair with position 2 comes second, so
    // its element is number 1.
    storage.InitializeStaticData({{uid, 0}, {uid, 2}}, sheets);
    EXPECT_TRUE(storage.IsInitialized());
    ElementIdentifier found;
    ASSERT_TRUE(storage.TryGetElementStorageIdentifier(uid, sheets[2], found));
    EXPECT_EQ(found, ElementIdentifier(1, ElementSource::SorviPid));
    // No pair names position 1, so the GUID is known but not on this sheet.
    EXPECT_FALSE(storage.TryGetElementStorageIdentifier(uid, sheets[1], found));
    EXPECT_EQ(found, ElementIdentifier::Empty);
    // A cursor holds the read lock while its user reads the records.
    std::vector<core::Guid> read;
    const auto cursor = storage.GetElementStorageIdentifier(uid);
    // GetUid is called while the cursor is still open, so reading a record has to work under a
    // read lock that is already held.
    for (const ElementIdentifier& id : *cursor) {
        read.push_back(storage.GetUid(id.Id()));
    }
    EXPECT_EQ(read, (std::vector<core::Guid>{uid, uid}));
    EXPECT_THROW(storage.InternalGetValueAt(core::Guid::NewGuid(), 0), base::KeyNotFoundError);
}

}  // namespace
}  // namespace qzr::pid
