// Rectangles, circles and texts made by their factories on an open sheet: registration, geometry on
// sheets of other drawing factors, corner and rim drags, what they save and their SVG form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/text/TextGraphic.h"
#include "pid/sketch/SketchItems.h"
#include "pid/sketch/SketchTestSupport.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidIdContainer.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidUiElementFactory.h"

namespace qzr::pid::sketch {
namespace {

using model::elements::ElementSource;

// Compares the axes separately, each within 1e-4, and stops nothing on a miss, so a loop over
// vertices reports every vertex that is off, with `what` naming it.
void ExpectNear(Vector2 a, Vector2 b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-4F) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4F) << what;
}

// The nearest point of a sheet line to a point: on a segment, at a segment's end beyond it, on the
// nearer of two segments, and the point itself for a line without a segment.
TEST(BaseSketchItemTest, TheClosestPointOfALinePathLiesOnItsNearestSegment) {
    using math::types::Vector2;
    struct Case {
        std::vector<Vector2> line;
        Vector2 desired;
        Vector2 closest;
    };
    engine::Scene scene;
    // An L: right along the x axis to (10, 0), then up to (10, 10). The point (4, 3) is 3 from the
    // first leg and 6 from the second, so it lands on (4, 0). (-5, -2) lies before the first leg's
    // start and is held at (0, 0). (12, 7) is 2 from the second leg and gives (10, 7).
    const std::vector<Vector2> corner{{0, 0}, {10, 0}, {10, 10}};
    for (const Case& c :
         {Case{corner, {4, 3}, {4, 0}}, Case{corner, {-5, -2}, {0, 0}}, Case{corner, {12, 7}, {10, 7}},
          Case{{}, {3, 4}, {3, 4}}, Case{{{2, 2}}, {3, 4}, {3, 4}}}) {
        engine::SceneObject* object = engine::SceneObject::Create("Line");
        auto* path = object->AddComponent<SorviPidLinePath>();
        path->OriginalVertices = c.line;
        // The search is static and takes just a path and a point, so neither a sketch item nor an
        // open sheet is made for it.
        const Vector2 found = BaseSketchItem::CalculateClosestPoint(*path, c.desired);
        // The cases have no names, so the desired point tells which one failed.
        SCOPED_TRACE(::testing::Message() << c.desired.x << ", " << c.desired.y);
        EXPECT_NEAR(found.x, c.closest.x, 1e-5);
        EXPECT_NEAR(found.y, c.closest.y, 1e-5);
    }
}

// A descriptor can be made and filled with its defaults while no sheet is open; it is turning it
// into an item that needs the sheet.
TEST(SketchItemFactoryTest, StandardDescriptorWithoutAnOpenSheet) {
    const ScopedSketchItemServices services;
    services->CurrentView = [] { return nullptr; };
    auto d = SketchItemFactory::CreateStandardDescriptor<RectangleDescriptor>(SketchItemType::Rectangle);
    EXPECT_EQ(d->LineThickness, 1);
    EXPECT_EQ(ColorToHex(d->Color, true), "#000000FF");
    EXPECT_TRUE(d->Visible);
    EXPECT_TRUE(d->ObjectId.IsEmpty());
    EXPECT_EQ(d->Width, 20);
    EXPECT_FALSE(d->DynamicProperties->IgnoresCase()) << "a new item's attribute keys compare exactly";
    EXPECT_THROW((void)d->CreateSketchItem(), base::InvalidOperationError) << "no sheet to draw on";
    // The exception is caught by hand because its text is checked too. This descriptor is
    // constructed directly, not through CreateStandardDescriptor, so it has no item type that a
    // factory could be looked up by, and the message names None.
    try {
        RectangleDescriptor none;
        (void)SketchItemFactory::CreateSketchItem(none);
        ADD_FAILURE();
    } catch (const base::NotImplementedError& e) {
        EXPECT_STREQ(e.what(), "No factory found for None");
    }
}

// Item services changed for a while come back as they were on every way out, an exception's too, and
// services registered only for that while go with it.
TEST(SketchItemServicesTest, AChangeForAWhileIsUndoneOnEveryWayOut) {
    // The first half needs a start with no services registered: the scope then has to register its
    // own, and the check after the block can show that they went with it.
    ASSERT_EQ(core::InstanceLocator::Resolve<SketchItemServices>(), nullptr);
    {
        const ScopedSketchItemServices own;
        // Compares addresses: the factory must work on the scope's own object, since a mere copy
        // would miss changes made through `own`.
        EXPECT_EQ(&SketchItemFactory::Services(), &*own) << "with none registered, its own are";
    }
    EXPECT_EQ(core::InstanceLocator::Resolve<SketchItemServices>(), nullptr) << "and they go with it";

    // The open sheet brings services of its own, so the scopes from here on change existing
    // services and have to put them back.
    testsupport::OpenSheet sheet;
    int collected = 0;
    sheet.services->DescriptorCreated = [&](const std::shared_ptr<BaseDescriptor>&) { ++collected; };
    const auto make = [] {
        return SketchItemFactory::CreateStandardDescriptor<CircleDescriptor>(SketchItemType::Circle)
            ->CreateSketchItem();
    };
    BaseSketchItem* quietly = nullptr;
    {
        const ScopedSketchItemServices quiet;
        // Just the callback is switched off. The current view stays as it was, so the item is
        // still made on the sheet.
        quiet->DescriptorCreated = nullptr;
        quietly = make();
    }
    ASSERT_NE(quietly, nullptr);
    EXPECT_EQ(collected, 0) << "nothing collected while quiet";
    // The repository is the exception to the undoing. Were it dropped with the scope, this item
    // would point to a different repository from the one the factory hands to later items.
    EXPECT_EQ(quietly->AttributeRepository, SketchItemFactory::AttributeRepository())
        << "the repository made meanwhile stays";
    // The exception leaves through the scope, so the old view and callback come back while the
    // stack unwinds and no line after make() is needed for it.
    const auto elsewhere = [&] {
        const ScopedSketchItemServices redirect;
        redirect->CurrentView = [] { return nullptr; };
        redirect->DescriptorCreated = nullptr;
        (void)make();
    };
    EXPECT_THROW(elsewhere(), base::InvalidOperationError) << "no sheet to draw on";
    EXPECT_NE(make(), nullptr) << "back on the sheet after the failure";
    // One call counts: the quiet item was made with the callback off, and the redirected attempt
    // failed with it off as well.
    EXPECT_EQ(collected, 1) << "and collected again";
}

TEST(SketchItemFactoryTest, ANewRectangleIsRegisteredListedAndDrawnOnTheSheet) {
    testsupport::OpenSheet sheet;
    auto d = SketchItemFactory::CreateStandardDescriptor<RectangleDescriptor>(SketchItemType::Rectangle);
    d->Position = {60, 40};
    std::shared_ptr<BaseDescriptor> collected;
    // The callback can be set after the descriptor was made, because it is called when the item is
    // created from it.
    sheet.services->DescriptorCreated = [&](const std::shared_ptr<BaseDescriptor>& c) { collected = c; };
    auto* item = dynamic_cast<RectangleItem*>(d->CreateSketchItem());
    ASSERT_NE(item, nullptr);
    // Both are shared pointers to one object, not equal copies, so the Guid that creation writes
    // into `d` is seen by the collector too.
    EXPECT_EQ(collected, d) << "the configuration in edit mode gets the very descriptor";
    EXPECT_EQ(item->ElementId.Source, ElementSource::SorviPidSketch);
    EXPECT_FALSE(d->ObjectId.IsEmpty()) << "the descriptor carries the registered Guid";
    EXPECT_EQ(d->ObjectId, item->ObjectId());
    // The Guid is what gets saved and the element identifier is what the sheet works with; the
    // view must lead from the one to the other.
    EXPECT_EQ(sheet.view->GetId(d->ObjectId), item->ElementId);
    EXPECT_EQ(item->sceneObject().name(), "Rectangle" + item->ElementId.ToString());
    EXPECT_EQ(SorviPidSketchItems::Of(*sheet.view).Items(), std::vector<BaseSketchItem*>{item});
    ASSERT_NE(item->LinePath, nullptr);
    // The link is checked both ways: the container finds the path by the identifier, and the
    // path's id component gives the identifier back.
    EXPECT_EQ(sheet.view->ElementContainer->GetPath(item->ElementId), item->LinePath);
    EXPECT_EQ(item->LinePath->GetComponent<SorviPidIdContainer>()->Id(), item->ElementId);
    ExpectNear(item->Position(), {60, 40}, "position");
    EXPECT_TRUE(item->AllowSnap && item->AllowRotate && item->AllowAddToRouting);
    const auto world = item->VerticesWorld();
    // Four corners plus the first one again, which closes the outline. With y upwards, a 20 x 20
    // rectangle around (60, 40) starts at its top left corner (50, 50) and has its bottom right
    // corner at (70, 30).
    ASSERT_EQ(world.size(), 5U);
    ExpectNear(world[0], {50, 50}, "top left");
    ExpectNear(world[2], {70, 30}, "bottom right");
    auto saved = std::dynamic_pointer_cast<RectangleDescriptor>(item->Serialize());
    ASSERT_NE(saved, nullptr);
    ExpectNear(saved->Position, {60, 40}, "saved at its centre");
    EXPECT_EQ(saved->ObjectId, d->ObjectId);
    EXPECT_EQ(saved->Width, 20);
    // The field is optional, so this also tells that an item on no layer saves an empty name and
    // does not leave the name out.
    EXPECT_EQ(saved->LayerName, "");
    EXPECT_TRUE(saved->Visible);
}

TEST(SketchItemFactoryTest, AKnownGuidIsReusedAndItsLinePathReplaced) {
    testsupport::OpenSheet sheet;
    auto first = SketchItemFactory::CreateStandardDescriptor<CircleDescriptor>(SketchItemType::Circle);
    auto* a = first->CreateSketchItem();
    // Creating the first item wrote its Guid into `first`, so the clone carries it and the view
    // already knows it.
    auto again = std::dynamic_pointer_cast<CircleDescriptor>(first->Clone());
    again->Radius = 5;
    auto* b = again->CreateSketchItem();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->ElementId, a->ElementId) << "undo and paste rely on the same identifier";
    EXPECT_EQ(sheet.view->ElementContainer->GetPath(b->ElementId), b->LinePath);
    // The identifier now leads to the second path. The first item is still there with its own
    // path, so replacing it on the sheet is a matter of its own.
    EXPECT_NE(b->LinePath, a->LinePath);
}

TEST(SketchItemFactoryTest, AttributesComeFromTheDescriptorWithTheirSettings) {
    testsupport::OpenSheet sheet;
    auto d = SketchItemFactory::CreateStandardDescriptor<RectangleDescriptor>(SketchItemType::Rectangle);
    d->DynamicProperties->Set("Tag", "P-1");
    d->DynamicProperties->Set("Note", "x");
    // The two flags are ReadOnly and Deletable, in that order, as the checks on the saved settings
    // show. "Note" gets no settings at all, to bring out the default.
    d->DynamicPropertiesSettings->Set("Tag", {true, false});
    int defaults = 0;
    // Counts the calls in place of adding anything, so the attributes found on the item can come
    // from the descriptor alone.
    sheet.services->AddDefaultAttributes = [&](BaseSketchItem&) { ++defaults; };
    auto* item = d->CreateSketchItem();
    ASSERT_NE(item->AttributeStore, nullptr);
    const auto values = item->AttributeStore->Serialize();
    EXPECT_EQ(values.size(), 2U);
    const auto saved = item->Serialize();
    EXPECT_EQ(*saved->DynamicProperties->Find("Tag"), "P-1");
    const auto* tag = saved->DynamicPropertiesSettings->Find("Tag");
    ASSERT_NE(tag, nullptr);
    EXPECT_TRUE(tag->ReadOnly);
    EXPECT_FALSE(tag->Deletable);
    const auto* note = saved->DynamicPropertiesSettings->Find("Note");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->Deletable) << "deletable unless the settings say otherwise";
    EXPECT_EQ(defaults, 0) << "an item with attribute values gets no defaults";
    (void)SketchItemFactory::CreateStandardDescriptor<RectangleDescriptor>(SketchItemType::Rectangle)
        ->CreateSketchItem();
    // The second rectangle brought no attribute values, which is what makes the factory ask for
    // defaults; the first one brought two and left the count at 0.
    EXPECT_EQ(defaults, 1);
}

// What the start-up wiring gives every new item: its id, its name, that it is a sketch item and its sheet.
TEST(SketchItemFactoryTest, ANewItemGetsTheStandardAttributes) {
    testsupport::OpenSheet sheet;
    // The hook is the same one the previous test counts with; here it holds the real function, set
    // before the item is made because it runs during creation.
    sheet.services->AddDefaultAttributes = SketchItemFactory::AddStandardAttributes;
    auto* circle = SketchItemFactory::CreateStandardDescriptor<CircleDescriptor>(SketchItemType::Circle)
                       ->CreateSketchItem();
    ASSERT_NE(circle, nullptr);
    ASSERT_NE(circle->AttributeStore, nullptr);
    struct Wanted {
        std::string value;
        bool readOnly;
    };
    std::string uid = circle->ObjectId().ToString("N");
    // The "N" form is 32 hex digits without hyphens, and the attribute holds them in upper case.
    // The lambda takes unsigned char because toupper is undefined for negative values other than
    // EOF.
    std::transform(uid.begin(), uid.end(), uid.begin(), [](unsigned char c) { return std::toupper(c); });
    ASSERT_EQ(uid.size(), 32U);
    // The second member is ReadOnly: the name is the one attribute of the four that a user may
    // change.
    const std::map<std::string, Wanted> wanted = {
        {"SP_ID", {uid, true}},
        {"Name", {"Circle " + std::to_string(circle->ElementId.Id()), false}},
        {"SketchItem", {"true", true}},
        {"Drawing_NAME", {"PID S", true}},
    };
    const auto& attributes = circle->AttributeStore->Attributes();
    // The loop below looks up just the wanted keys, so this count is what would show an extra
    // attribute.
    EXPECT_EQ(attributes.size(), wanted.size());
    for (const auto& [key, want] : wanted) {
        const auto found = attributes.find(key);
        ASSERT_NE(found, attributes.end()) << key;
        EXPECT_EQ(found->second->Value(), want.value) << key;
        EXPECT_EQ(found->second->Definition().ReadOnly, want.readOnly) << key;
        EXPECT_FALSE(found->second->Deletable()) << key;
    }
    // They are saved with the item, so a restored item keeps them and gets no second set.
    const auto saved = circle->Serialize();
    ASSERT_TRUE(saved->DynamicProperties);
    EXPECT_EQ(*saved->DynamicProperties->Find("Name"), "Circle " + std::to_string(circle->ElementId.Id()));
}

TEST(SketchItemGeometryTest, UserSizesScaleWithTheSheetsDrawingFactor) {
    testsupport::OpenSheet sheet;
    // Set before the item is made, since the vertices are built during creation. At this factor
    // sheet sizes are double the user's: a width of 20 reaches 10 to either side for the user and
    // 20 on the sheet.
    sheet.view->DrawingFactor = 2334.372F;
    auto* rectangle =
        SketchItemFactory::CreateStandardDescriptor<RectangleDescriptor>(SketchItemType::Rectangle)
            ->CreateSketchItem();
    // Starts at the top left, runs clockwise and ends where it began. Handles are indices into
    // this order, so changing it would change which corner a drag moves.
    const std::vector<Vector2> expected = {{-20, 20}, {20, 20}, {20, -20}, {-20, -20}, {-20, 20}};
    ASSERT_EQ(rectangle->Vertices.size(), 5U);
    for (std::size_t i = 0; i < 5; ++i) {
        ExpectNear(rectangle->Vertices[i], expected[i], "vertex " + std::to_string(i));
        ExpectNear(rectangle->UserVertices[i], expected[i] / 2.0F, "user vertex " + std::to_string(i));
    }
    // At the reference factor user and sheet sizes agree, so the default radius of 10 can be read
    // straight from the vertices.
    sheet.view->DrawingFactor = BaseSketchItem::ReferenceDrawingFactor;
    auto* circle = SketchItemFactory::CreateStandardDescriptor<CircleDescriptor>(SketchItemType::Circle)
                       ->CreateSketchItem();
    // 36 steps of 10 degrees plus the closing point. The rim starts at the top and runs clockwise,
    // so vertex 9 is 90 degrees on, at the right, and vertex 18 is at the bottom.
    ASSERT_EQ(circle->Vertices.size(), 37U);
    ExpectNear(circle->Vertices[0], {0, 10}, "top");
    ExpectNear(circle->Vertices[9], {10, 0}, "right");
    ExpectNear(circle->Vertices[18], {0, -10}, "bottom");
    ExpectNear(circle->Vertices[36], circle->Vertices[0], "closed");
    EXPECT_FALSE(circle->AllowRotate);
}

TEST(SketchItemGeometryTest, DraggingARectangleCorner) {
    struct Case {
        const char* what;
        int handle;
        Vector2 offset;  // from the corner
        std::vector<Vector2> expected;
    };
    // The 20 x 20 rectangle around (0, 0): V0 (-10, 10), V1 (10, 10), V2 (10, -10), V3 (-10, -10).
    const std::vector<Case> cases = {
        {"top right, free", 1, {30, 15}, {{-10, 25}, {40, 25}, {40, -10}, {-10, -10}, {-10, 25}}},
        {"top right, level: x only", 1, {30, 4}, {{-10, 10}, {40, 10}, {40, -10}, {-10, -10}, {-10, 10}}},
        {"top right, plumb: y only", 1, {4, 30}, {{-10, 40}, {10, 40}, {10, -10}, {-10, -10}, {-10, 40}}},
        {"bottom left, free", 3, {-30, -20}, {{-40, 10}, {10, 10}, {10, -30}, {-40, -30}, {-40, 10}}},
        {"first, both near: level", 0, {3, 3}, {{-7, 10}, {10, 10}, {10, -10}, {-7, -10}, {-7, 10}}},
        {"last, both near: plumb", 4, {3, 3}, {{-10, 13}, {10, 13}, {10, -10}, {-10, -10}, {-10, 13}}},
        {"bottom right, free", 2, {15, -15}, {{-10, 10}, {25, 10}, {25, -25}, {-10, -25}, {-10, 10}}},
    };
    // A pointer within 10 of the corner's level moves it along x only: (30, 4) from V1 takes it to
    // (40, 10), and V2 follows to x = 40. Within 10 of the plumb line it moves along y only. With
    // (3, 3) both hold, and the handle decides: handle 0 goes along x to -7, handle 4 along y to
    // 13.
    for (const Case& c : cases) {
        testsupport::OpenSheet sheet;
        auto* item = dynamic_cast<RectangleItem*>(
            SketchItemFactory::CreateStandardDescriptor<RectangleDescriptor>(SketchItemType::Rectangle)
                ->CreateSketchItem());
        // Handles 0 and 4 are the same corner, as vertex 4 closes the outline, yet they are
        // dragged as different handles.
        const Vector2 corner = item->Vertices[static_cast<std::size_t>(c.handle)];
        // The drag takes a world point while the vertices are local to the item, hence the
        // conversion.
        item->GetMoveSnapOverVertices(item->ToWorld(corner + c.offset), c.handle);
        for (std::size_t i = 0; i < 5; ++i) {
            ExpectNear(item->Vertices[i], c.expected[i],
                       std::string(c.what) + ", vertex " + std::to_string(i));
        }
        // The sizes must follow the outline, because they are what gets saved. For the free drag
        // of the top right corner they become 50 and 35.
        EXPECT_NEAR(item->Width, (c.expected[1] - c.expected[0]).magnitude(), 1e-4F) << c.what;
        EXPECT_NEAR(item->Height, (c.expected[3] - c.expected[0]).magnitude(), 1e-4F) << c.what;
    }
}

TEST(SketchItemGeometryTest, AnOffCentreRectangleIsSavedAtItsCentreAndRebuiltAroundIt) {
    testsupport::OpenSheet sheet;
    auto d = SketchItemFactory::CreateStandardDescriptor<RectangleDescriptor>(SketchItemType::Rectangle);
    d->Position = {100, 50};
    auto* item = dynamic_cast<RectangleItem*>(d->CreateSketchItem());
    item->GetMoveSnapOverVertices(item->ToWorld({40, 25}), 1);  // top right to (40, 25): 50 x 35
    auto saved = std::dynamic_pointer_cast<RectangleDescriptor>(item->Serialize());
    // The drag leaves the item at (100, 50) and the outline from (-10, 25) to (40, -10) around it.
    // That outline's centre is (15, 7.5) off the item, which gives (115, 57.5).
    ExpectNear(saved->Position, {115, 57.5F}, "the outline's centre");
    EXPECT_NEAR(saved->Width, 50, 1e-4F);
    EXPECT_NEAR(saved->Height, 35, 1e-4F);
    // A rebuilt rectangle is centred on its saved position. Had (100, 50) been saved, the outline
    // would have come back shifted by (-15, -7.5).
    auto* rebuilt = dynamic_cast<RectangleItem*>(ReadDescriptor(WriteDescriptor(*saved))->CreateSketchItem());
    const auto world = rebuilt->VerticesWorld();
    ExpectNear(world[0], {90, 75}, "top left");
    ExpectNear(world[2], {140, 40}, "bottom right");
}

TEST(SketchItemGeometryTest, DraggingACircleRimSetsItsRadiusAroundTheSameCentre) {
    testsupport::OpenSheet sheet;
    auto d = SketchItemFactory::CreateStandardDescriptor<CircleDescriptor>(SketchItemType::Circle);
    d->Position = {30, 30};
    auto* circle = dynamic_cast<CircleItem*>(d->CreateSketchItem());
    // The pointer is (9, 12) from the centre, a distance of 15. It does not lie in the direction
    // of handle 9, the rightmost vertex: the distance alone sets the radius.
    circle->GetMoveSnapOverVertices({30 + 9, 30 + 12}, 9);
    EXPECT_NEAR(circle->Radius, 15, 1e-4F);
    ASSERT_EQ(circle->Vertices.size(), 37U);
    for (const Vector2& v : circle->Vertices) {
        // Measured from the item's local origin, so this shows both the new radius and that the
        // centre has not moved.
        EXPECT_NEAR(v.magnitude(), 15, 1e-3F);
    }
    EXPECT_EQ(std::dynamic_pointer_cast<CircleDescriptor>(circle->Serialize())->Radius, circle->Radius);
}

TEST(SketchItemSvgTest, PathsOfRectanglesAndTheTextElement) {
    testsupport::OpenSheet sheet;
    auto d = SketchItemFactory::CreateStandardDescriptor<RectangleDescriptor>(SketchItemType::Rectangle);
    d->Position = {20, 30};
    d->Color = {1, 0.5F, 0, 0.5F};
    auto* rectangle = d->CreateSketchItem();
    const auto path = rectangle->ToSvgElement(100);
    ASSERT_EQ(path.size(), 1U);
    EXPECT_EQ(path[0].Name, "path");
    ASSERT_NE(path[0].Attribute("d"), nullptr);
    // SVG counts y downwards, so a height is turned over as 100 - y: the top at 40 becomes 60 and
    // the bottom at 20 becomes 80. The fifth point closes the path.
    EXPECT_EQ(*path[0].Attribute("d"), "M 10,60 30,60 30,80 10,80 10,60 ");
    // The colour is written without its alpha, and 0.5 becomes 80 in hex. The comparison stops
    // after 31 characters, ahead of the remaining style values.
    EXPECT_EQ(path[0].Attribute("style")->substr(0, 31), "fill:none;stroke:#FF8000;stroke");

    auto t = SketchItemFactory::CreateStandardDescriptor<TextDescriptor>(SketchItemType::Text);
    t->TextContent = "NOTE";
    t->FontName = "Arial";
    t->FontSize = 12;
    t->Position = {40, 20};
    t->Rotation = {0, 0, 90};
    t->LineThickness = 1.2F;
    auto* text = dynamic_cast<TextItem*>(t->CreateSketchItem());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->LineSpacing, 1.2F);
    ASSERT_NE(text->Text(), nullptr);
    EXPECT_EQ(text->Text()->text(), "NOTE");
    // Code that goes through a sheet's items therefore has to expect items without a path.
    EXPECT_EQ(text->LinePath, nullptr) << "texts have no line path";
    const auto svg = text->ToSvgElement(100);
    ASSERT_EQ(svg.size(), 1U);
    EXPECT_EQ(svg[0].Name, "text");
    EXPECT_EQ(svg[0].Text, "NOTE");
    // A quarter turn to the left sends the text's x axis upwards, which is (0, -1) where y counts
    // down. The offset that follows in the matrix is not compared.
    EXPECT_EQ(svg[0].Attribute("transform")->substr(0, 17), "matrix(0, -1,1,0,");
    auto saved = std::dynamic_pointer_cast<TextDescriptor>(text->Serialize());
    EXPECT_EQ(saved->TextContent, "NOTE");
    EXPECT_EQ(saved->FontName, "Arial");
    EXPECT_EQ(saved->FontSize, 12);
}

}  // namespace
}  // namespace qzr::pid::sketch
