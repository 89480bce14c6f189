/*
 * Drives copy and paste on a small sheet through scripted mouse input and frame steps, and checks
 * what lands among the sketch items, in the selection and in the undo history. The cases select
 * elements, call Copy() and step a frame before reading CreatedItems(), because the copies do not
 * exist until then. While that list is there the copies follow the pointer; releasing button 0
 * drops them as one undo step, and releasing button 1 discards them. The fixture owns the sheet
 * and the input, and reaches the two controllers through plain pointers.
 */
#include "pid/sketch/CopyController.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/input/ScriptedInputProvider.h"
#include "pid/sketch/EquipmentItem.h"
#include "pid/sketch/RoutingItem.h"
#include "pid/sketch/SketchEditing.h"
#include "pid/sketch/SketchItems.h"
#include "pid/sketch/SketchTestSupport.h"
#include "pid/sketch/SorviPidLayerItem.h"
#include "pid/view/SorviPidColor.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidIdContainer.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidUtilities.h"

namespace qzr::pid::sketch {
namespace {

// The last two texts must equal the uid attributes written in CopySheet(), because the tests find
// the drawn elements by passing them to GetId(). The first names a line that the small sheet
// already has.
constexpr const char* kSheetLine = "11111111-1111-1111-1111-111111111111";
constexpr const char* kSlantedLine = "22222222-2222-2222-2222-222222222222";
constexpr const char* kTwoPartLine = "33333333-3333-3333-3333-333333333333";

// The small sheet with a second line: two slanted strokes drawn as one path of two sub paths.
std::string CopySheet() {
    std::string svg = testsupport::SmallSheet();
    // The paths go in front of the last closing tag, so they stay inside the root element. The
    // second M in the first path lifts the pen, which is how a single element comes to hold two
    // separate strokes of two points.
    svg.insert(svg.rfind("</svg>"), R"(<path uid="22222222-2222-2222-2222-222222222222" )"
                                    R"(d="M 110 20 L 140 50 M 160 20 L 190 50" )"
                                    R"(style="stroke:#ff0000;stroke-width:2;fill:none"/>)"
                                    // One element drawn as two paths: the second is a part of the first.
                                    R"(<path uid="33333333-3333-3333-3333-333333333333" )"
                                    R"(d="M 20 70 L 40 90" style="stroke:#0000ff;stroke-width:1;fill:none"/>)"
                                    R"(<path uid="33333333-3333-3333-3333-333333333333" )"
                                    R"(d="M 50 70 L 70 90" style="stroke:#0000ff;stroke-width:1;fill:none"/>)");
    return svg;
}

class CopyControllerTest : public ::testing::Test {
protected:
    // The sheet member is built before SetUp() runs, so the static Current() calls can find its
    // controllers. Parking the pointer at (150, 80) fixes where the first copy of a paste appears;
    // the later checks for x 150 and y 80 rely on it.
    void SetUp() override {
        editing = SketchController::Current();
        ASSERT_NE(editing, nullptr);
        copies = CopyController::Current();
        ASSERT_NE(copies, nullptr);
        EXPECT_EQ(CopyController::GetController(sheet.view), copies) << "one per sheet";
        PointTo({150, 80});
    }
    // IsCopy is static and outlives the fixture, so a case that stops in the middle of a paste,
    // for example at a failed ASSERT, would otherwise hand a set flag to the next one.
    void TearDown() override { CopyController::IsCopy = false; }

    // Takes canvas coordinates and converts them through the camera, since the input provider
    // works in screen coordinates. The frame afterwards lets the view act on the move, so
    // positions can be checked straight after the call.
    void PointTo(Vector2 canvas) {
        const auto screen = sheet.camera->WorldToScreenPoint(math::types::Vector3(canvas.x, canvas.y, 0));
        input.MoveMouse({screen.x, screen.y});
        sheet.Frames(1);
    }
    // Press and release fall in separate frames, so that a frame runs with the button in either
    // state. Button 0 drops a paste and button 1 cancels it.
    void Release(int button) {
        input.PressMouseButton(button);
        sheet.Frames(1);
        input.ReleaseMouseButton(button);
        sheet.Frames(1);
    }
    BaseSketchItem* Rectangle(Vector2 at) {
        return SketchItemFactory::GetFactory(SketchItemType::Rectangle)
            .CreateStandardItem([&](BaseDescriptor& d) { d.Position = at; });
    }
    RoutingItem* Line(Vector2 at, const BaseSketchItem* from) {
        auto d = SketchItemFactory::CreateStandardDescriptor<RoutingDescriptor>(SketchItemType::Routing);
        d->Position = at;
        d->Vertices = std::vector<Vector2>{{0, 0}, {30, 0}};
        d->FromItemObjectId = from != nullptr ? from->ObjectId() : core::Guid();
        return SketchItemFactory::CreateSketchItem<RoutingItem>(*d);
    }
    void Select(const std::vector<ElementIdentifier>& ids) {
        sheet.view->State().UpdateSelection(ids, false);
    }
    std::vector<BaseSketchItem*> Live() const {
        std::vector<BaseSketchItem*> out;
        // Destroyed items are filtered out, so the counts in the tests mean items that are still
        // in use, even while the list holds a destroyed one.
        for (BaseSketchItem* item : SorviPidSketchItems::Of(*sheet.view).Items()) {
            if (!item->isDestroyed()) {
                out.push_back(item);
            }
        }
        return out;
    }

    // Declared ahead of the input and the pointers, so it is built first and torn down last. The
    // two controller pointers below are not owned and stay null until SetUp() fills them.
    testsupport::OpenSheet sheet{CopySheet()};
    engine::ScriptedInputProvider input;
    SketchController* editing = nullptr;
    CopyController* copies = nullptr;
};

// Follows one paste from the command to the undo. Selecting a sketch rectangle together with a
// line drawn by the sheet puts both kinds of source into one set.
TEST_F(CopyControllerTest, CopiesAppearAFrameLaterWithNewIdentitiesFollowThePointerAndDropAsOneStep) {
    BaseSketchItem* box = Rectangle({40, 20});
    ASSERT_NE(box, nullptr);
    const ElementIdentifier line = sheet.view->GetId(core::Guid::Parse(kSheetLine));
    Select({box->ElementId, line});
    // Taken after the rectangle is made, so whatever its creation recorded does not count towards
    // the paste.
    const int stepsBefore = editing->UnReDoManager()->Snapshots().ChangeSetCount();

    copies->Copy();
    EXPECT_EQ(copies->CreatedItems(), nullptr) << "nothing is made in the frame of the command";
    sheet.Frames(1);
    ASSERT_NE(copies->CreatedItems(), nullptr);
    const std::vector<BaseSketchItem*> made = *copies->CreatedItems();
    ASSERT_EQ(made.size(), 2U) << "the rectangle and the sheet's straight line";
    EXPECT_TRUE(CopyController::IsCopy);
    const BaseSketchItem* boxCopy = nullptr;
    const RoutingItem* lineCopy = nullptr;
    for (const BaseSketchItem* item : made) {
        // The copies are told apart by type, so the test does not depend on which of them comes
        // first in the list.
        if (const auto* routing = dynamic_cast<const RoutingItem*>(item)) {
            lineCopy = routing;
        } else {
            boxCopy = item;
        }
    }
    ASSERT_NE(lineCopy, nullptr) << "a line of horizontal segments becomes a routing line";
    ASSERT_NE(boxCopy, nullptr);
    EXPECT_EQ(boxCopy->Type, SketchItemType::Rectangle);
    EXPECT_NE(boxCopy->ObjectId(), box->ObjectId());
    EXPECT_NE(boxCopy->ElementId, box->ElementId);
    EXPECT_NE(lineCopy->ObjectId(), core::Guid::Parse(kSheetLine));

    // The first copy sits under the pointer; the set keeps its layout (the sheet line starts at (10, 50),
    // the rectangle sits at (40, 20)) as the pointer moves.
    for (const Vector2 pointer : {Vector2{100, 60}, Vector2{120, 70}}) {
        PointTo(pointer);
        EXPECT_NEAR(made[0]->Position().x, pointer.x, 0.5);
        EXPECT_NEAR(made[0]->Position().y, pointer.y, 0.5);
        // The gap is rectangle minus line: (40, 20) - (10, 50) = (30, -30). It must come out the
        // same at both pointer positions, which shows that the set moves as a whole.
        const Vector2 gap = boxCopy->Position() - lineCopy->Position();
        EXPECT_NEAR(gap.x, 30, 0.5);
        EXPECT_NEAR(gap.y, -30, 0.5);
    }

    Release(0);
    EXPECT_EQ(copies->CreatedItems(), nullptr);
    EXPECT_FALSE(copies->PasteInProgress());
    EXPECT_EQ(editing->UnReDoManager()->Snapshots().ChangeSetCount(), stepsBefore + 1) << "one undo step";
    // The original rectangle and the two copies. The sheet's own line is not a sketch item, so it
    // is not counted.
    EXPECT_EQ(Live().size(), 3U);
    sheet.Frames(2);
    EXPECT_TRUE(sheet.view->State().CurrentSelection()->empty()) << "the selection is cleared after a drop";

    editing->OnUndoButtonClick();
    sheet.Frames(1);
    EXPECT_EQ(Live().size(), 1U) << "undo takes the pasted copies away";
}

// Covers the ways a copy ends without a result: a second command during a paste, a cancel with
// button 1, and an empty selection.
TEST_F(CopyControllerTest, ARightReleaseThrowsTheCopiesAwayAndASecondCopyWaitsForTheFirstPaste) {
    BaseSketchItem* box = Rectangle({40, 20});
    Select({box->ElementId});
    const int stepsBefore = editing->UnReDoManager()->Snapshots().ChangeSetCount();
    copies->Copy();
    sheet.Frames(1);
    ASSERT_NE(copies->CreatedItems(), nullptr);
    copies->Copy();
    sheet.Frames(1);
    // The two are the rectangle and its one copy; a second set would bring the count to three.
    EXPECT_EQ(Live().size(), 2U) << "a copy while a paste is in progress makes nothing";

    Release(1);
    sheet.Frames(1);
    EXPECT_FALSE(copies->PasteInProgress());
    ASSERT_EQ(Live().size(), 1U);
    EXPECT_EQ(Live()[0], box);
    EXPECT_EQ(*sheet.view->State().CurrentSelection(), DrawingState::Selection{box->ElementId})
        << "the selection stays";
    EXPECT_EQ(editing->UnReDoManager()->Snapshots().ChangeSetCount(), stepsBefore) << "no undo step";
    EXPECT_FALSE(CopyController::IsCopy);

    // With the first paste over, the empty selection is what has to keep this copy from starting.
    // The frames matter, since copies appear a frame late and a check right after Copy() would
    // prove nothing.
    Select({});
    copies->Copy();
    sheet.Frames(2);
    EXPECT_FALSE(copies->PasteInProgress()) << "nothing selected, nothing copied";
}

// The rectangle is not selected here; it is copied because both selected lines start at it. The
// copied lines must hang on that copy, or they would stay tied to the original item.
TEST_F(CopyControllerTest, LinesEndingAtOneItemShareOneCopyOfIt) {
    BaseSketchItem* valve = Rectangle({40, 20});
    RoutingItem* a = Line({50, 20}, valve);
    RoutingItem* b = Line({50, 60}, valve);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Makes sure the id given to Line() was resolved to the item itself. Without that tie the rest
    // would only exercise two loose lines.
    ASSERT_EQ(a->FromItem, valve);
    Select({a->ElementId, b->ElementId});
    copies->Copy();
    sheet.Frames(1);
    ASSERT_NE(copies->CreatedItems(), nullptr);
    std::vector<RoutingItem*> lines;
    std::vector<BaseSketchItem*> ends;
    for (BaseSketchItem* item : *copies->CreatedItems()) {
        if (auto* routing = dynamic_cast<RoutingItem*>(item)) {
            lines.push_back(routing);
        } else {
            ends.push_back(item);
        }
    }
    ASSERT_EQ(lines.size(), 2U);
    ASSERT_EQ(ends.size(), 1U) << "the shared end is copied once";
    EXPECT_NE(ends[0]->ObjectId(), valve->ObjectId());
    EXPECT_EQ(lines[0]->FromItem, ends[0]);
    EXPECT_EQ(lines[1]->FromItem, ends[0]);
    Release(0);
    // Three originals, the rectangle and two lines, plus one copy of each: 3 + 3 = 6. A separate
    // end for each copied line would give 7.
    EXPECT_EQ(Live().size(), 6U);
}

TEST_F(CopyControllerTest, ATextIsCopiedWithItsWordsAndFontAsANewItem) {
    auto* text = dynamic_cast<TextItem*>(
        SketchItemFactory::GetFactory(SketchItemType::Text).CreateStandardItem([](BaseDescriptor& d) {
            // The cast is to a reference, so a factory that hands over another descriptor type
            // throws here instead of leaving the text at its defaults.
            auto& t = dynamic_cast<TextDescriptor&>(d);
            t.Position = {60, 30};
            t.TextContent = "P-101";
            t.FontName = "Arial";
            t.FontSize = 60;
        }));
    ASSERT_NE(text, nullptr);
    Select({text->ElementId});
    copies->Copy();
    sheet.Frames(1);
    ASSERT_NE(copies->CreatedItems(), nullptr);
    ASSERT_EQ(copies->CreatedItems()->size(), 1U);
    const auto* copy = dynamic_cast<const TextItem*>(copies->CreatedItems()->front());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->TextContent, std::optional<std::string>("P-101"));
    EXPECT_EQ(copy->FontName, std::optional<std::string>("Arial"));
    EXPECT_EQ(copy->FontSize, 60);
    EXPECT_NE(copy->ObjectId(), text->ObjectId());
    // 150 is where SetUp() parked the pointer, not the text's own x of 60, so the copy has gone to
    // the pointer without another mouse move.
    EXPECT_NEAR(copy->Position().x, 150, 0.5) << "under the pointer";
    Release(0);
    EXPECT_EQ(Live().size(), 2U);
}

// Counterpart of the horizontal sheet line, which became a routing line: slanted segments lead to
// equipment instead, and the gap between the two strokes has to survive.
TEST_F(CopyControllerTest, ASlantedSheetLineBecomesAnEquipmentOutlineWithItsSubPaths) {
    const ElementIdentifier id = sheet.view->GetId(core::Guid::Parse(kSlantedLine));
    const SorviPidLinePath* source = sheet.view->ElementContainer->GetPath(id);
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->OriginalVertices.size(), 4U);
    Select({id});
    const int stepsBefore = editing->UnReDoManager()->Snapshots().ChangeSetCount();
    const std::size_t itemsBefore = Live().size();
    copies->Copy();
    sheet.Frames(1);
    ASSERT_NE(copies->CreatedItems(), nullptr);
    ASSERT_EQ(copies->CreatedItems()->size(), 1U) << "the slanted line is copied, not skipped";
    auto* copy = dynamic_cast<EquipmentItem*>(copies->CreatedItems()->front());
    ASSERT_NE(copy, nullptr) << "a line with slanted segments becomes equipment";
    EXPECT_EQ(copy->Type, SketchItemType::Equipment);
    EXPECT_FALSE(copy->AllowSnap);
    EXPECT_NE(copy->ObjectId(), core::Guid::Parse(kSlantedLine));
    EXPECT_NEAR(copy->Position().x, 150, 0.5) << "its first point under the pointer";
    EXPECT_NEAR(copy->Position().y, 80, 0.5);
    ASSERT_EQ(copy->Vertices.size(), 4U);
    for (std::size_t i = 0; i < 4; ++i) {
        // The copy's vertices are offsets from its first point, so entry 0 is (0, 0). The expected
        // values come from the source path, which keeps the check independent of how the reader
        // maps the svg numbers.
        const Vector2 expected = source->OriginalVertices[i] - source->OriginalVertices[0];
        EXPECT_NEAR(copy->Vertices[i].x, expected.x, 0.01) << i;
        EXPECT_NEAR(copy->Vertices[i].y, expected.y, 0.01) << i;
    }
    ASSERT_FALSE(copy->SubMeshes.empty()) << "the outline keeps the line's sub paths";
    ASSERT_NE(copy->LinePath, nullptr);
    EXPECT_EQ(copy->LinePath->OriginalMoveOp, source->OriginalMoveOp);
    // A true entry marks the start of a stroke. Comparing with the source alone would also pass if
    // both lists lacked the second start, so the number is checked as well.
    EXPECT_EQ(std::count(copy->LinePath->OriginalMoveOp.begin(), copy->LinePath->OriginalMoveOp.end(), true),
              2)
        << "two sub paths start";
    // The stroke was written as #ff0000, so red must be close to 1 and green close to 0.
    EXPECT_GT(copy->Color.r, 0.9F) << "the colour the sheet gave the line";
    EXPECT_LT(copy->Color.g, 0.1F);
    // The sub paths have to reach the descriptor too, not just the live item.
    const auto saved = std::dynamic_pointer_cast<EquipmentDescriptor>(copy->Serialize());
    ASSERT_NE(saved, nullptr);
    ASSERT_TRUE(saved->SubMeshes.has_value());
    EXPECT_EQ(saved->SubMeshes->size(), copy->SubMeshes.size());

    PointTo({60, 30});
    EXPECT_NEAR(copy->Position().x, 60, 0.5) << "it follows the pointer";
    Release(0);
    EXPECT_EQ(editing->UnReDoManager()->Snapshots().ChangeSetCount(), stepsBefore + 1);
    EXPECT_EQ(Live().size(), itemsBefore + 1);
    editing->OnUndoButtonClick();
    sheet.Frames(1);
    EXPECT_EQ(Live().size(), itemsBefore) << "undo takes the equipment away";
}

TEST_F(CopyControllerTest, ThePartOfACopiedElementStaysAPartOfTheCopyWithoutHighlighterOrIdentifier) {
    const ElementIdentifier id = sheet.view->GetId(core::Guid::Parse(kTwoPartLine));
    const SorviPidLinePath* source = sheet.view->ElementContainer->GetPath(id);
    ASSERT_NE(source, nullptr);
    const SorviPidLinePath* part = nullptr;
    // The search returns the source path itself along with the paths below it, so it has to be
    // passed over to find the part.
    for (const SorviPidLinePath* child : source->GetComponentsInChildren<SorviPidLinePath>(true)) {
        if (child != source) {
            part = child;
        }
    }
    ASSERT_NE(part, nullptr) << "the sheet draws the element's second path under its first";
    ASSERT_EQ(part->GetComponent<SorviPidHighlighter>(), nullptr);
    Select({id});
    copies->Copy();
    sheet.Frames(1);
    ASSERT_NE(copies->CreatedItems(), nullptr);
    ASSERT_EQ(copies->CreatedItems()->size(), 2U) << "the element and its part";
    // The owner comes first in the list and its part after it; the checks below rely on that
    // order.
    BaseSketchItem* owner = copies->CreatedItems()->front();
    BaseSketchItem* piece = copies->CreatedItems()->back();
    ASSERT_NE(owner->LinePath, nullptr);
    ASSERT_NE(piece->LinePath, nullptr);
    EXPECT_EQ(piece->transform().parent(), &owner->LinePath->transform()) << "the part moves with its owner";
    EXPECT_NE(owner->LinePath->GetComponent<SorviPidHighlighter>(), nullptr) << "the owner lights as before";
    EXPECT_NE(owner->LinePath->GetComponent<SorviPidIdContainer>(), nullptr);
    EXPECT_EQ(sheet.view->ElementContainer->GetPath(owner->ElementId), owner->LinePath);
    EXPECT_EQ(piece->LinePath->GetComponent<SorviPidHighlighter>(), nullptr) << "the owner lights for it";
    EXPECT_EQ(piece->LinePath->GetComponent<SorviPidIdContainer>(), nullptr);
    EXPECT_EQ(sheet.view->ElementContainer->GetPath(piece->ElementId), nullptr)
        << "the part is not an element of the sheet's index";

    PointTo({60, 30});
    Release(0);
    EXPECT_FALSE(owner->isDestroyed());
    EXPECT_FALSE(piece->isDestroyed()) << "the drop keeps both";
    editing->OnUndoButtonClick();
    sheet.Frames(1);
    // The copy has an element id of its own, so removing it must leave the entry under the
    // original id pointing at the same path as before.
    EXPECT_EQ(sheet.view->ElementContainer->GetPath(id), source) << "undo leaves the sheet's own element";
}

}  // namespace
}  // namespace qzr::pid::sketch
