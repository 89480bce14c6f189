/*
 * Checks the sketch and spraying storages and the recursive shared mutex with small elements that
 * live on the test's stack. The storages are handed plain pointers to these elements, while each
 * element's token comes from its own lifetime member and so can show that the element has gone. A
 * sketch registration ties a GUID to an item and a view, and a spraying registration makes its own
 * GUID. Values set through a storage or through a handle land in the same element, so the tests
 * write by one route and read by the other.
 */
#include "model/elements/SceneElementStorages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/Errors.h"

namespace qzr::model::elements {
namespace {

class Item final : public ISketchItemElement {
public:
    core::OwnerToken LifetimeToken() const override { return _lifetime.Token(); }
    math::types::Bounds Bounds() const override { return math::types::Bounds({1, 1, 1}, {2, 2, 2}); }
    bool IsActive() const override { return active; }
    void SetActive(bool value) override { active = value; }
    std::optional<math::types::Color> Color() const override { return color; }
    void ChangeColor(const std::optional<math::types::Color>& value) override { color = value; }
    bool active = true;
    std::optional<math::types::Color> color;
    core::Lifetime _lifetime;
};

class View final : public ISketchViewElement {
public:
    core::OwnerToken LifetimeToken() const override { return _lifetime.Token(); }
    core::Lifetime _lifetime;
};

class Spray final : public ISprayedElement {
public:
    core::OwnerToken LifetimeToken() const override { return _lifetime.Token(); }
    math::types::Bounds Bounds() const override { return {}; }
    math::types::Color32 Color() const override { return color; }
    void SetColor(const math::types::Color32& value) override { color = value; }
    // Four different channel values, so a swapped channel would fail the comparison with (1, 2, 3,
    // 4).
    math::types::Color32 color{1, 2, 3, 4};
    core::Lifetime _lifetime;
};

TEST(SketchElementStorageTest, OneIdentifierPerViewAndAGoneItemAnswersAsMissing) {
    SketchElementStorage storage;
    EXPECT_TRUE(storage.Ids().ToVector().empty());
    EXPECT_TRUE(storage.IsInitialized());
    Item item;
    View first;
    View second;
    const core::Guid uid = core::Guid::NewGuid();
    const auto a = storage.Register(uid, &item, &first);
    const auto b = storage.Register(uid, &item, &second);
    EXPECT_NE(a, b);
    // The same GUID, item and view give back the old identifier; a third one here would also break
    // the list and the count of 2 below.
    EXPECT_EQ(storage.Register(uid, &item, &first), a) << "registered again for the first view";
    EXPECT_EQ(storage.GetElementIdentifiers(uid), (std::vector<ElementIdentifier>{a, b}));
    EXPECT_EQ(storage.InternalGetElementCount(uid), 2);
    EXPECT_NE(storage.RegisterNew(&item, &first), storage.RegisterNew(&item, &first)) << "new GUIDs";
    EXPECT_EQ(a.Source, ElementSource::Sketch);

    storage.SetFilledColor(a.Id(), math::types::Color32(255, 0, 0, 255));
    EXPECT_EQ(storage.GetFilledColor(a.Id()), math::types::Color32(255, 0, 0, 255));
    storage.SetEnabled(a.Id(), false);
    EXPECT_FALSE(storage.GetEnabled(a.Id()));
    // Four identifiers exist by now, two under uid and two from RegisterNew, so 99 belongs to none
    // of them.
    EXPECT_THROW(storage.GetUid(99), base::ArgumentOutOfRangeError);
    EXPECT_THROW(storage.InternalGetValueAt(core::Guid::NewGuid(), 0), base::KeyNotFoundError);
    {
        Item gone;
        // From here b refers to an item that dies at the closing brace, while a still refers to
        // the living one.
        storage.UpdateRelationship(b, &gone, &second);
    }
    // A fresh Item is active, so the disabled answer comes from the item's absence. The record
    // itself stays: its identifier still leads to uid.
    EXPECT_FALSE(storage.GetFilledColor(b.Id()).has_value());
    EXPECT_FALSE(storage.GetEnabled(b.Id()));
    EXPECT_EQ(storage.GetUid(b.Id()), uid);

    // The handles answer as the storage does, and the GUID's handles are those of its views.
    const auto handle = storage.GetElementProperties(a);
    EXPECT_EQ(handle.Id(), a);
    EXPECT_EQ(handle.Uid(), uid);
    EXPECT_EQ(handle.SketchItem(), &item);
    EXPECT_EQ(handle.SketchView(), &first);
    EXPECT_FALSE(handle.GetEnabled());
    // The item was switched off through the storage above, so reading true from the storage shows
    // that the handle wrote to the same item.
    handle.SetEnabled(true);
    EXPECT_TRUE(storage.GetEnabled(a.Id()));
    EXPECT_EQ(handle.Bounds().center, item.Bounds().center);
    const auto handles = storage.GetElementProperties(uid);
    ASSERT_EQ(handles.size(), 2U);
    EXPECT_EQ(handles[1].Id(), b);
    EXPECT_EQ(handles[1].SketchItem(), nullptr) << "its item is gone";
    // Making the handle and reading it stand in one expression, so the test leaves open which of
    // the two throws.
    EXPECT_THROW(storage.GetElementProperties(ElementIdentifier(99, ElementSource::Sketch)).Uid(),
                 base::ArgumentOutOfRangeError);
}

TEST(SprayingElementStorageTest, EachRegistrationGetsTheNextIdAndAFreshGuid) {
    SprayingElementStorage storage;
    Spray spray;
    const auto first = storage.Register(&spray);
    const auto second = storage.Register(&spray);
    EXPECT_EQ(first, ElementIdentifier(0, ElementSource::Spraying));
    EXPECT_EQ(second, ElementIdentifier(1, ElementSource::Spraying));
    EXPECT_NE(storage.GetUid(0), storage.GetUid(1));
    EXPECT_FALSE(storage.GetEnabled(0));
    // An absent color changes nothing: the spray keeps the color it was built with.
    storage.SetFilledColor(0, std::nullopt);
    EXPECT_EQ(storage.GetFilledColor(0), math::types::Color32(1, 2, 3, 4));
    EXPECT_EQ(storage.Ids().ToVector(), (std::vector<ElementIdentifier>{first, second}));
    const auto handle = storage.GetElementProperties(second);
    EXPECT_EQ(handle.Element(), &spray);
    EXPECT_EQ(handle.Uid(), storage.GetUid(1));
    EXPECT_FALSE(handle.GetEnabled()) << "a spraying stays shown until it is removed";
    handle.SetFilledColor(math::types::Color32(9, 9, 9, 9));
    EXPECT_EQ(storage.GetFilledColor(0), math::types::Color32(9, 9, 9, 9)) << "both records hold one spray";
}

TEST(RecursiveSharedMutexTest, ReadsNestAndAWriterMayReadAndWriteAgain) {
    RecursiveSharedMutex lock;
    lock.lock_shared();
    lock.lock_shared();
    lock.unlock_shared();
    lock.unlock_shared();
    lock.lock();
    lock.lock();
    // The thread holds the lock exclusively twice at this point, and a shared lock on top must not
    // block it. Each lock is then undone by its own unlock.
    lock.lock_shared();
    lock.unlock_shared();
    lock.unlock();
    lock.unlock();
    // Another thread waits while this one writes.
    lock.lock();
    // Atomic because the reader thread sets it while this thread may be looking at it.
    std::atomic<bool> read = false;
    std::thread reader([&] {
        lock.lock_shared();
        read = true;
        lock.unlock_shared();
    });
    // Gives the reader time to reach the lock. A reader that starts late leaves the flag false as
    // well, so slow scheduling cannot fail the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(read);
    lock.unlock();
    // Joining first guarantees that the reader has set the flag before the last check.
    reader.join();
    EXPECT_TRUE(read);
}

}  // namespace
}  // namespace qzr::model::elements
