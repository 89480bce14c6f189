// Sheet comments as sketch items and the automatic labels made of them, on a small open sheet.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "engine/text/TextGraphic.h"
#include "pid/annotate/AutomaticLabeling.h"
#include "pid/annotate/SvgComment.h"
#include "pid/sketch/SketchEditing.h"
#include "pid/sketch/SketchTestSupport.h"
#include "pid/sketch/SketchUndoManager.h"
#include "pid/sketch/SnapPoint.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidElementHighlighter.h"

namespace qzr::pid::annotate {
namespace {

using sketch::CommentDescriptor;
using sketch::SketchItemType;

// These ids tie the paths of the test sheet to the elements the comments refer to: the descriptors
// carry the uid and Id() looks up the matching identifier.
constexpr const char* kPump = "11111111-1111-1111-1111-111111111111";
constexpr const char* kValve = "22222222-2222-2222-2222-222222222222";
constexpr const char* kPipe = "33333333-3333-3333-3333-333333333333";

// A sheet 200 wide and 100 high. The pump's line lies at half the height, so its y of 50 reads the
// same from the top (SVG) and from the bottom (sheet), and its centre is (50, 50) either way.
std::string ThreeElementSheet() {
    return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100">)") +
           R"(<path uid=")" + kPump +
           R"(" d="M 10 50 L 90 50" style="stroke:#000000;stroke-width:1;fill:none"/>)" + R"(<path uid=")" +
           kValve + R"(" d="M 100 20 L 140 60" style="stroke:#000000;stroke-width:1;fill:none"/>)" +
           R"(<path uid=")" + kPipe +
           R"(" d="M 150 10 L 190 10" style="stroke:#000000;stroke-width:1;fill:none"/>)" + "</svg>";
}

// Opens a fresh three-element sheet for each test. Comments are made through the sketch item
// factory, as descriptors of type Comment, and removed through SketchController.
class SvgCommentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests reach CommentFactory only through SketchItemFactory, so it is registered
        // before the first comment is asked for.
        CommentFactory::Register();
        sheet = std::make_unique<sketch::testsupport::OpenSheet>(ThreeElementSheet());
    }
    void TearDown() override {
        // The controller lives as long as the program: it forgets this sheet and its seams.
        SorviPidAutomaticLabelingController::Instance().RemoveViewStatus(sheet->drawing->Path());
        // The seams hold lambdas that refer to this fixture and to locals of the test body, so
        // they must be gone before anything calls them again.
        SorviPidAutomaticLabelingController::Instance().Seams() = {};
        // The sheet goes last, because its path is what RemoveViewStatus was called with.
        sheet.reset();
    }

    // Makes a comment that refers to no element. The leader line's end is put 10 left of and 30
    // below the text: a text at (40, 70) gets its end at (30, 40). The comment belongs to the
    // sheet, so callers do not delete the pointer themselves.
    SvgComment* MakeComment(const std::string& text, Vector2 position, bool visible = true,
                            bool lineVisible = true) {
        auto d =
            sketch::SketchItemFactory::CreateStandardDescriptor<CommentDescriptor>(SketchItemType::Comment);
        d->Text = text;
        d->Position = position;
        d->StartPosition = position - Vector2(10, 30);
        // An origin equal to the text's place is not kept as it stands: the comment works out a
        // new one beside the text.
        d->EndPosition = position;
        d->Visible = visible;
        d->LineVisible = lineVisible;
        return sketch::SketchItemFactory::CreateSketchItem<SvgComment>(*d);
    }

    // The parse result is used unchecked, so this is only for the well-formed ids above.
    ElementIdentifier Id(const char* uid) const { return sheet->view->GetId(*core::Guid::TryParse(uid)); }

    std::unique_ptr<sketch::testsupport::OpenSheet> sheet;
};

// Takes one comment through descriptor, item, saved descriptor and item again. It also covers the
// one thing a rebuild does not simply copy: the visibility of an automatic label, which depends on
// whether the sheet's labels are switched on.
TEST_F(SvgCommentTest, ACommentIsASketchItemWhoseDescriptorBuildsItAgain) {
    auto d = sketch::SketchItemFactory::CreateStandardDescriptor<CommentDescriptor>(SketchItemType::Comment);
    d->Text = "check flange";
    d->Position = {60, 80};
    d->StartPosition = {50, 50};
    d->EndPosition = {60, 80};
    d->LineVisible = true;
    d->RelatedObjectUid = *core::Guid::TryParse(kPump);
    d->AttributeName = "NOTE";
    d->IsAutoLabeling = true;
    auto* comment = sketch::SketchItemFactory::CreateSketchItem<SvgComment>(*d);
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->RelatedObjectId, Id(kPump));
    EXPECT_EQ(comment->FontSize(), 5.0F) << "5 on a sheet of the reference drawing factor";
    ASSERT_NE(comment->Text(), nullptr);
    EXPECT_EQ(comment->Text()->text(), "check flange");
    ASSERT_EQ(SheetComments(*sheet->view), (std::vector<SvgComment*>{comment}));

    const auto saved = std::dynamic_pointer_cast<CommentDescriptor>(comment->Serialize());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->Text, "check flange");
    EXPECT_EQ(saved->StartPosition, Vector2(50, 50));
    // A descriptor whose origin is the text's place asks for a new origin beside the text.
    EXPECT_EQ(saved->EndPosition.x, 60.0F) << "the end lies left of the text: at the text's start";
    // With font size 5 the fifth is 1 and the text is 1.2 x 5 = 6 high, a twentieth of which is
    // 0.3, so the origin lands at 80.7.
    EXPECT_NEAR(saved->EndPosition.y, 80.0F + 1.0F - 1.2F * 5.0F / 20.0F, 1e-4F)
        << "the text above the end: the font's fifth up, a twentieth of the text's height down";
    EXPECT_EQ(saved->RelatedObjectUid, d->RelatedObjectUid);
    EXPECT_EQ(saved->AttributeName, "NOTE");
    EXPECT_TRUE(saved->IsAutoLabeling);
    EXPECT_EQ(saved->ObjectId, comment->ObjectId());

    // Deleted and built again from its saved form, as undo and a restored sketch do.
    sketch::SketchController::DeleteSketchItem(*comment, sheet->view);
    // The deletion gets a frame to complete before the list of comments is read; the later
    // deletions in this test do the same before building the item again.
    sheet->Frames(1);
    EXPECT_TRUE(SheetComments(*sheet->view).empty());
    // Set by hand so that the hidden state checked below can only come from the label switch, not
    // from the saved flag.
    saved->Visible = true;
    auto* again = sketch::SketchItemFactory::CreateSketchItem<SvgComment>(*saved);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->TextContent(), "check flange");
    EXPECT_FALSE(again->Visible()) << "an automatic label comes back hidden while the sheet's labels are off";
    sketch::SketchController::DeleteSketchItem(*again, sheet->view);
    sheet->Frames(1);
    const std::string path = sheet->drawing->Path();
    // Answers yes for this sheet's path only. The path is captured by value, so the function does
    // not depend on the local string.
    sheet->services->AutomaticLabelsOn = [path](const std::string& shown) { return shown == path; };
    again = sketch::SketchItemFactory::CreateSketchItem<SvgComment>(*saved);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->Visible()) << "and shown on a sheet whose labels are on";
    // With no function set the labels count as off again. The comment built next is shown all the
    // same, because it is no longer flagged as an automatic label.
    sheet->services->AutomaticLabelsOn = nullptr;
    saved->IsAutoLabeling = false;
    sketch::SketchController::DeleteSketchItem(*again, sheet->view);
    sheet->Frames(1);
    again = sketch::SketchItemFactory::CreateSketchItem<SvgComment>(*saved);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->Visible());
    // The id comes from the descriptor, so a comment that is undone or restored can still be found
    // under its old id.
    EXPECT_EQ(again->ObjectId(), saved->ObjectId);
    // An edit has to reach both the text on the sheet and the content that is saved, hence the two
    // checks.
    again->EditComment("renewed");
    EXPECT_EQ(again->Text()->text(), "renewed");
    EXPECT_EQ(std::dynamic_pointer_cast<CommentDescriptor>(again->Serialize())->Text, "renewed");
}

// What the start-up wiring gives a new comment: an isolation point its own id and that of the element it
// marks, in the table's form; any other comment nothing.
TEST_F(SvgCommentTest, ANewIsolationPointGetsItsIdAndThatOfItsElementAndOtherCommentsNothing) {
    // Installs the function that gives new items their default attributes; the test then makes two
    // comments that differ only in the isolation flag.
    sheet->services->AddDefaultAttributes = sketch::SketchItemFactory::AddStandardAttributes;
    const auto make = [&](bool isolationPoint) {
        auto d =
            sketch::SketchItemFactory::CreateStandardDescriptor<CommentDescriptor>(SketchItemType::Comment);
        d->Text = "isolate";
        d->Position = d->EndPosition = {60, 80};
        d->StartPosition = {50, 50};
        d->RelatedObjectUid = *core::Guid::TryParse(kPump);
        d->IsIsolationPoint = isolationPoint;
        return sketch::SketchItemFactory::CreateSketchItem<SvgComment>(*d);
    };
    SvgComment* point = make(true);
    SvgComment* plain = make(false);
    ASSERT_NE(point, nullptr);
    ASSERT_NE(plain, nullptr);
    // Having no attribute store and having an empty one are both accepted as "nothing".
    EXPECT_TRUE(plain->AttributeStore == nullptr || plain->AttributeStore->Attributes().empty());
    ASSERT_NE(point->AttributeStore, nullptr);
    // The "N" form is 32 hex digits without hyphens. The attribute holds them in upper case, so
    // the expected id is raised too; the pump's id has no letters and can be written out directly.
    std::string uid = point->ObjectId().ToString("N");
    std::transform(uid.begin(), uid.end(), uid.begin(), [](unsigned char c) { return std::toupper(c); });
    const std::map<std::string, std::string> wanted = {
        {"IsolationPoint_ID", uid}, {"ConnectedItemId", "11111111111111111111111111111111"}};
    const auto& attributes = point->AttributeStore->Attributes();
    // Comparing the sizes first catches an attribute too many, which the loop over the wanted keys
    // would not notice.
    EXPECT_EQ(attributes.size(), wanted.size());
    for (const auto& [key, value] : wanted) {
        const auto found = attributes.find(key);
        ASSERT_NE(found, attributes.end()) << key;
        EXPECT_EQ(found->second->Value(), value) << key;
        EXPECT_TRUE(found->second->Definition().ReadOnly) << key;
        EXPECT_FALSE(found->second->Deletable()) << key;
    }
    // Saved with the point, so a restored point keeps them and gets no second set.
    const auto saved = point->Serialize();
    // The dynamic properties are optional in a descriptor, so their presence is asserted before
    // they are read.
    ASSERT_TRUE(saved->DynamicProperties);
    EXPECT_EQ(*saved->DynamicProperties->Find("IsolationPoint_ID"), uid);
}

// Checks the order, ids, positions and styles of the SVG elements of a comment whose text ends in
// a line break, then the two ways of hiding: the line alone, and the whole comment.
TEST_F(SvgCommentTest, SvgTextLinesRunFromTheLastUpAndHiddenPartsAreLeftOut) {
    SvgComment* comment = MakeComment("A\nB\n", {40, 70});
    ASSERT_NE(comment, nullptr);
    const auto elements = comment->ToSvgElement(100);
    ASSERT_EQ(elements.size(), 4U) << "three lines and the leader line";
    // The closing line break makes a third, empty line. As the lines run upwards, that empty line
    // comes first and is the one that carries the id.
    const std::vector<std::string> texts{"", "B", "A"};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(elements[i].Name, "text");
        EXPECT_EQ(elements[i].Text, texts[i]);
        EXPECT_EQ(*elements[i].Attribute("id"), i == 0 ? "text" + comment->ElementId.ToString() : "");
    }
    // The last line at the position's height plus a twentieth of half the shown text size; each line above
    // one font size (5) higher, SVG y running down from the sheet height.
    const float c = static_cast<float>(static_cast<int>(comment->Text()->fontSize())) * 0.05F * 0.5F;
    for (int i = 0; i < 3; ++i) {
        // Element i stands 5 x i above the last line, so "A", at i = 2, is 10 higher. The number
        // goes through DoubleToString because the whole attribute is compared character by
        // character.
        EXPECT_EQ(
            *elements[i].Attribute("transform"),
            "matrix(1, 0, 0, 1,40," + sketch::BaseSketchItem::DoubleToString(100 - (70 + c + 5 * i)) + ")");
    }
    EXPECT_NE(elements[0].Attribute("style")->find("font-size:5px;font-family:Arial Narrow"),
              std::string::npos);
    EXPECT_EQ(elements[3].Name, "path");
    EXPECT_EQ(*elements[3].Attribute("id"), "");
    const std::string& line = *elements[3].Attribute("style");
    // Only the beginning and the end of the style are compared; the first 27 characters stop just
    // after the colour, and what stands before the line cap is left open.
    EXPECT_EQ(line.substr(0, 27), "fill:none;stroke:#000000;st") << line;
    EXPECT_NE(line.find(";stroke-linecap:round;stroke-linejoin:round;stroke-miterlimit:10;stroke-dasharray:"
                        "none;stroke-opacity:1"),
              std::string::npos)
        << line;
    // The path runs from the end at the element to the origin on the text, y counted down from the top.
    const auto ends = comment->LeaderLineVertices();
    EXPECT_EQ(*elements[3].Attribute("d"), sketch::BaseSketchItem::CreateSvgPathMove(ends, 100, true));

    // Without its line a one-line comment is a single text element. A hidden comment gives nothing
    // at all, even though its line is flagged visible.
    EXPECT_EQ(MakeComment("no line", {40, 70}, true, false)->ToSvgElement(100).size(), 1U);
    EXPECT_TRUE(MakeComment("hidden", {40, 70}, false)->ToSvgElement(100).empty());
}

// Compares each coordinate to within a thousandth, for positions that come out of float
// arithmetic. A miss is recorded without stopping the test.
void ExpectNear(Vector2 a, Vector2 b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-3F) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3F) << what;
}

// Follows one leader line through its life: made, dragged by each handle, saved, rebuilt and moved
// with its comment. The steps build on each other: `end` and `placed`, taken after the drags, are
// what the rebuilt and the moved comment are measured against.
TEST_F(SvgCommentTest, TheLeaderLinesEndsAreSnapPointsAndTheLineFollowsTheCommentWhenItMoves) {
    auto d = sketch::SketchItemFactory::CreateStandardDescriptor<CommentDescriptor>(SketchItemType::Comment);
    d->Text = "drain";
    d->Position = {60, 80};
    d->StartPosition = {50, 50};
    d->LineVisible = true;
    d->RelatedObjectUid = *core::Guid::TryParse(kPump);
    auto* comment = sketch::SketchItemFactory::CreateSketchItem<SvgComment>(*d);
    ASSERT_NE(comment, nullptr);
    ASSERT_EQ(comment->LeaderLineVertices().size(), 2U);
    // The descriptor gave no EndPosition, so this origin was worked out from the text and the end.
    // It is kept to check that dragging the other handle leaves it alone.
    const Vector2 origin = comment->LeaderLineVertices().back();
    EXPECT_EQ(comment->LeaderLineVertices().front(), Vector2(50, 50));
    EXPECT_EQ(origin.x, 60.0F) << "the end lies left of the text";
    EXPECT_GT(origin.y, 80.0F) << "and below it: the origin a little above the baseline";

    // Selected, the comment shows one handle at each end of its line.
    auto* snaps = sketch::SnapController::GetController(sheet->view);
    ASSERT_NE(snaps, nullptr);
    // The handles belong to the selected comment, so it is selected first and a few frames are run
    // before they are read.
    sheet->view->State().UpdateSelection({comment->ElementId}, false);
    sheet->Frames(3);
    ASSERT_NE(sheet->view->ElementContainer->GetPath(comment->ElementId), nullptr)
        << "the leader line stands for the comment on the sheet";
    ASSERT_EQ(snaps->SnapPoints().size(), 2U);
    const auto world = comment->GetSnapPoints();
    ASSERT_EQ(world.size(), 2U);
    // The handles come in vertex order: 0 is the end at the element and 1 the origin at the text,
    // which the drags below rely on.
    for (std::size_t i = 0; i < 2; ++i) {
        ExpectNear(snaps->SnapPoints()[i].Position, world[i], "handle " + std::to_string(i));
    }
    const auto history = sketch::SketchController::GetController(sheet->view)->UnReDoManager();
    // Counted before the first drag, so that the two drags can be shown to add exactly two undo
    // steps.
    const auto steps = history->Snapshots().ChangeSetCount();

    // Dragging a handle moves that end only; each drag is one undo step.
    const auto drag = [&](std::size_t handle, Vector2 by) {
        // The start is copied, so all three calls work from the same point even though the handle
        // moves during the drag.
        const Vector2 from = snaps->SnapPoints()[handle].Position;
        snaps->Press(from);
        snaps->Drag(from + by);
        snaps->Release(from + by);
        sheet->Frames(3);
    };
    // Pulls the element end left and down; only the direction of the move is checked, while the
    // other end must stay where it was.
    drag(0, {-4, -6});
    const Vector2 end = comment->StartPosition();
    EXPECT_LT(end.x, 50.0F);
    EXPECT_LT(end.y, 50.0F);
    ExpectNear(comment->LeaderLineVertices().back(), origin, "the origin stays");
    drag(1, {0, -3});
    const Vector2 placed = comment->LeaderLineVertices().back();
    EXPECT_LT(placed.y, origin.y) << "the origin follows its handle";
    ExpectNear(comment->StartPosition(), end, "the end stays");
    // One step for each drag, not one for each call of the drag, so a single undo takes back a
    // whole drag.
    EXPECT_EQ(history->Snapshots().ChangeSetCount(), steps + 2);
    const auto saved = std::dynamic_pointer_cast<CommentDescriptor>(comment->Serialize());
    EXPECT_EQ(saved->StartPosition, end);
    EXPECT_EQ(saved->EndPosition, placed);

    // Built again from its saved form, it keeps its stored line.
    sketch::SketchController::DeleteSketchItem(*comment, sheet->view);
    sheet->Frames(1);
    // This time the saved origin differs from the text's place, because the second drag moved it,
    // so it is kept and not worked out again.
    comment = sketch::SketchItemFactory::CreateSketchItem<SvgComment>(*saved);
    ASSERT_NE(comment, nullptr);
    ASSERT_EQ(comment->LeaderLineVertices(), (std::vector<Vector2>{end, placed}));

    // Moved as the editing controller moves it: the text goes along, the end stays on the element and the
    // origin goes back to the box, nearest to the end.
    const Vector2 before = comment->Position();
    // The order matters: Move shifts the comment's object first, and DragWithParent is then told
    // how far it went so that the text and the line can catch up. The offset is read back from the
    // object, and (60, 80) plus (30, 10) gives the expected (90, 90).
    comment->Move(before + Vector2(30, 10), false, {}, false, before);
    comment->DragWithParent(comment->Position() - before);
    ExpectNear(comment->TextPosition(), {90, 90}, "the text");
    ExpectNear(comment->StartPosition(), end, "the end");
    ExpectNear(comment->LeaderLineVertices().back(), comment->CalculateLeaderLineWorldOrigin(end), "origin");
    // The end lies left of the moved box, so the nearest point is on the box's left edge, at the
    // text's x of 90.
    EXPECT_EQ(comment->LeaderLineVertices().back().x, 90.0F);
    // An end inside the box is its own origin.
    EXPECT_EQ(comment->CalculateLeaderLineWorldOrigin({91, 89}), Vector2(91, 89));

    // An isolation point's line ends at its circle: no snap points.
    d->IsIsolationPoint = true;
    // The comment rebuilt above is still on the sheet and goes back to the same descriptor, so the
    // isolation point needs an id of its own.
    d->ObjectId = core::Guid::NewGuid();
    auto* point = sketch::SketchItemFactory::CreateSketchItem<SvgComment>(*d);
    ASSERT_NE(point, nullptr);
    EXPECT_FALSE(point->AllowSnap);
    EXPECT_TRUE(point->GetSnapPoints().empty());
}

// Goes through the sources a new leader line's two points can come from, first with a table of
// descriptors and then with clicks on the sheet. A click is recorded only after the table, so the
// table's derived ends are centres or the text's own place.
TEST_F(SvgCommentTest, ANewLeaderLineEndsWhereItsElementWasClickedAndStartsBesideTheText) {
    // "note" is 10 wide and 6 high at font size 5; the pump's line runs from (10, 50) to (90, 50).
    const struct {
        const char* what;
        Vector2 position;
        // `start` and `end` are what the descriptor stores for the end at the element and the
        // origin at the text. Left empty they are (0, 0), which asks for the point to be worked
        // out.
        Vector2 start;
        Vector2 end;
        bool related;
        Vector2 lineEnd;
        // Worked out, the origin lies a fifth of the font size (1) above the text's position,
        // shifted by a twentieth of the height (6 / 20 = 0.3): down when the text is above the
        // end, up otherwise. Unless the text is right of the end, x moves in by a twelfth of the
        // width (10 / 12). Text at (60, 80) with its end at (50, 50) gives (60, 80.7); with the
        // end on the text's own place it gives (60.83, 81.3).
        Vector2 lineOrigin;
    } cases[] = {
        {"stored ends are kept", {60, 80}, {20, 20}, {61, 79}, true, {20, 20}, {61, 79}},
        {"an end of (0, 0) ends at the element's centre", {60, 80}, {}, {61, 79}, true, {50, 50}, {61, 79}},
        {"text right of and above the end", {60, 80}, {}, {}, true, {50, 50}, {60, 80 + 1 - 0.3F}},
        {"text left of and below", {20, 30}, {}, {}, true, {50, 50}, {20 + 10 / 12.0F, 30 + 1 + 0.3F}},
        {"no element: from the text", {60, 80}, {}, {}, false, {60, 80}, {60 + 10 / 12.0F, 81.3F}},
        {"an end on the text is its own origin", {60, 80}, {62, 81}, {62, 81}, true, {62, 81}, {62, 81}},
    };
    for (const auto& c : cases) {
        auto d =
            sketch::SketchItemFactory::CreateStandardDescriptor<CommentDescriptor>(SketchItemType::Comment);
        d->Text = "note";
        d->Position = c.position;
        d->StartPosition = c.start;
        d->EndPosition = c.end;
        d->LineVisible = true;
        if (c.related) {
            d->RelatedObjectUid = *core::Guid::TryParse(kPump);
        }
        auto* comment = sketch::SketchItemFactory::CreateSketchItem<SvgComment>(*d);
        ASSERT_NE(comment, nullptr) << c.what;
        ASSERT_NE(comment->LeaderLine, nullptr) << c.what;
        const auto line = comment->LeaderLineVertices();
        ASSERT_EQ(line.size(), 2U) << c.what;
        ExpectNear(line.front(), c.lineEnd, std::string(c.what) + ": end");
        ExpectNear(line.back(), c.lineOrigin, std::string(c.what) + ": origin");
        // The saved form has to hold the points actually drawn, not the (0, 0) the descriptor came
        // with, or a rebuild would work them out afresh.
        const auto saved = std::dynamic_pointer_cast<CommentDescriptor>(comment->Serialize());
        EXPECT_EQ(saved->StartPosition, line.front()) << c.what;
        EXPECT_EQ(saved->EndPosition, line.back()) << c.what;
        // Each case removes its comment, so the next one starts on a sheet without it.
        sketch::SketchController::DeleteSketchItem(*comment, sheet->view);
        sheet->Frames(1);
    }

    // Where the pump was last clicked, the nearest point of its line, unless the centre is asked for; a
    // last click on another element leaves the centre.
    auto d = sketch::SketchItemFactory::CreateStandardDescriptor<CommentDescriptor>(SketchItemType::Comment);
    d->Text = "note";
    d->Position = {60, 80};
    d->LineVisible = true;
    d->RelatedObjectUid = *core::Guid::TryParse(kPump);
    d->Color = {1, 0, 0, 1};
    SorviPidElementHighlighter& highlighter = *sheet->view->ElementHighlighter;
    highlighter.LastClickedLinePath = sheet->view->ElementContainer->GetPath(Id(kPump));
    // This point is 7 above the pump's line at y 50, so the nearest point on the line is straight
    // below it, at (30, 50).
    highlighter.LastClickedLinePathCoordinate = {30, 57};
    auto* comment = sketch::SketchItemFactory::CreateSketchItem<SvgComment>(*d);
    ASSERT_NE(comment, nullptr);
    ExpectNear(comment->StartPosition(), {30, 50}, "the clicked point");
    // Asked for without the click, the same comment gives the centre although the click is still
    // recorded. The call only returns points; the line on the sheet does not change.
    ExpectNear(comment->CreateLeaderLineDatas({}, {}, false).front().Point, {50, 50}, "the centre");
    // The click now belongs to the valve, so even when the clicked point is asked for the pump's
    // centre is used.
    highlighter.LastClickedLinePath = sheet->view->ElementContainer->GetPath(Id(kValve));
    ExpectNear(comment->CreateLeaderLineDatas({}, {}, true).front().Point, {50, 50}, "clicked elsewhere");
    // Both ends are snap points; the line takes the comment's colour, in the window and in the SVG.
    const auto data = comment->CreateLeaderLineDatas({}, {}, true);
    EXPECT_TRUE(data[0].IsSnapPoint && data[1].IsSnapPoint);
    // The colour was set on the descriptor alone, so this shows that it reaches the line as well
    // as the comment.
    EXPECT_EQ(comment->LeaderLine->Color(), math::types::Color(1, 0, 0, 1));
    const auto svg = comment->ToSvgElement(100);
    ASSERT_FALSE(svg.empty());
    EXPECT_EQ(svg.back().Name, "path");
    // The leader line is the last SVG element, and the first 24 characters of its style end with
    // the stroke colour.
    EXPECT_EQ(svg.back().Attribute("style")->substr(0, 24), "fill:none;stroke:#FF0000");
}

// Drives the labelling controller through several switches on and off, with its seams supplying
// the view, the attribute names, the filters and the values. The calls depend on each other: a
// changed value or selection is checked after the next switch-on, so their order cannot be changed
// freely.
TEST_F(SvgCommentTest, LabelsFollowTheSwitchTheSelectionTheFiltersAndChangedValues) {
    auto& labelling = SorviPidAutomaticLabelingController::Instance();
    std::map<ElementIdentifier, LabelAttributes> values{
        {Id(kPump), {{"ITEMTAG", "P-1"}, {"STATUS", "OPEN"}, {"NOTE", "spare"}}},
        {Id(kValve), {{"ITEMTAG", "V-7"}, {"STATUS", "deleted"}, {"NOTE", "old"}}},
        {Id(kPipe), {{"ITEMTAG", ""}, {"STATUS", "OPEN"}}},
    };
    int loads = 0;
    labelling.Seams().CurrentView = [this] { return sheet->view; };
    labelling.Seams().AttributeKeys = [] { return std::vector<std::string>{"STATUS", "ITEMTAG", "NOTE"}; };
    labelling.Seams().FilterTexts = [] {
        // The filter applies to labels of ITEMTAG only. The valve's status is written "deleted"
        // and still fails it, so the comparison ignores case.
        return std::map<std::string, std::string>{{"ITEMTAG", "STATUS!=DELETED"}};
    };
    labelling.Seams().LoadAttributes = [&](const std::vector<std::string>&, auto done) {
        ++loads;
        // The values are handed over at once and as a copy, so the labels are there when OnToggle
        // returns, and later changes to `values` are seen only by another load.
        done(SorviPidAutomaticLabelingController::ElementValues(values.begin(), values.end()));
    };
    // No attribute has this name, so the selection falls back to the default.
    labelling.SetSelectedAttributes({"unknown"});
    ASSERT_EQ(labelling.SelectedAttributes(), (std::vector<std::string>{"ITEMTAG"}))
        << "the default selection";
    // The offered names are those not selected, in alphabetical order, whatever order the seam
    // lists them in.
    EXPECT_EQ(labelling.AvailableAttributes(), (std::vector<std::string>{"NOTE", "STATUS"}));

    // Lists the visible labels as attribute and text, in the controller's order, so that a label
    // that exists but is hidden does not show up.
    const auto shown = [&] {
        std::vector<std::string> texts;
        for (SvgComment* label : labelling.CurrentLabels()) {
            if (label->Visible()) {
                texts.push_back(label->AttributeName + ":" + label->TextContent());
            }
        }
        return texts;
    };
    labelling.OnToggle(true);
    // The valve fails the filter, the pipe has an empty tag.
    EXPECT_EQ(shown(), (std::vector<std::string>{"ITEMTAG:P-1"}));
    EXPECT_TRUE(labelling.ToggleStatus(sheet->drawing->Path()));
    SvgComment* pump = labelling.CurrentLabels().front();
    const auto centre = SorviPidAutomaticLabelingController::LabelPosition(*sheet->view, Id(kPump));
    ASSERT_TRUE(centre.has_value());
    EXPECT_EQ(pump->TextPosition(), *centre);
    // The label stands 10 right of and 30 above the element's centre: for the pump, centred at
    // (50, 50), the text is at (60, 80).
    EXPECT_EQ(pump->StartPosition(), *centre - Vector2(10, 30))
        << "the leader line ends at the element centre";

    labelling.OnToggle(false);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(labelling.CurrentLabels().size(), 1U) << "hidden, not deleted";

    // A value changed while off is rewritten at the next switch-on; a new attribute gets its labels, the
    // deselected one loses them, and nothing is labelled twice.
    values[Id(kPump)]["ITEMTAG"] = "P-1A";
    labelling.UpdateAutomaticLabel("ITEMTAG");
    // While the labels are off the change is only noted; the next switch-on rewrites the text and
    // empties the list again.
    EXPECT_EQ(labelling.ReadyForUpdateAttributes(), (std::vector<std::string>{"ITEMTAG"}));
    labelling.OnToggle(true);
    EXPECT_EQ(shown(), (std::vector<std::string>{"ITEMTAG:P-1A"}));
    EXPECT_TRUE(labelling.ReadyForUpdateAttributes().empty());
    // Given in lower case, the name still selects NOTE. The switch off and on that follows is what
    // brings in the new attribute's labels.
    labelling.SetSelectedAttributes({"note"});
    labelling.OnToggle(false);
    labelling.OnToggle(true);
    // The valve is labelled this time, as the filter belongs to ITEMTAG and not to NOTE. The pipe
    // has no NOTE value and gets no label.
    EXPECT_EQ(shown(), (std::vector<std::string>{"NOTE:spare", "NOTE:old"}));
    labelling.OnToggle(false);
    labelling.OnToggle(true);
    // Another round of switching leaves two labels, so existing ones are shown again and not added
    // a second time.
    EXPECT_EQ(shown().size(), 2U);
    EXPECT_GT(loads, 0);
}

}  // namespace
}  // namespace qzr::pid::annotate
