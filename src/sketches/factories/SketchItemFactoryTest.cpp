/*
 * Runs the item factories and their registry against a small in-memory host and checks the items
 * that come out. The host keeps what the creation road reports back (selection, undo records, edit
 * mode), so a test makes an item by a menu click or from a record and then reads both the item and
 * the host. Round trips go record, item, `Serialize`, record again, with tolerance where values
 * pass through single precision. A factory that records its steps pins their order, and the last
 * tests replace parts of the host: the surface normal, the element storage and the model's OBJ
 * text.
 */
#include "sketches/factories/SketchItemFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "model/elements/SceneElementStorages.h"
#include "model/meshes/MeshCache.h"
#include "sketches/descriptors/SketchJson.h"
#include "sketches/factories/ContainerFactories.h"
#include "sketches/factories/SimpleItemFactories.h"
#include "sketches/items/SketchCustomObj.h"
#include "sketches/items/SketchItemContainer.h"
#include "sketches/items/RenderInformation.h"
#include "sketches/items/SketchItemHandleBehaviour.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/items/SketchPlatform.h"
#include "sketches/items/SketchShapeItems.h"
#include "sketches/items/SketchSteel.h"
#include "math/shapes/ExtrudedSolidShapeDefinition.h"
#include "sketches/modifiers/SketchModifierTarget.h"

namespace qzr::sketches::factories {
namespace {

using descriptors::BaseDescriptor;
using items::SketchEditMode;
using items::SketchItem;
using math::types::Vector3;
using T = SketchItemType;

// The open sketch as the factories see it: one view, its items, its history and its selection.
class TestHost final : public ISketchFactoryHost {
public:
    // The order of these members matters: their initialisers run top to bottom, `view` is created
    // in `scene`, and `controller` is a component of `view`. Moving `scene` below them would use
    // it before it is constructed.
    engine::Scene scene;
    // Declared ahead of `cache`, which is constructed from it.
    std::shared_ptr<model::streaming::MeshStorage> storage =
        std::make_shared<model::streaming::MeshStorage>();
    model::meshes::MeshCache cache{storage};
    engine::SceneObject* view = scene.CreateObject("View");
    items::SketchItemsController* controller = view->AddComponent<items::SketchItemsController>();
    // Handed out and then raised by `NextCreateCounter`, so the value set here is the number the
    // next scene object gets: with 7, the next two names end in 7 and 8.
    std::int32_t counter = 1;
    SketchEditMode mode = SketchEditMode::Select;
    // Replaced as a whole by each `SelectExclusive`, while `saved` below grows with each
    // `SaveCreated`; a test that makes several items has to clear `saved` itself before it
    // compares the list.
    std::vector<SketchItem*> selected;
    std::vector<SketchItem*> saved;
    // Switches the view object and its item registry off together, since both accessors read it.
    // The host interface asks for null from both when there is no current view.
    bool hasView = true;
    Vector3 normal{0.0F, 1.0F, 0.0F};
    // While this is null the registry gives identifiers out of its own map; the element storage
    // test sets it together with `viewElement`.
    model::elements::SketchElementStorage* elements = nullptr;
    model::elements::ISketchViewElement* viewElement = nullptr;

    engine::SceneObject* CurrentViewObject() override { return hasView ? view : nullptr; }
    items::SketchItemsController* CurrentItems() override { return hasView ? controller : nullptr; }
    std::int32_t NextCreateCounter() override { return counter++; }
    SketchEditMode EditMode() const override { return mode; }
    void SetEditMode(SketchEditMode value) override { mode = value; }
    void SelectExclusive(SketchItem& item) override { selected = {&item}; }
    void SaveCreated(SketchItem& item) override { saved.push_back(&item); }
    Vector3 CursorSurfaceNormal() const override { return normal; }
    model::elements::SketchElementStorage* ElementStorage() override { return elements; }
    model::elements::ISketchViewElement* CurrentViewElement() override { return viewElement; }
    items::SketchRenderServices RenderServices() const override {
        // The accessor is const but the services take a pointer to a mutable cache, hence the
        // cast. The cache itself is a non-const member, so writing through the pointer is allowed.
        return {const_cast<model::meshes::MeshCache*>(&cache), nullptr};
    }
    // The model: the objects it holds by GUID, and the OBJ text it gives for objects (a frame later).
    std::map<core::Guid, model::elements::ElementIdentifier> modelObjects;
    // No value stands for a model that cannot give the text; the routine below still calls
    // `result` once with it.
    std::optional<ModelObjText> objText;
    // Keeps the argument of the last text request, so a test can see which of a record's objects
    // were really asked for.
    std::vector<model::elements::ElementIdentifier> textAsked;
    std::vector<model::elements::ElementIdentifier> ModelObjectIdentifiers(
        const std::vector<core::Guid>& objects) const override {
        std::vector<model::elements::ElementIdentifier> found;
        // Keeps the order of the request and drops GUIDs the model does not hold. A request for
        // {known, gone} gives one identifier, and a GUID listed twice would give two.
        for (const core::Guid& uid : objects) {
            if (const auto it = modelObjects.find(uid); it != modelObjects.end()) {
                found.push_back(it->second);
            }
        }
        return found;
    }
    core::Routine ModelObjectObjText(std::vector<model::elements::ElementIdentifier> objects,
                                     std::function<void(std::optional<ModelObjText>)> result) override {
        textAsked = std::move(objects);
        // Suspends once before answering, so the caller gets its text only after the routine is
        // resumed. `objects` and `result` are taken by value because the coroutine frame has to
        // keep them across the suspension; references could dangle by then.
        co_yield nullptr;
        // Reads `objText` after the suspension, so the value the host holds at that moment is the
        // one delivered.
        result(objText);
    }
};

// Each test gets a fresh host and registry from the framework, so counters, selections and
// identifiers do not leak from one test to the next. `host` has to stay above `registry`, which
// keeps a reference to it and is therefore destroyed first.
class SketchItemFactoryTest : public ::testing::Test {
protected:
    TestHost host;
    SketchItemFactory registry{host};
};

// The record and, for containers, every record below it.
void ForEachRecord(BaseDescriptor& record, const std::function<void(BaseDescriptor&)>& action) {
    // The record itself comes before its children, and the children in list order. A container
    // whose `ChildItems` is not set counts as a leaf and is visited like any other record.
    action(record);
    if (auto* c = dynamic_cast<descriptors::ContainerDescriptorBase*>(&record);
        c != nullptr && c->ChildItems) {
        for (auto& child : *c->ChildItems) {
            ForEachRecord(*child, action);
        }
    }
}

// Rounds to the nearest byte instead of cutting off: 166 stored as 166/255 may come back as
// 165.99999 after the multiplication, which a plain cast would turn into 165.
int Byte(float channel) {
    return static_cast<int>(std::lround(channel * 255.0F));
}

// Pins the registry's table by the class name each factory reports, and the error for types that
// have no entry. Registering a factory for one of the null rows in the registry's constructor
// means changing its row here.
TEST_F(SketchItemFactoryTest, EveryTypeHasItsFactoryAndTheOthersNone) {
    struct Case {
        T type;
        const char* factory;  // null: none
    };
    const Case cases[] = {
        {T::Cube, "BoxFactory"},
        {T::GroundPlate, "BoxFactory"},
        {T::Slab, "BoxFactory"},
        {T::EquipmentHorizontal, "CylinderFactory"},
        {T::EquipmentVertical, "CylinderFactory"},
        {T::Platform, "SketchPlatformFactory"},
        {T::Column, "SteelFactory"},
        {T::Beam, "SteelFactory"},
        {T::Brace, "SteelFactory"},
        {T::Sphere, "SphereFactory"},
        {T::ParametricSymbol, "ParametricSymbolFactory"},
        {T::Container, "ContainerFactory"},
        {T::SketchSelectionContainer, "SelectionContainerFactory"},
        {T::PipingGroup, "PipingGroupFactory"},
        {T::PipingSystemContainer, "PipingSystemContainerFactory"},
        {T::None, nullptr},
        {T::Wall, nullptr},
        {T::SymbolScaffold, nullptr},
        {T::FacadeScaffoldingRun, nullptr},
        {T::PipingSystem, nullptr},
        {T::HvacSystem, nullptr},
        {T::Composite, nullptr},
        {T::CablewaysSystem, nullptr},
        {T::ProxyCube, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(items::ToString(c.type));
        if (c.factory != nullptr) {
            // The cast is needed because `ClassName` belongs to `GenericSketchItemFactory` and not
            // to the interface that `GetFactory` returns.
            auto* factory = dynamic_cast<GenericSketchItemFactory*>(&registry.GetFactory(c.type));
            ASSERT_NE(factory, nullptr);
            EXPECT_EQ(factory->ClassName(), c.factory);
        } else {
            // Written out instead of using EXPECT_THROW because the message is checked as well.
            // Reaching ADD_FAILURE means that no error was thrown; an error of another type
            // escapes the handler and fails the test.
            try {
                registry.GetFactory(c.type);
                ADD_FAILURE() << "a factory";
            } catch (const base::NotImplementedError& e) {
                EXPECT_EQ(std::string(e.what()), "No factory found for " + items::ToString(c.type));
            }
        }
    }
    // One instance serves every row of a factory.
    EXPECT_EQ(&registry.GetFactory(T::Cube), &registry.GetFactory(T::Slab));
    EXPECT_EQ(&registry.GetFactory(T::Column), &registry.GetFactory(T::Brace));
}

TEST_F(SketchItemFactoryTest, AMenuCreationMakesTheTypesDefaultItemStandingOnThePoint) {
    struct Case {
        T type;
        // A function per row, since the target of a dynamic_cast has to be known at compile time
        // and cannot be a table value.
        std::function<bool(SketchItem&)> isClass;
        // Searched for as plain text in the serialized record, so the order of the members and the
        // way numbers are written count too. A value such as 0.10000000149011612 is the float 0.1
        // widened to double, which shows that the default passed through single precision.
        std::string record;  // members of the item's record that must match
        int r, g, b;
        SketchEditMode preferred;
    };
    const Case cases[] = {
        {T::Cube, [](SketchItem& i) { return dynamic_cast<items::SketchCube*>(&i) != nullptr; },
         R"("LengthX":1.0,"LengthY":1.0,"LengthZ":1.0)", 166, 190, 193, SketchEditMode::Move},
        {T::Slab, [](SketchItem& i) { return dynamic_cast<items::SketchSlab*>(&i) != nullptr; },
         R"("LengthX":1.0,"LengthY":0.10000000149011612,"LengthZ":1.0)", 166, 189, 193, SketchEditMode::Move},
        {T::GroundPlate, [](SketchItem& i) { return dynamic_cast<items::SketchSlab*>(&i) != nullptr; },
         R"("LengthX":10.0,"LengthY":0.10000000149011612,"LengthZ":10.0)", 255, 255, 255,
         SketchEditMode::Move},
        {T::EquipmentHorizontal,
         [](SketchItem& i) { return dynamic_cast<items::SketchEquipment*>(&i) != nullptr; },
         R"("Diameter":1.0,"Length":1.0)", 135, 40, 28, SketchEditMode::Move},
        {T::EquipmentVertical,
         [](SketchItem& i) { return dynamic_cast<items::SketchEquipment*>(&i) != nullptr; },
         R"("Diameter":1.0,"Length":1.0)", 79, 20, 17, SketchEditMode::Move},
        {T::Sphere, [](SketchItem& i) { return dynamic_cast<items::SketchSphere*>(&i) != nullptr; },
         R"("Diameter":0.10000000149011612)", 255, 0, 0, SketchEditMode::Move},
        {T::Column, [](SketchItem& i) { return dynamic_cast<items::SketchColumn*>(&i) != nullptr; },
         R"("Profile":4,"Length":3.0)", 79, 8, 11, SketchEditMode::Move},
    };
    // Three different non-zero coordinates, so that a swapped axis or an ignored position shows up
    // in the bounds checks.
    const Vector3 point(2.0F, 1.5F, -4.0F);
    for (const auto& c : cases) {
        SCOPED_TRACE(items::ToString(c.type));
        // The list grows with each creation; without clearing it, the comparison with a single
        // item would fail from the second row on.
        host.saved.clear();
        // Set back to Select so that the mode left by the row before cannot pass for the one this
        // creation has to set.
        host.mode = SketchEditMode::Select;
        SketchItem* item = registry.CreateSketchItemFromMenu(c.type, point);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(c.isClass(*item));
        EXPECT_EQ(item->Type, c.type);
        EXPECT_TRUE(host.controller->Items().contains(item));
        EXPECT_EQ(host.selected, std::vector<SketchItem*>{item});
        EXPECT_EQ(host.saved, std::vector<SketchItem*>{item});
        EXPECT_EQ(host.mode, item->HandleBehaviour()->PreferredEditMode());
        const math::types::Bounds bounds = item->ItemBounds();
        // The extents are half sizes, so this is the lowest point of the item. A cube of height 1
        // clicked at y = 1.5 has its centre at 2.0, and 2.0 - 0.5 gives 1.5 again. In x and z the
        // centre itself sits on the point.
        EXPECT_NEAR(bounds.center.y - bounds.extents.y, point.y, 1e-3F);
        EXPECT_NEAR(bounds.center.x, point.x, 1e-3F);
        EXPECT_NEAR(bounds.center.z, point.z, 1e-3F);
        const auto record = item->Serialize();
        ASSERT_TRUE(record);
        EXPECT_NE(descriptors::SerializeDescriptor(*record).find(c.record), std::string::npos)
            << descriptors::SerializeDescriptor(*record);
        EXPECT_EQ(Byte(record->Color.r), c.r);
        EXPECT_EQ(Byte(record->Color.g), c.g);
        EXPECT_EQ(Byte(record->Color.b), c.b);
        // The menu road has to give the new item a GUID of its own, otherwise an undo step could
        // not find the same item again by its record.
        EXPECT_FALSE(record->ObjectId.IsEmpty());
    }
    // A standing item's axis is vertical, a lying one's along x.
    auto tall = CylinderFactory::StandardDescriptor(Vector3(), T::EquipmentVertical);
    // The default length equals the default diameter (both 1), so the bounds would not tell which
    // way the axis runs. With length 3 the half size is 1.5 along the axis and 0.5 across it.
    tall.Length = 3.0;
    auto* standing = registry.CreateSketchItem(tall);
    EXPECT_NEAR(standing->ItemBounds().extents.y, 1.5F, 1e-3F);
    auto lying = CylinderFactory::StandardDescriptor(Vector3(), T::EquipmentHorizontal);
    lying.Length = 3.0;
    EXPECT_NEAR(registry.CreateSketchItem(lying)->ItemBounds().extents.x, 1.5F, 1e-3F);
}

// Compares the two roads for a container that makes its own members: the menu builds the default
// grid, while a record has to bring back exactly the children it lists, without a second default
// grid beside them.
TEST_F(SketchItemFactoryTest, APlatformFromTheMenuHasTwoByTwoColumnsAndALoadedOneKeepsItsChildren) {
    auto* platform =
        dynamic_cast<items::SketchPlatform*>(registry.CreateSketchItemFromMenu(T::Platform, Vector3()));
    ASSERT_NE(platform, nullptr);
    EXPECT_EQ(platform->Columns(), 2);
    EXPECT_EQ(platform->Rows(), 2);
    EXPECT_EQ(platform->SteelProfile(), items::SteelProfiles::HEB300);
    EXPECT_EQ(platform->ContainedColumns().size(), 4U);

    const auto record = platform->Serialize();
    // Counted on the record before the platform is deleted, so the expectation does not depend on
    // the live item. The reference cast throws if the platform wrote a record of another class.
    const std::size_t children = dynamic_cast<descriptors::PlatformDescriptor&>(*record).ChildItems->size();
    platform->DeleteItem();
    auto* loaded = dynamic_cast<items::SketchPlatform*>(registry.CreateSketchItem(*record));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(static_cast<std::size_t>(loaded->ChildCount()), children);
    EXPECT_EQ(loaded->ContainedColumns().size(), 4U);
}

// The outline a solid shows now.
std::vector<math::Vector2D> OutlineOf(const items::SketchSteel& steel) {
    const auto* solid = steel.renderInformation();
    const auto* shape = solid != nullptr ? dynamic_cast<const math::ExtrudedSolidShapeDefinition*>(
                                               solid->shapeDefinition().get())
                                         : nullptr;
    return shape != nullptr ? shape->Vertices : std::vector<math::Vector2D>{};
}

// Takes the expected outline straight from the profile class, apart from the factory and the
// behaviour under test.
std::vector<math::Vector2D> HebOutline(items::SteelProfiles profile) {
    items::SteelHEB heb;
    return heb.GetVerticesByProfile(profile);
}

TEST_F(SketchItemFactoryTest, ASteelMembersBehaviourWorksOnItsShapedSolidAndSwapsOnlyItsProfile) {
    using P = items::SteelProfiles;
    struct Case {
        T type;
        P recorded;
        P changedTo;
    };
    // The recorded and the new profile differ in each row, so neither a factory that ignores the
    // record nor a setter that does nothing can pass both outline checks.
    for (const Case& c : {Case{T::Column, P::HEB300, P::HEB800}, Case{T::Brace, P::HEB600, P::HEB100},
                          Case{T::Beam, P::HEB1000, P::HEB160}}) {
        SCOPED_TRACE(items::ToString(c.type));
        descriptors::SteelDescriptor record;
        record.Type = c.type;
        record.Length = 2.5;
        record.Profile = c.recorded;
        record.Position = math::Vector3D(1, 2, 3);
        record.Rotation = math::Vector3D(0, 30, 0);
        auto* steel = dynamic_cast<items::SketchSteel*>(registry.CreateSketchItem(record));
        ASSERT_NE(steel, nullptr);
        auto* behaviour = dynamic_cast<modifiers::SteelModificationBehaviour*>(steel->Target.get());
        ASSERT_NE(behaviour, nullptr);
        // The behaviour is bound to the solid the member draws, which has its shape by then.
        EXPECT_EQ(&behaviour->RenderInformation(), steel->renderInformation());
        ASSERT_NE(steel->renderInformation()->shapeDefinition(), nullptr);
        EXPECT_EQ(OutlineOf(*steel), HebOutline(c.recorded));

        // `solid` is a reference and shows the live transform, whereas `position` and `rotation`
        // are copies taken before the change. Both kinds are needed to see whether the profile
        // swap moved the solid.
        const auto& solid = steel->renderInformation()->transform();
        const Vector3 position = solid.localPosition();
        const auto rotation = solid.localRotation();
        steel->setSteelProfile(c.changedTo);
        EXPECT_EQ(OutlineOf(*steel), HebOutline(c.changedTo));
        EXPECT_EQ(steel->SteelProfile(), c.changedTo);
        // Only the cross-section may change: the length and the solid's local placement have to
        // survive the swap, or a member would shift or stretch when its profile is edited.
        EXPECT_NEAR(steel->Length(), 2.5, 1e-6);
        EXPECT_EQ(solid.localPosition(), position);
        EXPECT_EQ(solid.localRotation(), rotation);
        const auto written = std::dynamic_pointer_cast<descriptors::SteelDescriptor>(steel->Serialize());
        ASSERT_NE(written, nullptr);
        EXPECT_EQ(written->Profile, c.changedTo);
    }
}

// The behaviour keeps its own lists of columns and slabs, which have to follow each rebuild of the
// grid; with stale lists a profile change would miss the new columns or reach for removed ones.
TEST_F(SketchItemFactoryTest, APlatformsBehaviourHoldsItsMembersAndGivesEveryColumnTheProfile) {
    auto* platform =
        dynamic_cast<items::SketchPlatform*>(registry.CreateSketchItemFromMenu(T::Platform, Vector3()));
    ASSERT_NE(platform, nullptr);
    auto* behaviour = dynamic_cast<modifiers::PlatformModificationBehaviour*>(platform->Target.get());
    ASSERT_NE(behaviour, nullptr);
    platform->setColumns(3);
    platform->setRows(4);
    EXPECT_EQ(behaviour->ContainedColumns(), platform->ContainedColumns());
    EXPECT_EQ(behaviour->ContainedSlabs(), platform->ContainedSlabs());
    // Three by four gives 3 * 4 = 12 columns, and the slabs fill the bays between them: (3 - 1) *
    // (4 - 1) = 6.
    EXPECT_EQ(behaviour->ContainedColumns().size(), 12U);
    EXPECT_EQ(behaviour->ContainedSlabs().size(), 6U);

    platform->setSteelProfile(items::SteelProfiles::HEB500);
    // Checks both the profile value a column reports and the outline it draws, since the one could
    // change without the other.
    for (auto* column : platform->ContainedColumns()) {
        EXPECT_EQ(column->SteelProfile(), items::SteelProfiles::HEB500);
        EXPECT_EQ(OutlineOf(*column), HebOutline(items::SteelProfiles::HEB500));
    }
    // A loaded platform's behaviour holds the members read from the record.
    const auto record = platform->Serialize();
    platform->DeleteItem();
    auto* loaded = dynamic_cast<items::SketchPlatform*>(registry.CreateSketchItem(*record));
    ASSERT_NE(loaded, nullptr);
    auto* loadedBehaviour = dynamic_cast<modifiers::PlatformModificationBehaviour*>(loaded->Target.get());
    ASSERT_NE(loadedBehaviour, nullptr);
    EXPECT_EQ(loadedBehaviour->ContainedColumns(), loaded->ContainedColumns());
    // Twelve comes from the record. A platform that fell back to the default two by two grid would
    // hold four.
    EXPECT_EQ(loadedBehaviour->ContainedColumns().size(), 12U);
}

TEST_F(SketchItemFactoryTest, FactoriesRefuseTypesThatAreNotTheirs) {
    // Catches the common base class, so one helper serves errors of different types and compares
    // only their text. A call that returns normally is reported by ADD_FAILURE.
    const auto expectMessage = [](const std::function<void()>& call, const std::string& message) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const base::Error& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    };
    // Calls the factory directly, because the registry would look up the right factory for Sphere
    // and the refusal would not be reached.
    expectMessage([&] { registry.GetFactory(T::Cube).CreateStandardItem(Vector3(), T::Sphere); },
                  "Unexpected SketchItemType Sphere in BoxFactory");
    expectMessage([&] { registry.GetFactory(T::Column).CreateStandardItem(Vector3(), T::Platform); },
                  "Unexpected SketchItemType Platform in SteelFactory");
    // The cylinder factory refuses a foreign type with a different error class than the one
    // `ThrowInvalidType` raises, so it is checked by type here.
    EXPECT_THROW(registry.GetFactory(T::EquipmentVertical).CreateStandardItem(Vector3(), T::Cube),
                 base::NotImplementedError);
    // The edit mode comes back whatever fails.
    host.mode = SketchEditMode::Rotate;
    // Wall has no factory, so this creation fails with an exception at the lookup, before any item
    // exists.
    EXPECT_THROW(registry.CreateSketchItemFromMenu(T::Wall, Vector3()), base::NotImplementedError);
    EXPECT_EQ(host.mode, SketchEditMode::Rotate);
    EXPECT_TRUE(host.saved.empty());
    // Without a view nothing is made, nothing recorded, and the mode comes back.
    host.hasView = false;
    // The other way to fail: a null result instead of an exception. The edit mode has to be
    // restored on this path as well, which is why it is checked a second time.
    EXPECT_EQ(registry.CreateSketchItemFromMenu(T::Cube, Vector3()), nullptr);
    EXPECT_EQ(host.mode, SketchEditMode::Rotate);
    EXPECT_TRUE(host.saved.empty());
}

// Every step of the creation road, recorded in the order the road takes them.
class RecordingFactory final : public GenericSketchItemFactory {
public:
    using GenericSketchItemFactory::GenericSketchItemFactory;
    // Each override notes its name before it calls the base step, so the list gives the order in
    // which steps were entered, and a step that throws is still listed.
    std::vector<std::string> steps;
    // Sampled on entry to `SetColor`, the last overridable step the test expects. The deactivation
    // is no virtual step of its own, so this is how its place in the order is observed.
    bool activeAtColour = false;

    std::string_view ClassName() const override { return "RecordingFactory"; }
    // Needed only because the interface leaves it pure; the test goes straight to
    // `CreateSketchItem`.
    SketchItem* CreateStandardItem(const Vector3&, SketchItemType) override { return nullptr; }

protected:
    SketchItem* CreateSceneObject(SketchItemClass c, const ISketchItemDescriptor& d) override {
        steps.push_back("CreateSceneObject");
        return GenericSketchItemFactory::CreateSceneObject(c, d);
    }
    void TransferDescriptorValues(const ISketchItemDescriptor& d, SketchItem& item) override {
        steps.push_back("TransferDescriptorValues");
        GenericSketchItemFactory::TransferDescriptorValues(d, item);
    }
    void InitializeModificationBehaviour(SketchItem& item) override {
        steps.push_back("InitializeModificationBehaviour");
        GenericSketchItemFactory::InitializeModificationBehaviour(item);
    }
    void InitialiseSketchItemProperties(SketchItem& item, const descriptors::DynamicPropertyMap& a) override {
        steps.push_back("InitialiseSketchItemProperties");
        GenericSketchItemFactory::InitialiseSketchItemProperties(item, a);
    }
    // The road reaches this through the base class's `Initialise`, which is not overridden here. A
    // factory that overrides `Initialise` without calling this step would leave its items without
    // the plain handle behaviour.
    void InitialiseHandleBehaviour(SketchItem& item) override {
        steps.push_back("InitialiseHandleBehaviour");
        GenericSketchItemFactory::InitialiseHandleBehaviour(item);
    }
    void InitializeRenderInformation(SketchItem& item, const ISketchItemDescriptor& d) override {
        steps.push_back("InitializeRenderInformation");
        GenericSketchItemFactory::InitializeRenderInformation(item, d);
    }
    void FinishRenderInformationInitialization(SketchItem& item) override {
        steps.push_back("FinishRenderInformationInitialization");
        GenericSketchItemFactory::FinishRenderInformationInitialization(item);
    }
    void SetColor(SketchItem& item, const ISketchItemDescriptor& d) override {
        steps.push_back("SetColor");
        activeAtColour = !item.Deactivated();
        GenericSketchItemFactory::SetColor(item, d);
    }
};

TEST_F(SketchItemFactoryTest, TheCreationRoadTakesItsStepsInOrderAndDeactivatesLast) {
    // Used directly and not registered: it takes only the host from the registry, and the items it
    // makes skip the registry's step of adding them to the view.
    RecordingFactory factory(registry);
    descriptors::BoxDescriptor record;
    record.Type = T::Cube;
    record.Name = "Tank";
    record.Deactivated = true;
    record.LaserscanClippingMode = items::LaserscanClippingMode::Isolate;
    // Written with a capital letter and looked up below as "angle": the item finds its attributes
    // by the lower-case name.
    record.DynamicProperties["Angle"] = "90 deg";
    SketchItem* item = factory.CreateSketchItem(SketchItemClass::SketchCube, record);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(factory.steps,
              (std::vector<std::string>{"CreateSceneObject", "TransferDescriptorValues",
                                        "InitializeModificationBehaviour", "InitialiseSketchItemProperties",
                                        "InitialiseHandleBehaviour", "InitializeRenderInformation",
                                        "FinishRenderInformationInitialization", "SetColor"}));
    // Read together with the next check: the item was still active when its colour was set and is
    // inactive once the road has ended, so the deactivation came after the visible steps.
    EXPECT_TRUE(factory.activeAtColour);
    EXPECT_TRUE(item->Deactivated());
    EXPECT_EQ(item->Name(), "Tank");
    EXPECT_EQ(item->LaserscanClippingMode, items::LaserscanClippingMode::Isolate);
    EXPECT_EQ(item->DynamicProperties.at("angle"), "90 deg");
    EXPECT_NE(item->Target, nullptr);
    // The record road adds nothing to the view and records nothing.
    EXPECT_TRUE(host.saved.empty());

    // A template without an item of the class asked for.
    try {
        // The template path comes from the record's type and the class from the argument. Asking
        // for a sphere with a Cube record therefore finds a template that carries no such item,
        // and the message names both.
        factory.CreateSketchItem(SketchItemClass::SketchSphere, record);
        ADD_FAILURE() << "made";
    } catch (const base::ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Type [SketchSphere] not found in prefab at [Prefabs/Sketch/Cube]");
    }
    // A type without a template makes nothing.
    descriptors::ContainerDescriptor group;
    // PipingGroup does have a factory, so this is not the error for an unknown type: the factory
    // finds no template and the caller gets null, which it must be ready for.
    group.Type = T::PipingGroup;
    EXPECT_EQ(registry.CreateSketchItem(group), nullptr);
}

TEST_F(SketchItemFactoryTest, IdentitiesAndNamesFollowTheRecordAndTheCounter) {
    descriptors::SphereDescriptor record;
    record.Type = T::Sphere;
    record.Diameter = 0.5;
    const core::Guid uid = core::Guid::Parse("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9");
    record.ObjectId = uid;
    // Starting at 7 instead of 1 shows that the number comes from the host's counter and not from
    // a count the factory keeps.
    host.counter = 7;
    SketchItem* kept = registry.CreateSketchItem(record);
    // An empty GUID asks for a new identity, whereas the first item had to keep the one its record
    // carried.
    record.ObjectId = core::Guid();
    SketchItem* fresh = registry.CreateSketchItem(record);
    EXPECT_EQ(kept->Uid, uid);
    EXPECT_FALSE(fresh->Uid.IsEmpty());
    EXPECT_NE(fresh->Uid, uid);
    EXPECT_NE(kept->ElementId, fresh->ElementId);
    // The record has no name, so the scene object is called after the type with the counter behind
    // it, and each creation takes one number.
    EXPECT_EQ(kept->sceneObject().name(), "Sphere 7");
    EXPECT_EQ(fresh->sceneObject().name(), "Sphere 8");
}

// Records of every kind make items that write the same records again.
TEST_F(SketchItemFactoryTest, ItemsMadeFromRecordsWriteTheSameRecords) {
    const char* records[] = {
        R"({"LengthX":2.0,"LengthY":0.5,"LengthZ":3.0,"Type":100,"Position":{"X":1.0,"Y":2.0,"Z":3.0}})",
        R"({"LengthX":4.0,"LengthY":0.25,"LengthZ":1.0,"Type":340})",
        R"({"Diameter":0.75,"Length":2.5,"Type":101,"Rotation":{"X":0.0,"Y":90.0,"Z":0.0}})",
        R"({"Diameter":0.75,"Length":2.5,"Type":102})",
        R"({"Diameter":0.5,"Type":1050,"DynamicProperties":{"Weight":"3 kg"}})",
        R"({"Profile":7,"Length":2.0,"Type":310})",
        R"({"Profile":2,"Length":1.5,"Type":330})",
        R"({"Profile":1,"Length":4.0,"Type":320})",
        R"({"ChildItems":[{"Diameter":0.5,"Type":1050},{"LengthX":1.0,"LengthY":1.0,"LengthZ":1.0,"Type":100},
             {"ChildItems":[{"Profile":0,"Length":1.0,"Type":330}],"Type":3002}],"Type":3002,"Name":"Group"})",
    };
    for (const char* text : records) {
        SCOPED_TRACE(text);
        auto record = descriptors::DeserializeDescriptor(text);
        record->Color = math::types::Color(0.2F, 0.4F, 0.6F, 1.0F);
        // An item without a name of its own shows its scene object's name ("Cube 1"), which it then writes.
        ForEachRecord(*record, [](BaseDescriptor& d) { d.Name = "Item " + items::ToString(d.Type); });
        SketchItem* item = registry.CreateSketchItem(*record);
        ASSERT_NE(item, nullptr);
        auto written = item->Serialize();
        ASSERT_TRUE(written);
        // The identities are new, and containers take no colour of their own.
        const auto clear = [](BaseDescriptor& d) {
            d.ObjectId = core::Guid();
            d.Color = math::types::Color(0.2F, 0.4F, 0.6F, 1.0F);
        };
        ForEachRecord(*written, clear);
        ForEachRecord(*record, clear);
        // Positions and angles come back through the engine's single precision.
        const auto a = descriptors::DescriptorToJson(*written);
        const auto b = descriptors::DescriptorToJson(*record);
        // With equal sizes, and each expected member looked up below, an extra member in the
        // written record cannot go unnoticed.
        EXPECT_EQ(a.size(), b.size());
        for (const auto& [name, value] : b.items()) {
            // Compared axis by axis with a tolerance: an angle stored as a float rotation and read
            // back as degrees need not be exactly 90 again.
            if (name == "Position" || name == "Rotation") {
                for (const char* axis : {"X", "Y", "Z"}) {
                    EXPECT_NEAR(a[name][axis].get<double>(), value[axis].get<double>(), 1e-4) << name << axis;
                }
            } else if (name != "ChildItems") {
                EXPECT_EQ(a[name], value) << name;
            }
        }
    }
}

TEST_F(SketchItemFactoryTest, ContainersHoldTheirChildrenInOrderAndTakeNoColour) {
    // The container is red and its first child green on purpose: if the container handed its
    // colour down, the child would come out red.
    auto record = descriptors::DeserializeDescriptor(R"({"Type":3002,"Color":"#FF0000FF","ChildItems":[
        {"Type":100,"Name":"a","LengthX":1,"LengthY":1,"LengthZ":1,"Color":"#00FF00FF"},
        {"Type":1050,"Name":"b","Diameter":1},
        {"Type":3002,"Name":"c","ChildItems":[{"Type":100,"Name":"d","LengthX":1,"LengthY":1,"LengthZ":1}]}]})");
    auto* container = dynamic_cast<items::SketchItemContainer*>(registry.CreateSketchItem(*record));
    ASSERT_NE(container, nullptr);
    // An ASSERT, because the `GetChild` calls after it rely on these three children being there.
    ASSERT_EQ(container->ChildCount(), 3);
    EXPECT_EQ(container->GetChild(0)->Name(), "a");
    EXPECT_EQ(container->GetChild(1)->Name(), "b");
    auto* nested = dynamic_cast<items::SketchItemContainer*>(container->GetChild(2));
    ASSERT_NE(nested, nullptr);
    ASSERT_EQ(nested->ChildCount(), 1);
    EXPECT_EQ(nested->GetChild(0)->Name(), "d");
    EXPECT_NEAR(container->GetChild(0)->GetColor().g, 1.0F, 1e-6F);
    EXPECT_NEAR(container->GetChild(0)->GetColor().r, 0.0F, 1e-6F);

    // Leaves `ChildItems` out altogether instead of giving an empty list; the result has to be a
    // usable container with no children, not null.
    auto empty = descriptors::DeserializeDescriptor(R"({"Type":3002})");
    auto* none = dynamic_cast<items::SketchItemContainer*>(registry.CreateSketchItem(*empty));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->ChildCount(), 0);

    auto selection =
        descriptors::DeserializeDescriptor(R"({"Type":3003,"DynamicProperties":{"Weight":"1"}})");
    SketchItem* group = registry.CreateSketchItem(*selection);
    ASSERT_NE(dynamic_cast<items::SketchSelectionContainer*>(group), nullptr);
    // The record carried an attribute, yet the selection container must not take it over, unlike
    // the cube in the creation road test, which keeps its own.
    EXPECT_TRUE(group->DynamicProperties.empty());
}

TEST_F(SketchItemFactoryTest, ABraceClickedOnAWallIsTurnedToItAndStandsHalfItsLengthOff) {
    // A horizontal normal, as a vertical wall facing x has. The host's default points up and would
    // not show any turning towards the wall.
    host.normal = Vector3(1.0F, 0.0F, 0.0F);
    const Vector3 point(4.0F, 1.0F, 2.0F);
    SketchItem* brace = registry.CreateSketchItemFromMenu(T::Brace, point);
    ASSERT_NE(dynamic_cast<items::SketchBrace*>(brace), nullptr);
    const auto record = brace->Serialize();
    // The length matters for the position check further down, where half of it is the distance
    // from the wall.
    EXPECT_NE(descriptors::SerializeDescriptor(*record).find(R"("Profile":0,"Length":1.0)"),
              std::string::npos);
    EXPECT_EQ(Byte(record->Color.r), 178);
    EXPECT_EQ(Byte(record->Color.b), 214);
    const Vector3 origin = brace->transform().position();
    // Half the default length of 1.0 is added along the normal: 4.0 + 0.5 * 1.0 = 4.5. The y and z
    // of the click stay as they are, so the brace is not set down on its lowest point like the
    // items of the menu test.
    EXPECT_NEAR(origin.x, 4.5F, 1e-4F);
    EXPECT_NEAR(origin.y, 1.0F, 1e-4F);
    EXPECT_NEAR(origin.z, 2.0F, 1e-4F);
    // Its length runs along the wall's normal.
    const Vector3 along = brace->transform().right();
    // The absolute value accepts both directions, since the brace may run towards the wall or away
    // from it.
    EXPECT_NEAR(std::abs(along.x), 1.0F, 1e-4F);
}

// The view as the storage knows it.
class TestViewElement final : public model::elements::ISketchViewElement {
public:
    // The token comes from the element's own `lifetime` member, so it is tied to this one object.
    core::OwnerToken LifetimeToken() const override { return lifetime.Token(); }
    core::Lifetime lifetime;
};

TEST_F(SketchItemFactoryTest, AnItemBuiltAgainUnderItsGuidKeepsItsIdentifierInTheElementStorage) {
    model::elements::SketchElementStorage storage;
    TestViewElement viewElement;
    // Set together with `viewElement`, because the storage registers items with the view they
    // belong to. From here on the identifiers come from the storage instead of the registry's own
    // map.
    host.elements = &storage;
    host.viewElement = &viewElement;
    descriptors::SphereDescriptor record;
    record.Type = T::Sphere;
    record.Diameter = 0.5;
    SketchItem* first = registry.CreateSketchItem(record);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ElementId.Source, model::elements::ElementSource::Sketch);
    // Puts the GUID the first item was given into the record, which is what a record written by
    // that item would carry; with the field left empty the second item would get a new identity.
    record.ObjectId = first->Uid;
    // Copied before `DeleteItem`, so that nothing is read from the first item after its deletion.
    const auto id = first->ElementId;
    first->DeleteItem();
    SketchItem* again = registry.CreateSketchItem(record);
    EXPECT_EQ(again->ElementId, id);
    // The identifier has to lead to the new item; an entry still pointing at the deleted one would
    // keep the number right but the object wrong.
    EXPECT_EQ(storage.GetElement(id.Id()), again);
    // Another record gets an identifier of its own.
    record.ObjectId = core::Guid();
    EXPECT_NE(registry.CreateSketchItem(record)->ElementId, id);
}

// The older record of model objects kept as OBJ text: the model's text of the objects it still holds
// becomes the item's OBJ and MTL lines and its meshes; without a text the item stays without meshes.
TEST_F(SketchItemFactoryTest, AConvertedRecordTakesItsMeshesFromTheModelsObjTextOfItsObjects) {
    // The model's text arrives only after the routine has been resumed, so the test has to run
    // frames itself through this controller.
    core::ExecutionController executor;
    const core::Guid known = core::Guid::Parse("0c0ffee0-0000-0000-0000-000000000001");
    const core::Guid gone = core::Guid::Parse("0c0ffee0-0000-0000-0000-000000000002");
    const model::elements::ElementIdentifier object(4, model::elements::ElementSource::ThreeD);
    // Only `known` is entered in the model, while the record below names both GUIDs; `gone` stands
    // for an object the model no longer holds.
    host.modelObjects[known] = object;
    // Sets the host's text first, because the creation starts the request, and then runs the
    // frames that deliver it.
    const auto convert = [&](std::optional<ModelObjText> text) {
        host.objText = std::move(text);
        descriptors::ConvertedObjDescriptor record;
        record.Type = T::ConvertedObj;
        record.Name = "Converted";
        record.ObjectUids = std::vector<core::Guid>{known, gone};
        auto* item = dynamic_cast<items::SketchConvertedOBJ*>(registry.CreateSketchItem(record));
        // The host answers after one suspension; ten frames leave room for the steps around it and
        // still end when nothing arrives. A null item skips the loop and is reported by the
        // caller's ASSERT.
        for (int frame = 0; frame < 10 && item != nullptr; ++frame) {
            executor.Step();
            executor.EndOfFrame();
        }
        return item;
    };
    // One triangle whose faces give vertex and normal indices without texture coordinates. The
    // text starts with an empty line and mixes both kinds of line ending, so it tests the
    // splitting as well as the mesh.
    items::SketchConvertedOBJ* item = convert(ModelObjText{
        "\nmtllib ./Dummy.mtl\r\no Dummy\n\ng a\nv 0 0 0 1 0 0\nv 2 0 0 1 0 0\nv 0 2 0 1 0 0\n\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\n\nusemtl material0\n"
        "f 1//1 2//2 3//3\n",
        "\nnewmtl material0\nKd 1 0 0\n"});
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(host.textAsked, std::vector<model::elements::ElementIdentifier>{object}) << "only objects it holds";
    EXPECT_EQ(item->ObjectUids, std::vector<model::elements::ElementIdentifier>{object});
    ASSERT_GE(item->ObjCommands.size(), 3U);
    // Index 0 is the empty line the text starts with. This line ended in a carriage return and a
    // line feed, and neither may remain in the stored command.
    EXPECT_EQ(item->ObjCommands[1], "mtllib ./Dummy.mtl");
    EXPECT_EQ(item->ObjCommands[2], "o Dummy");
    // Splitting at the line feeds keeps the empty pieces at both ends: the text begins and ends
    // with one, so two lines of content give four entries.
    EXPECT_EQ(item->MtlCommands, (std::vector<std::string>{"", "newmtl material0", "Kd 1 0 0", ""}));
    EXPECT_EQ(item->sceneObject().GetComponentsInChildren<items::PlyRenderInformation>().size(), 1U);

    // The model gives no text this time. The item itself is still made and kept, with neither
    // commands nor meshes.
    items::SketchConvertedOBJ* without = convert(std::nullopt);
    ASSERT_NE(without, nullptr);
    EXPECT_TRUE(without->ObjCommands.empty());
    EXPECT_TRUE(without->sceneObject().GetComponentsInChildren<items::PlyRenderInformation>().empty());
}

}  // namespace
}  // namespace qzr::sketches::factories
