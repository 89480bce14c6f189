/*
 * Checks that the legend positions of P&ID sheets live in one tree object that is saved with a
 * project, replaced by a loaded one and kept when a container is refused. The fixture registers
 * both object kinds for a tree whose services find two sheets by path. The tests then write
 * through the static persistence manager and read back from the tree's object. Both routes meet in
 * the same store, so registration has to come before a position is set.
 */
#include "annotations/sheets/SorviPIDLegendPositionObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "core/services/InstanceLocator.h"
#include "core/text/Utf8.h"
#include "platform/access/IMessageBoxService.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"

namespace qzr::annotations {
namespace {

using pid::annotate::SorviPidLegendPersistenceManager;
using pid::annotate::Vector2;

// Collects error texts instead of showing them, so that a failed load can be explained in the
// test's own output.
class QuietBoxes final : public platform::IMessageBoxService {
public:
    // The answer's callback is dropped, so an action that waits for a yes or no would not go on in
    // these tests.
    void ShowYesNo(const std::string&, const std::string&, platform::MessageBoxResult,
                   platform::MessageBoxResult, std::function<void(platform::MessageBoxResult)>) override {}
    void ShowError(const std::string& text) override { errors.push_back(text); }
    std::vector<std::string> errors;
};

// Members are built in the order they are declared: kinds before the tree that takes it, the tree
// before the load manager that refers to it. SetUp runs after the last of them, so Services() can
// use the sheets although they are declared at the end.
class LegendPositionObjectTest : public ::testing::Test {
protected:
    // The kinds the test's trees are made of; first, so that it outlives them.
    trees::ObjectTypeRegistry kinds;
    void SetUp() override {
        trees::RegisterBaseObjectTypes(kinds);
        // The services carry the tree's plain pointer and a lambda that holds this fixture, so the
        // registration must end before the fixture does; TearDown sees to that.
        SorviPIDLegendPositionObject::RegisterObjectType(kinds, Services());
        SorviPIDObject::RegisterObjectType(kinds);
        core::InstanceLocator::RegisterInstance<platform::IMessageBoxService>(boxes, false);
        core::InstanceLocator::RegisterInstance<trees::TreeManager>(tree, false);
        sheetA->DrawingFolder = "Sheets";
        sheetA->FileName = "A.svg";
        sheetB->DrawingFolder = "Sheets";
        sheetB->FileName = "B.svg";
    }
    void TearDown() override {
        // The two kinds go first and then the two instances, both pairs in the reverse of SetUp's
        // order.
        SorviPIDObject::UnregisterObjectType(kinds);
        SorviPIDLegendPositionObject::UnregisterObjectType(kinds);
        core::InstanceLocator::UnregisterInstance<trees::TreeManager>(tree.get());
        core::InstanceLocator::UnregisterInstance<platform::IMessageBoxService>(boxes.get());
    }

    // Walks the whole object list rather than the root's children, so a second positions object
    // anywhere in the tree raises the count the tests expect to be one.
    std::vector<std::shared_ptr<SorviPIDLegendPositionObject>> PositionObjects() const {
        std::vector<std::shared_ptr<SorviPIDLegendPositionObject>> out;
        for (const auto& o : tree->GetObjectList()) {
            if (auto p = std::dynamic_pointer_cast<SorviPIDLegendPositionObject>(o)) {
                out.push_back(p);
            }
        }
        return out;
    }

    std::shared_ptr<QuietBoxes> boxes = std::make_shared<QuietBoxes>();
    std::shared_ptr<trees::TreeManager> tree = std::make_shared<trees::TreeManager>("Model", kinds);
    trees::SaveLoadManager projects{*tree};
    // The tree and the two sheets of the package, found by path ignoring case.
    LegendPositionServices Services() {
        // The viewer function stays empty and Legends keeps its null default, so a load in these
        // tests has no open sheets to bring up to date.
        return LegendPositionServices{tree.get(), {}, [this](const std::string& path) {
                                          for (const auto& d : {sheetA, sheetB}) {
                                              if (core::Utf8::EqualsIgnoreCase(d->Path(), path)) {
                                                  return d;
                                              }
                                          }
                                          // The typed empty pointer matches the type returned
                                          // inside the loop; a plain nullptr would give the lambda
                                          // two different return types.
                                          return std::shared_ptr<pid::DrawingElement>();
                                      }};
    }
    std::shared_ptr<pid::DrawingElement> sheetA = std::make_shared<pid::DrawingElement>();
    std::shared_ptr<pid::DrawingElement> sheetB = std::make_shared<pid::DrawingElement>();
};

TEST_F(LegendPositionObjectTest, PositionsAreSavedWithTheProjectAndTheLoadedObjectReplacesTheTreesOne) {
    // The first use of a position makes the one object at the tree's root.
    SorviPidLegendPersistenceManager::GetLegendPositions().Set(sheetA, {10, 20});
    // Negative and fractional values test the number format, and both are exact in binary floating
    // point, so they can be compared for equality after the round trip.
    SorviPidLegendPersistenceManager::GetLegendPositions().Set(sheetB, {-1.5F, 3.25F});
    SorviPidLegendPersistenceManager::SetDefaultLegendPosition({5, 6});
    ASSERT_EQ(PositionObjects().size(), 1U);
    EXPECT_EQ(PositionObjects().front()->Parent(), tree->DocumentRoot());
    EXPECT_EQ(PositionObjects().front()->Name(), "SorviPID legend positions");
    // The bytes are taken before the changes below, so whatever the load restores can only come
    // from them.
    const std::vector<std::uint8_t> saved = projects.SaveToBytes(tree->DocumentRoot());

    // Later moves and a rename are undone by loading the file.
    SorviPidLegendPersistenceManager::GetLegendPositions().Set(sheetA, {99, 99});
    SorviPidLegendPersistenceManager::SetDefaultLegendPosition({});
    tree->RenameObject(PositionObjects().front(), "Elsewhere");
    ASSERT_TRUE(projects.LoadData(saved, "p.qzrf", tree->DocumentRoot()));
    // When the count is wrong, the first collected error text is printed as the likely cause.
    ASSERT_EQ(PositionObjects().size(), 1U) << (boxes->errors.empty() ? "" : boxes->errors.front());
    const auto object = PositionObjects().front();
    EXPECT_EQ(object->Name(), "SorviPID legend positions");
    ASSERT_EQ(object->Positions().Positions.size(), 2U);
    // Comparing addresses shows that the manager now works on the loaded object's own store and
    // not on that of the object it replaced.
    ASSERT_EQ(&SorviPidLegendPersistenceManager::Store(), &object->Positions());
    ASSERT_NE(SorviPidLegendPersistenceManager::GetLegendPositions().Find(*sheetA), nullptr);
    EXPECT_EQ(*SorviPidLegendPersistenceManager::GetLegendPositions().Find(*sheetA), Vector2(10, 20));
    EXPECT_EQ(*SorviPidLegendPersistenceManager::GetLegendPositions().Find(*sheetB), Vector2(-1.5F, 3.25F));
    EXPECT_EQ(SorviPidLegendPersistenceManager::DefaultLegendPosition(), Vector2(5, 6));
}

TEST_F(LegendPositionObjectTest, ARefusedContainerKeepsTheTreesObject) {
    SorviPidLegendPersistenceManager::GetLegendPositions().Set(sheetA, {1, 2});
    auto container = SorviPidLegendPersistenceManager::ToContainer(
        SorviPidLegendPersistenceManager::GetLegendPositions(), "Other", core::Guid::NewGuid(), {});
    // The container is otherwise as the manager writes it, so the version alone is the ground for
    // refusal.
    container->Info->MajorVersion = 2;
    try {
        SorviPIDLegendPositionObject::FromContainer(*container, Services());
        // This marks the test as failed without ending it, so the checks on the tree's object
        // below still run.
        ADD_FAILURE() << "a version 2 container was read";
    } catch (const base::ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Unsupported version: 2.0");
    }
    ASSERT_EQ(PositionObjects().size(), 1U);
    EXPECT_EQ(*SorviPidLegendPersistenceManager::GetLegendPositions().Find(*sheetA), Vector2(1, 2));
}

TEST_F(LegendPositionObjectTest, NeitherObjectIsMadeOrCopiedOnTheUsersRequestAndTheDrawingNodeRefusesWork) {
    EXPECT_EQ(tree->AddNewObject(tree->DocumentRoot(), trees::ObjectTypes::SorviPIDLegendPosition), nullptr);
    auto positions = SorviPIDLegendPositionObject::GetOrCreateSorviPIDLegendPositionObject(*tree);
    EXPECT_EQ(positions->CreateCopy(), nullptr);
    // CreateCopy gives null for this object, so the list must have the same length after the copy.
    const auto before = tree->GetObjectList().size();
    tree->CopyObject(positions, tree->DocumentRoot(), 0);
    EXPECT_EQ(tree->GetObjectList().size(), before);

    auto node = trees::Make<SorviPIDObject>();
    EXPECT_EQ(node->Name(), "SorviPID");
    EXPECT_THROW(node->View(), base::NotImplementedError);
    EXPECT_THROW(node->CreateCopy(), base::NotImplementedError);
    // The error has to come from the call itself, because the returned routine is discarded and
    // not run.
    EXPECT_THROW((void)node->ToContainer({}), base::NotImplementedError);
}

}  // namespace
}  // namespace qzr::annotations
