#include "sketches/properties/SketchProperties.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "core/units/UnitSystemConverter.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "math/conversions/CoordinateConversions.h"
#include "model/meshes/MeshCache.h"
#include "sketches/edit/SketchUtils.h"
#include "sketches/items/SketchItemKit.h"
#include "sketches/items/SketchParametricSymbol.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/items/SketchPlatform.h"
#include "sketches/items/SketchShapeItems.h"
#include "sketches/items/SketchSteel.h"
#include "sketches/piping/PipingNodeProperties.h"
#include "sketches/piping/PipingSpecification.h"
#include "sketches/routing/RoutingElement.h"

namespace qzr::sketches::properties {
namespace {

using items::SketchItemType;
using math::types::Color;
using math::types::Quaternion;
using math::types::Vector3;
using Filter = SketchPropertyUtils::InputFilter;

// Counts the undo steps the properties record.
class RecordingContext final : public ISketchPropertiesContext {
public:
    // Runs on for the whole test and is not reset between edits. Tests that follow earlier edits
    // therefore compare the difference from a value noted beforehand.
    int Steps = 0;
    // The item is ignored, so the counter tells how many steps were recorded but not for which
    // item.
    void RecordChange(items::SketchItem&) override { ++Steps; }
    void RequestResponsiveUpdate() override {}
    void RepositionHandles(items::SketchItem&) override {}
    bool HasLaserscanAspect() const override { return false; }
};

// GoogleTest builds a new fixture object for each test, so every test starts with an empty view
// and a step count of 0.
class SketchPropertiesTest : public ::testing::Test {
protected:
    // The unit is set through a static call and outlives the fixture. Without this, a test that
    // ends in millimetres would change the lengths the next one sees.
    void TearDown() override { core::UnitSystemConverter::SetUnit(core::UnitType::m); }

    // Makes an item below the view with fixed sizes, and expected values in the tests depend on
    // them. A box of {2, 1, 3} has its height along the scene's y, so it shows "Scale X" 2.00,
    // "Scale Y" 3.00 and "Scale Z" 1.00.
    items::SketchItem* Make(SketchItemType type) {
        // Half intensity becomes 80 in hexadecimal (0.5 * 255 = 127.5, taken as 128) and full
        // alpha FF, which gives the "808080FF" expected for "Color".
        const Color grey{0.5F, 0.5F, 0.5F, 1};
        switch (type) {
            case SketchItemType::EquipmentHorizontal:
            case SketchItemType::EquipmentVertical:
                return kit.CreateEquipment(view, type, 1.0F, 2.0F, {}, grey);
            case SketchItemType::Sphere:
                return kit.CreateSphere(view, 1.5F, {}, grey);
            case SketchItemType::Column:
            case SketchItemType::Brace:
                return kit.CreateSteel(view, type, 3.0F, items::SteelProfiles::HEB200, {}, grey);
            case SketchItemType::Platform:
                // Two columns by two rows is also the smallest grid, which lets a test press
                // "Col-" straight away and see the lower limit hold.
                return kit.CreatePlatform(view, 2, 2, items::SteelProfiles::HEB160, {});
            case SketchItemType::Container:
                return kit.CreateContainer(view, "Folder");
            default:
                // Kinds without a case of their own end here, among them the cube, the slab and
                // the ground plate, so all three have the same size.
                return kit.CreateBox(view, type, {2, 1, 3}, {}, grey);
        }
    }
    // Passes the one shared context along, so edits on different items of a test add to the same
    // step count.
    SketchProperties& Properties(items::SketchItem& item) { return *PropertiesOf(item, context); }
    // The keys the attribute view lists, in order.
    static std::vector<std::string> Listed(SketchProperties& properties) {
        std::vector<std::string> keys;
        for (const auto& [key, attribute] : properties.Attributes().Attributes()) {
            // Hidden attributes can still be found by key. "Deactivated" is one: the tests read
            // and set it on a cube, yet it is absent from the cube's expected list.
            if (!attribute->Hidden()) {
                keys.push_back(key);
            }
        }
        return keys;
    }
    // The key has to exist. A missing one is reported by name, but the expectation does not end
    // the function, because GoogleTest's fatal ASSERT forms work only in functions that return
    // void.
    static IAttributeValueProvider& At(SketchProperties& properties, const std::string& key) {
        IAttributeValueProvider* found = properties.Attributes().Find(key);
        EXPECT_NE(found, nullptr) << key;
        return *found;
    }

    // The order of these members matters, since they are initialised from top to bottom: the cache
    // needs the storage, the view needs the scene, the controller needs the view, and the kit
    // needs both cache and controller. Destruction runs the other way, so the kit goes before the
    // cache whose address it was given.
    engine::Scene scene;
    std::shared_ptr<model::streaming::MeshStorage> storage =
        std::make_shared<model::streaming::MeshStorage>();
    model::meshes::MeshCache cache{storage};
    engine::SceneObject* view = scene.CreateObject("View");
    items::SketchItemsController* controller = view->AddComponent<items::SketchItemsController>();
    items::SketchItemKit kit{items::SketchRenderServices{&cache, nullptr}, controller};
    std::shared_ptr<RecordingContext> context = std::make_shared<RecordingContext>();
};

// Which attributes each kind lists.
TEST_F(SketchPropertiesTest, EachKindListsItsOwnAttributes) {
    const std::vector<std::string> placement = {"Position X", "Position Y", "Position Z"};
    const std::vector<std::string> rotation = {"Rotation X", "Rotation Y", "Rotation Z"};
    // Joins the parts in the order given. The lists are later compared as vectors, so a wrong
    // order fails just as a missing or an extra key does.
    auto join = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& part : parts) {
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    };
    // Only for kinds that start with these three keys. The sphere, the column and the platform
    // list "Task" further down and so write out their own beginning.
    const std::vector<std::string> head = {"Task", "Color", "Name"};
    // The cases differ where the kinds do: a ground plate has no "Scale Z", and the second size of
    // equipment is "Height" when it stands and "Length" when it lies.
    const struct {
        SketchItemType Type;
        std::vector<std::string> Keys;
    } cases[] = {
        {SketchItemType::Cube, join({head, placement, {"Scale X", "Scale Y", "Scale Z"}, rotation})},
        {SketchItemType::Slab, join({head, placement, {"Scale X", "Scale Y", "Scale Z"}, rotation})},
        {SketchItemType::GroundPlate, join({head, placement, {"Scale X", "Scale Y"}, rotation})},
        {SketchItemType::EquipmentVertical, join({head, placement, rotation, {"Diameter", "Height"}})},
        {SketchItemType::EquipmentHorizontal, join({head, placement, rotation, {"Diameter", "Length"}})},
        {SketchItemType::Sphere, join({{"Color", "Name"}, placement, {"Task", "Diameter"}})},
        {SketchItemType::Column, join({{"Profile", "Name"}, placement, rotation, {"Task", "Scale X"}})},
        {SketchItemType::Container, join({head, placement, rotation, {"Objects", "Containers"}})},
        {SketchItemType::Platform, join({{"Color", "Name", "Scale X", "Scale Y", "Scale Z"},
                                         placement,
                                         rotation,
                                         {"Task", "Profile", "Columns", "Rows"}})},
    };
    for (const auto& c : cases) {
        items::SketchItem* item = Make(c.Type);
        // Ends the test here, because the next line dereferences the item.
        ASSERT_NE(item, nullptr) << items::ToString(c.Type);
        EXPECT_EQ(Listed(Properties(*item)), c.Keys) << items::ToString(c.Type);
    }
}

// What a new item shows: its name, colour, bottom and size in the attributes' recipes and flags.
TEST_F(SketchPropertiesTest, DefaultsShowTheItemsStateWithTheRecipesAndFlagsOfEachAttribute) {
    items::SketchItem* box = Make(SketchItemType::Cube);
    // The box is 1 high and placed by its centre, so a centre at y = 0.5 puts its bottom on y = 0.
    box->transform().setPosition({1, 0.5F, 2});
    box->setName("Tank");
    SketchProperties& properties = Properties(*box);
    // The position fields describe the bottom of the item, not its centre, hence y = 0 here. The
    // expected text comes from the same conversion the scene coordinates go through, so no offset
    // is written into the test.
    const double x = math::Extensions::ToLargeEngineeringCoordinates(Vector3{1, 0, 2}).X;
    // Units marks the fields that follow the user's length unit, which the rotation does not.
    // Saved marks those serialized with the attributes, here "Task" alone.
    const struct {
        std::string Key;
        std::string Value;
        Filter Input;
        bool Units;
        bool Saved;
    } cases[] = {
        {"Task", "Sketching", Filter::None, false, true},
        {"Deactivated", "false", Filter::None, false, false},
        {"Color", "808080FF", Filter::None, false, false},
        {"Name", "Tank", Filter::None, false, false},
        {"Position X", SketchPropertyUtils::Format(x), Filter::Decimal, true, false},
        {"Scale X", "2.00", Filter::UnsignedDecimal, true, false},
        {"Scale Y", "3.00", Filter::UnsignedDecimal, true, false},
        {"Scale Z", "1.00", Filter::UnsignedDecimal, true, false},
        {"Rotation Z", "0.00", Filter::Decimal, false, false},
    };
    for (const auto& c : cases) {
        IAttributeValueProvider& attribute = At(properties, c.Key);
        // The fallback text keeps an attribute without a value apart from one whose value is an
        // empty text.
        EXPECT_EQ(attribute.Value().value_or("<none>"), c.Value) << c.Key;
        EXPECT_EQ(SketchPropertyUtils::FilterOf(attribute.Definition()), c.Input) << c.Key;
        EXPECT_EQ(attribute.ConsiderUserUnits(), c.Units) << c.Key;
        EXPECT_EQ(attribute.SerializeDisabled(), !c.Saved) << c.Key;
        EXPECT_FALSE(attribute.Deletable()) << c.Key;
    }
    EXPECT_EQ(At(properties, "Rotation X").DefaultUnit(), attributes::DefaultUnits::Deg);
    EXPECT_EQ(At(properties, "Rotation X").QuantityName().value_or(""), "plane angle");
    EXPECT_EQ(SketchPropertyUtils::FilterOf(SketchPropertyUtils::InputInt()), Filter::Integer);
    EXPECT_EQ(context->Steps, 0) << "showing records nothing";
}

// What a typed text keeps of its characters in each kind of field.
TEST_F(SketchPropertiesTest, InputFiltersKeepOnlyTheCharactersOfTheirKind) {
    // Filtering drops characters and does not interpret the number: "1.5e3" as an integer loses
    // the point and the e and becomes 153, not 1500. A decimal comma passes the unsigned filter,
    // while the minus sign does not.
    const struct {
        Filter Input;
        std::string Typed;
        std::string Kept;
    } cases[] = {
        {Filter::Decimal, "-2a.5", "-2.5"},       {Filter::UnsignedDecimal, "-2,5", "2,5"},
        {Filter::Integer, "1.5e3", "153"},        {Filter::Integer, "-7", "-7"},
        {Filter::None, "Pump -1 a", "Pump -1 a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SketchPropertyUtils::ApplyFilter(c.Input, c.Typed), c.Kept) << c.Typed;
    }
}

// Lengths are shown and typed in the user's unit and kept in metres; whole numbers and the smallest value
// are held to.
TEST_F(SketchPropertiesTest, LengthsAreShownAndTypedInTheUsersUnit) {
    items::SketchItem* box = Make(SketchItemType::Cube);
    SketchProperties& properties = Properties(*box);
    // Switched after the attributes were made, so the conversion has to happen when a value is
    // shown or typed, not when the attribute is created.
    core::UnitSystemConverter::SetUnit(core::UnitType::mm);
    IAttributeValueProvider& scale = At(properties, "Scale X");
    // The box is 2 m wide, so 2 * 1000 gives 2000.00. The way back divides: 1500 mm become 1.5 m,
    // without padding to two decimals.
    EXPECT_EQ(SketchPropertyUtils::ToShown(scale), "2000.00");
    EXPECT_EQ(SketchPropertyUtils::FromShown(scale, "1500"), "1.5");
    EXPECT_EQ(SketchPropertyUtils::FromShown(scale, "-3"), "0") << "not below 0";
    EXPECT_EQ(SketchPropertyUtils::FromShown(scale, "abc"), "abc") << "left to the edit to refuse";
    EXPECT_EQ(SketchPropertyUtils::ToShown(At(properties, "Rotation Z")), "0.00") << "angles keep degrees";
    core::UnitSystemConverter::SetUnit(core::UnitType::m);
    EXPECT_EQ(SketchPropertyUtils::FromShown(scale, "1.234"), "1.23") << "two decimals";
}

// Edits through the attributes: each accepted one changes the item and is one undo step; a text that does
// not parse, or a size of (almost) zero, changes nothing.
TEST_F(SketchPropertiesTest, EditsChangeTheItemAsOneUndoStepAndRefuseWhatDoesNotParse) {
    items::SketchItem* box = Make(SketchItemType::Cube);
    SketchProperties& properties = Properties(*box);
    // Works out the bottom from the scene instead of reading the attribute, so the check does not
    // rest on the code under test showing its own value. Half the height is taken off the centre,
    // and the scene's y becomes the engineering Z.
    const auto bottomZ = [&] {
        Vector3 bottom = box->transform().position();
        bottom.y -= edit::CalculateTotalBounds(box->sceneObject()).size().y / 2.0F;
        return math::Extensions::ToLargeEngineeringCoordinates(bottom).Z;
    };
    // The cases run in this order on one box, and later checks see their combined result. A colour
    // may come as six digits, or as eight with a leading #. The sizes 0 and 0.00001 are both
    // refused and leave the step count as it was.
    const struct {
        std::string Key;
        std::string Text;
        int Steps;
    } cases[] = {
        {"Name", "Pump", 1},       {"Position Z", "2.5", 1}, {"Position Z", "x", 0}, {"Scale X", "0", 0},
        {"Scale X", "0.00001", 0}, {"Scale Y", "4", 1},      {"Color", "ff0000", 1}, {"Color", "zz", 0},
        {"Color", "#00FF00FF", 1}, {"Rotation Z", "90", 1},
    };
    for (const auto& c : cases) {
        const int before = context->Steps;
        At(properties, c.Key).SetValue(c.Text);
        EXPECT_EQ(context->Steps - before, c.Steps) << c.Key << " = " << c.Text;
    }
    EXPECT_EQ(box->Name(), "Pump");
    // Still 2.5 after the later cases, because "Scale Y" changes the depth and "Rotation Z" turns
    // the box about the vertical, so neither alters its height.
    EXPECT_NEAR(bottomZ(), 2.5, 1e-3);
    // Green comes from the last accepted colour, "#00FF00FF", which replaced the red set before
    // it.
    EXPECT_NEAR(box->GetColor().g, 1.0F, 1e-3F);
    EXPECT_EQ(At(properties, "Scale Y").Value().value_or(""), "4.00");
    // Takes the absolute value, so a quarter turn passes with either sign of the angle.
    EXPECT_NEAR(std::abs(math::Extensions::ToEngineeringRotation(box->transform().localRotation()).Z), 90.0,
                1e-2);

    // Deactivated takes a Boolean in any case and nothing else.
    At(properties, "Deactivated").SetValue(std::string("TRUE"));
    EXPECT_TRUE(box->Deactivated());
    At(properties, "Deactivated").SetValue(std::string("yes"));
    EXPECT_TRUE(box->Deactivated());
}

// A refresh writes the item's state without running any edit; the name is not taken again.
TEST_F(SketchPropertiesTest, ARefreshShowsTheItemWithoutRecording) {
    items::SketchItem* box = Make(SketchItemType::Cube);
    box->setName("Tank");
    SketchProperties& properties = Properties(*box);
    // Position and name are both changed on the item directly, behind the attributes, so that the
    // refresh below has one value to take over and one to leave alone.
    box->transform().setPosition({4, 0.5F, 0});
    box->setName("Renamed elsewhere");
    // Goes through the item rather than the properties object, so this also checks that the item
    // reaches the component attached to it.
    box->UpdateSketchItemProperties();
    EXPECT_EQ(context->Steps, 0);
    EXPECT_EQ(
        At(properties, "Position X").Value().value_or(""),
        SketchPropertyUtils::Format(math::Extensions::ToLargeEngineeringCoordinates(Vector3{4, 0, 0}).X));
    EXPECT_EQ(At(properties, "Name").Value().value_or(""), "Tank");
}

// The kinds' own edits: equipment height, container counts, platform columns.
TEST_F(SketchPropertiesTest, KindsEditTheirOwnAttributesAndEntries) {
    items::SketchItem* vessel = Make(SketchItemType::EquipmentVertical);
    SketchProperties& vesselProperties = Properties(*vessel);
    // The vessel is made 2 high and set to 3. To keep its bottom in place the centre has to rise
    // by (3 - 2) / 2 = 0.5.
    const float y0 = vessel->transform().localPosition().y;
    At(vesselProperties, "Height").SetValue(std::string("3"));
    EXPECT_EQ(At(vesselProperties, "Height").Value().value_or(""), "3.00");
    EXPECT_NEAR(vessel->transform().localPosition().y - y0, 0.5F, 1e-4F) << "raised by half the change";

    auto* folder = static_cast<items::SketchItemContainer*>(Make(SketchItemType::Container));
    folder->Add(*Make(SketchItemType::Cube));
    folder->Add(*Make(SketchItemType::Cube));
    // A nested container adds to "Containers" and not to "Objects", which is why three entries are
    // expected as 2 and 1.
    folder->Add(*Make(SketchItemType::Container));
    SketchProperties& folderProperties = Properties(*folder);
    folderProperties.Refresh();
    EXPECT_EQ(At(folderProperties, "Objects").Value().value_or(""), "2");
    EXPECT_EQ(At(folderProperties, "Containers").Value().value_or(""), "1");
    EXPECT_TRUE(At(folderProperties, "Objects").Definition().ReadOnly);

    auto* platform = static_cast<items::SketchPlatform*>(Make(SketchItemType::Platform));
    SketchProperties& platformProperties = Properties(*platform);
    EXPECT_EQ(platformProperties.PropertyList.ToString(), "SketchPropertiesList: 5, [0] = Reactivate items");
    // Runs the handler of the entry with this identity. The cast is unchecked, so pass only
    // identities of buttons. An unknown identity clicks nothing, and for "Col-" only the step
    // count would show it, as the platform has two columns either way.
    auto click = [&](const std::string& id) {
        for (SketchItemProperty* entry : platformProperties.PropertyList.List()) {
            if (entry->ID == id) {
                static_cast<SketchItemButtonProperty*>(entry)->OnClick("");
            }
        }
    };
    const int before = context->Steps;
    click("Col-");
    EXPECT_EQ(platform->Columns(), 2) << "never below two";
    EXPECT_EQ(context->Steps, before + 1) << "and still a step";
    click("Row+");
    EXPECT_EQ(platform->Rows(), 3);
    // This test creates no ExecutionController, so the typed count is applied within the call and
    // can be checked on the next line. With frames running it would have to wait.
    At(platformProperties, "Columns").SetValue(std::string("5"));
    EXPECT_EQ(platform->Columns(), 5);
    At(platformProperties, "Columns").SetValue(std::string("many"));
    EXPECT_EQ(platform->Columns(), 2) << "no whole number counts as 0, raised to the smallest grid";
    // The bounds lie along the scene's axes, so this is the platform's own width only while it is
    // not turned.
    const auto wide = [&] { return edit::CalculateTotalBounds(platform->sceneObject()).size().x; };
    const float width = wide();
    const float nearSide = edit::CalculateTotalBounds(platform->sceneObject()).min().x;
    const int stepsBefore = context->Steps;
    // The size is passed as text, as a user would type it. The tolerance of 0.01 leaves room for
    // the digits the text form drops.
    At(platformProperties, "Scale X").SetValue(SketchPropertyUtils::Format(width + 2.0F));
    EXPECT_NEAR(wide(), width + 2.0F, 1e-2F) << "the grid is 2 m wider";
    EXPECT_NEAR(edit::CalculateTotalBounds(platform->sceneObject()).min().x, nearSide, 1e-2F)
        << "towards +x: the near side stays";
    EXPECT_EQ(context->Steps, stepsBefore + 1);
    // "Scale Y" of a platform turned a quarter about the vertical: it grows along its own axis, which
    // runs along the scene's x now, and its near side along that axis stays.
    const Quaternion unturned = platform->transform().localRotation();
    platform->transform().setLocalRotation(Quaternion::AngleAxis(90, Vector3::up));
    // Measured while turned and before the edit, so that it can be compared with the grown bounds
    // below.
    const auto turned = edit::CalculateTotalBounds(platform->sceneObject());
    // The platform's own depth can be read off the scene's z only when it is not turned, so it is
    // turned back for the measurement. The quarter turn has to be restored before returning, or
    // the edit below would act on an unturned platform.
    const float depth = [&] {
        platform->transform().setLocalRotation(unturned);
        const float z = edit::CalculateTotalBounds(platform->sceneObject()).size().z;
        platform->transform().setLocalRotation(Quaternion::AngleAxis(90, Vector3::up));
        return z;
    }();
    At(platformProperties, "Scale Y").SetValue(SketchPropertyUtils::Format(depth + 1.0F));
    const auto grown = edit::CalculateTotalBounds(platform->sceneObject());
    EXPECT_NEAR(grown.size().x, turned.size().x + 1.0F, 1e-2F) << "its depth lies along the scene's x";
    // After the quarter turn the scene's z carries the platform's own width, which a change of
    // depth must leave alone.
    EXPECT_NEAR(grown.size().z, turned.size().z, 1e-2F);
    // Which end of the scene's x is the near side depends on the direction of the turn, so either
    // may stay. If the minimum stays, the shifts are 0 and 1 and the smaller one is 0; if the
    // platform grew evenly to both sides, they would be 0.5 each and the check would fail.
    EXPECT_NEAR(std::min(std::abs(grown.min().x - turned.min().x), std::abs(grown.max().x - turned.max().x)),
                0.0F, 1e-2F)
        << "one side stays";
    platform->transform().setLocalRotation(unturned);
    At(platformProperties, "Profile").SetValue(std::string("HEB600"));
    EXPECT_EQ(platform->SteelProfile(), items::SteelProfiles::HEB600);

    // "Scale Z" of a turned platform: 2 m higher, the bottom where it was, the slabs on the columns' tops,
    // the turn kept, one step.
    platform->transform().setLocalRotation(Quaternion::AngleAxis(30, Vector3::up));
    // A turn about the vertical changes the extent along x and z but not along y, so heights
    // measured this way hold for the turned platform too.
    const auto box = [&] { return edit::CalculateTotalBounds(platform->sceneObject()); };
    const auto before3 = box();
    const int heightSteps = context->Steps;
    At(platformProperties, "Scale Z").SetValue(SketchPropertyUtils::Format(before3.size().y + 2.0F));
    EXPECT_NEAR(box().size().y, before3.size().y + 2.0F, 1e-2F);
    EXPECT_NEAR(box().min().y, before3.min().y, 1e-3F) << "the bottom stays";
    EXPECT_NEAR(box().max().y, before3.max().y + 2.0F, 1e-3F);
    // Compared with the platform's new top, so lengthening the columns without lifting the slabs
    // would fail here.
    for (const items::SketchSlab* slab : platform->ContainedSlabs()) {
        const auto slabBox = edit::CalculateTotalBounds(slab->sceneObject());
        EXPECT_NEAR(slabBox.max().y, box().max().y, 1e-2F) << "the slabs stay on top";
    }
    EXPECT_NEAR(
        Quaternion::Angle(platform->transform().localRotation(), Quaternion::AngleAxis(30, Vector3::up)),
        0.0F, 1e-3F);
    EXPECT_EQ(context->Steps, heightSteps + 1);
    // The step count was checked before this line; what matters here is that the height reached by
    // the previous edit remains.
    At(platformProperties, "Scale Z").SetValue(std::string("0.00001"));
    EXPECT_NEAR(box().size().y, before3.size().y + 2.0F, 1e-2F) << "a size below 0.0001 changes nothing";
}

// While frames run, a typed "Columns" or "Rows" waits for the next frames; an edit of another field in
// between is applied at once, and a count whose platform went in the meantime is dropped.
TEST_F(SketchPropertiesTest, APlatformsTypedCountWaitsForTheNextFramesAndOtherEditsDoNot) {
    // It is not handed to anything: that it exists is enough for a typed count to become a routine
    // on it instead of being applied at once.
    core::ExecutionController frames;
    // Frames until the condition holds, within a deadline.
    const auto framesUntil = [&](const std::function<bool()>& done) {
        // The condition is tested before each frame, so one that already holds costs no frame. The
        // limit of 100 makes a count that never arrives fail the test instead of hanging it.
        for (int frame = 0; frame < 100 && !done(); ++frame) {
            frames.Step();
            frames.EndOfFrame();
        }
        return done();
    };
    auto* platform = static_cast<items::SketchPlatform*>(Make(SketchItemType::Platform));
    SketchProperties& properties = Properties(*platform);
    const int before = context->Steps;
    At(properties, "Columns").SetValue(std::string("5"));
    At(properties, "Name").SetValue(std::string("Deck"));
    EXPECT_EQ(platform->Name(), "Deck") << "another field is applied at once";
    EXPECT_EQ(platform->Columns(), 2) << "the count waits";
    // The one step so far belongs to the name. The count adds its own step when it is applied, not
    // when it is typed.
    EXPECT_EQ(context->Steps, before + 1);
    ASSERT_TRUE(framesUntil([&] { return platform->Columns() == 5; }));
    // Five columns in each of the two rows the platform was made with, 10 in all.
    EXPECT_EQ(platform->ContainedColumns().size(), 5U * 2U);
    EXPECT_EQ(context->Steps, before + 2) << "the count is one step";
    EXPECT_EQ(At(properties, "Columns").Value().value_or(""), "5");

    // Taken alone this text would count as 0 and give the smallest grid, so a result of 4 shows
    // that the later count replaced it.
    At(properties, "Rows").SetValue(std::string("many"));
    At(properties, "Rows").SetValue(std::string("4"));
    // Waits until no routine is left, not until the rows read 4, so that a leftover of the earlier
    // count could not still arrive after the check.
    ASSERT_TRUE(framesUntil([&] { return frames.RoutineCount() == 0; }));
    EXPECT_EQ(platform->Rows(), 4) << "the last typed count wins";

    At(properties, "Rows").SetValue(std::string("7"));
    // Destroys the platform while its count is still waiting. From here on neither the platform
    // nor its properties may be touched, so only the routine count is checked.
    scene.DestroyImmediate(&platform->sceneObject());
    EXPECT_TRUE(framesUntil([&] { return frames.RoutineCount() == 0; })) << "dropped without harm";
}

// The attributes a sketch file stored come back, and those saved with the item go into its record.
TEST_F(SketchPropertiesTest, StoredAttributesAreTakenUpAndSavedOnesReachTheItemsRecord) {
    items::SketchItem* stored = Make(SketchItemType::Column);
    // Written before the properties are made, as with an item just loaded. "Task" would otherwise
    // start as "Sketching", and "Owner" is no attribute a column lists by itself.
    stored->DynamicProperties.insert_or_assign("Task", std::string("Piping"));
    stored->DynamicProperties.insert_or_assign("Owner", std::string("Unit 3"));
    SketchProperties& properties = Properties(*stored);
    EXPECT_EQ(At(properties, "Task").Value().value_or(""), "Piping") << "a stored task is kept";
    EXPECT_EQ(At(properties, "Owner").Value().value_or(""), "Unit 3");
    // An edit of an attribute that is saved with the item goes on to the item's record at once,
    // without a separate save.
    At(properties, "Profile").SetValue(std::string("HEB500"));
    EXPECT_EQ(stored->DynamicProperties.at("Profile").value_or(""), "HEB500") << "saved with the item";
    EXPECT_FALSE(stored->DynamicProperties.contains("Name")) << "the name has a field of its own";
    EXPECT_FALSE(stored->DynamicProperties.contains("Position X"));

    items::SketchItem* fresh = Make(SketchItemType::Cube);
    // Called for its effect: creating the properties puts the default task into the item's record.
    Properties(*fresh);
    EXPECT_EQ(fresh->DynamicProperties.at("Task").value_or(""), "Sketching");
}

// Covers the opposite direction to the panel edits: the symbol changes its own parameter, and both
// the attribute and the stored record have to follow without the panel recording a step.
TEST_F(SketchPropertiesTest, AParameterTheSymbolSetsItselfIsShownWithoutAnUndoStepOfThePanels) {
    auto* symbol = kit.CreateParametricSymbol(view, "Valve.xlsx", "A", {}, {}, Color{1, 0, 0, 1});
    // Stored under the full key with its prefix, whereas SetWithPrefix below takes the bare
    // "Length" and arrives at the same entry.
    symbol->DynamicProperties.insert_or_assign("Symbol Attributes/Length", std::string("1 m"));
    int drawn = 0;
    // Stands in for the building of shapes and only counts the calls. It is installed before the
    // properties are made, so the single call expected at the end also shows that making them
    // draws nothing.
    symbol->ShapesForProperties = [&drawn](const descriptors::DynamicPropertyMap&) {
        ++drawn;
        return items::SketchParametricSymbol::Shapes{};
    };
    SketchProperties& properties = Properties(*symbol);
    EXPECT_EQ(At(properties, "Symbol Attributes/Length").Value().value_or(""), "1 m");
    // As a parameter handle's drag step does it.
    symbol->SetWithPrefix("Length", "2.5 m");
    EXPECT_EQ(At(properties, "Symbol Attributes/Length").Value().value_or(""), "2.5 m");
    EXPECT_EQ(symbol->DynamicProperties.at("Symbol Attributes/Length").value_or(""), "2.5 m");
    EXPECT_EQ(drawn, 1) << "drawn again once, by the symbol";
    EXPECT_EQ(context->Steps, 0) << "the drag records its own step when it ends";
}

// The entry list: identities are unique, and its text form names the first entry.
TEST_F(SketchPropertiesTest, TheEntryListKeepsIdentitiesUnique) {
    // The list takes plain pointers, here to entries on the stack, so it must not delete them.
    SketchPropertiesList list;
    EXPECT_EQ(list.ToString(), "SketchPropertiesList: 0");
    SketchItemButtonProperty a("Col+", "", "+1 Column", SketchItemPropertyType::TextButton);
    // Same identity as the first entry but another caption; the identity alone decides that it is
    // refused.
    SketchItemButtonProperty b("Col+", "", "again", SketchItemPropertyType::TextButton);
    SketchItemProperty c("Info", "text");
    EXPECT_TRUE(list.Add(&a));
    EXPECT_FALSE(list.Add(&b));
    EXPECT_TRUE(list.Add(&c));
    // Removal does not go by identity: this entry shares "Col+" with the first one but was never
    // added, so nothing is removed and the list still holds two.
    EXPECT_FALSE(list.Remove(&b));
    list.Set("Info", "changed");
    EXPECT_TRUE(list.IsDirty);
    EXPECT_EQ(list.Get("Info").value_or(""), "changed");
    EXPECT_EQ(list.ToString(), "SketchPropertiesList: 2, [0] = Col+");
    EXPECT_EQ(c.ToString(), "Info(Label)");
    // A paging list is shown read-only whatever its choices.
    PropertyPagingList paging("Profile", "HEB100", SketchItemPropertyType::SteelProfilePagingList,
                              {"HEB100", "HEB120"});
    EXPECT_FALSE(paging.IsEditable());
    EXPECT_EQ(paging.Value(), "HEB100");
}

// The piping choices: the nominal size within 0.0001 of a diameter by its name (none for a size the
// table lacks), the end preparations by name; neither is saved with the item nor deletable.
TEST(SketchPropertyUtilsTest, PipingChoicesShowTheMatchingSizeAndEndPreparation) {
    piping::PipingSpecification specification;
    for (const auto& [name, diameter] : {std::pair<const char*, float>{"DN50", 0.0603F}, {"DN80", 0.0889F}}) {
        piping::PipingDiameter row;
        row.Name = name;
        row.Diameter = diameter;
        specification.NPDs.push_back(row);
    }
    // The second and the last row lie on either side of the tolerance: 0.08895 is 0.00005 away
    // from 0.0889 and matches, 0.0891 is 0.0002 away and does not. The 0.07 lies between the two
    // table sizes, and the nearest one is not taken instead.
    const struct {
        float Diameter;
        std::string Shown;
    } cases[] = {{0.0889F, "DN80"}, {0.08895F, "DN80"}, {0.0603F, "DN50"}, {0.07F, ""}, {0.0891F, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(SketchPropertyUtils::FindDiameterEntry(specification, c.Diameter), c.Shown) << c.Diameter;
    }
    SketchItemAttributeStore store(model::elements::ElementIdentifier(1, model::elements::ElementSource::Sketch));
    IAttributeValueProvider& size = SketchPropertyUtils::CreateDiameter(store, "Diameter", specification, 0.0603F);
    EXPECT_EQ(size.Value(), std::optional<std::string>("DN50"));
    ASSERT_NE(size.Definition().CodeList, nullptr);
    ASSERT_EQ(size.Definition().CodeList->Entries.size(), 2U);
    // The choices keep the order of the specification's rows, so the second row is the second
    // entry.
    EXPECT_EQ(size.Definition().CodeList->Entries[1]->Value, "DN80");
    EXPECT_TRUE(size.SerializeDisabled());
    EXPECT_FALSE(size.Deletable());
    // The attribute is created even though no row fits 0.5; it merely has no size to show.
    IAttributeValueProvider& unknown = SketchPropertyUtils::CreateDiameter(store, "Other", specification, 0.5F);
    EXPECT_EQ(unknown.Value().value_or(""), "") << "a size the table lacks shows no entry";
    IAttributeValueProvider& ends =
        SketchPropertyUtils::CreateEndPreparation(store, "End Preparation", piping::EndPreparationType::Female);
    EXPECT_EQ(ends.Value(), std::optional<std::string>("Female"));
    ASSERT_NE(ends.Definition().CodeList, nullptr);
    EXPECT_EQ(ends.Definition().CodeList->Entries.size(), 3U);
    EXPECT_TRUE(ends.SerializeDisabled());
    EXPECT_FALSE(ends.Deletable());
}

// The bend between two pipes at their shared node: 0 for a straight run, 90 for a square elbow, 120 for
// pipes 60 degrees apart; pipes that share no node have none and give 0.
TEST(SketchPropertyUtilsTest, TheBendBetweenTwoPipesIsMeasuredAtTheirSharedNode) {
    using routing::RoutingNode;
    using routing::RoutingSection;
    const float rad = 3.14159265F / 180.0F;
    // The bend is 180 degrees less the angle between the pipes as seen from the shared node. The
    // first pipe points along +x, so another at -x is 180 degrees apart and bends by 0, while one
    // at 60 degrees gives 180 - 60 = 120.
    const struct {
        Vector3 Other;
        float Angle;
    } cases[] = {{{-1, 0, 0}, 0.0F}, {{0, 1, 0}, 90.0F}, {{std::cos(60 * rad), std::sin(60 * rad), 0}, 120.0F}};
    for (const auto& c : cases) {
        // Both pipes hold the same node object, the first as its start and the second as its end,
        // so the search has to look at both ends of each pipe.
        auto node = std::make_shared<RoutingNode>(Vector3{0, 0, 0});
        RoutingSection first(node, std::make_shared<RoutingNode>(Vector3{1, 0, 0}));
        RoutingSection second(std::make_shared<RoutingNode>(c.Other), node);
        EXPECT_EQ(SketchPropertyUtils::GetMutualNode(first, second), node.get());
        // Without a node the function finds the shared one itself. The next line passes it in and
        // expects the same angle.
        EXPECT_NEAR(SketchPropertyUtils::CalcSectionsAngle(first, second, nullptr), c.Angle, 0.01F) << c.Angle;
        EXPECT_NEAR(SketchPropertyUtils::CalcSectionsAngle(first, second, node.get()), c.Angle, 0.01F);
    }
    RoutingSection apart(std::make_shared<RoutingNode>(Vector3{5, 0, 0}), std::make_shared<RoutingNode>(Vector3{6, 0, 0}));
    RoutingSection other(std::make_shared<RoutingNode>(Vector3{0, 0, 0}), std::make_shared<RoutingNode>(Vector3{1, 0, 0}));
    EXPECT_EQ(SketchPropertyUtils::GetMutualNode(apart, other), nullptr);
    EXPECT_EQ(SketchPropertyUtils::CalcSectionsAngle(apart, other, nullptr), 0.0F);
}

// "Profile" starts with a column's and a platform's own profile and with "HEB300" for a brace until its
// first refresh; a chosen profile reshapes the item as one undo step, a name of no profile does nothing.
TEST_F(SketchPropertiesTest, TheProfileChoiceStartsWithTheItemsOwnProfileAndChangesItAsOneUndoStep) {
    // The brace is the case that differs: it is made with HEB200 like the column, yet its field
    // first reads HEB300 and shows the real profile only after a refresh.
    const struct {
        SketchItemType Type;
        std::string First;
        std::string Refreshed;
    } cases[] = {{SketchItemType::Column, "HEB200", "HEB200"},
                 {SketchItemType::Brace, "HEB300", "HEB200"},
                 {SketchItemType::Platform, "HEB160", "HEB160"}};
    for (const auto& c : cases) {
        items::SketchItem* item = Make(c.Type);
        ASSERT_NE(item, nullptr);
        // Columns, braces and platforms are different classes, so the chosen profile is read back
        // through the interface they share.
        auto* steel = dynamic_cast<items::ISteelProfile*>(item);
        ASSERT_NE(steel, nullptr);
        // Made as the item factory makes it, without the refresh that follows.
        SketchProperties& properties =
            c.Type == SketchItemType::Platform
                ? static_cast<SketchProperties&>(*item->sceneObject().AddComponent<SketchPlatformProperties>())
                : static_cast<SketchProperties&>(*item->sceneObject().AddComponent<SketchSteelProperties>());
        properties.setContext(context);
        // Creates the attributes. The First value can only be seen between this call and the
        // Refresh below.
        properties.Initialise();
        IAttributeValueProvider& profile = At(properties, "Profile");
        EXPECT_EQ(profile.Value().value_or(""), c.First) << items::ToString(c.Type);
        EXPECT_FALSE(profile.Deletable());
        properties.Refresh();
        EXPECT_EQ(profile.Value().value_or(""), c.Refreshed) << items::ToString(c.Type);
        const int steps = context->Steps;
        profile.SetValue(std::string("HEB400"));
        EXPECT_EQ(steel->SteelProfile(), items::SteelProfiles::HEB400) << items::ToString(c.Type);
        EXPECT_EQ(context->Steps, steps + 1);
        // Looks like a profile name but is not one, so the item keeps HEB400 and no further step
        // is recorded.
        profile.SetValue(std::string("HEB401"));
        EXPECT_EQ(steel->SteelProfile(), items::SteelProfiles::HEB400);
        EXPECT_EQ(context->Steps, steps + 1);
    }
}

}  // namespace
}  // namespace qzr::sketches::properties
