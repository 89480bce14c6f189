/*
 * Runs the comment manager, the tree objects and the configuration and project loaders against one
 * prepared scene. The tests create, delete, save and load comments through one of these entrances
 * and then look at the others, because the manager's list, the live labels and the tree's children
 * have to change together. Answers to confirmation boxes are scripted in `boxes` before the call
 * that asks, and GUI keys are changed through `state` to reach the manager by its event. Scene
 * objects coming and going are imitated by invoking the mesh controller's events directly.
 */
#include "annotations/comments/CommentManager.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "annotations/comments/CommentDrawings.h"
#include "annotations/comments/CommentObject.h"
#include "annotations/comments/CommentTestSupport.h"
#include "annotations/markup/Markup.h"
#include "annotations/markup/MarkupObject.h"
#include "annotations/markup/RenderCommands.h"
#include "annotations/markup/Targets.h"
#include "model/render/MeshController.h"
#include "shell/settings/ConfigModel.h"
#include "testing/core/CapturingLogger.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"

namespace qzr::annotations {
namespace {

using interaction::SelectOperation;
using math::types::Vector3;
using platform::MessageBoxResult;

// Googletest builds a new fixture for each test, so the comment counts below start from an empty
// manager.
class CommentManagerTest : public testsupport::CommentScene {
protected:
    trees::TreeManager& Tree() { return *treesInstallation.Trees; }
    // The selection has to be set before the object is added: the new tree object makes its
    // comment for whatever is selected at that moment. The result is null when the tree drops the
    // object or it is of another type.
    std::shared_ptr<CommentObject> AddCommentToSelection(std::size_t element) {
        selection->SetSelection(Element(element), SelectOperation::Exclusive);
        return std::dynamic_pointer_cast<CommentObject>(
            Tree().AddNewObject(Tree().DocumentRoot(), trees::ObjectTypes::Comment));
    }
    // Counts through the static label list rather than through the comments, so a label that
    // outlives its comment is still noticed.
    std::size_t LiveLabels() const { return CommentBehaviour::All().size(); }
};

// Covers the sources of a new comment's position (unknown object, automatic, by hand) and the life
// of a label whose object is not in the scene at first.
TEST_F(CommentManagerTest, WhereANewCommentStandsAndWhenItsLabelIsMade) {
    auto logger = std::make_shared<testing::CapturingLogger>();
    auto previous = core::SetLogger(logger);
    // An empty text is refused with a null result and one logged error, and nothing is stored.
    EXPECT_EQ(Manager().CreateComment(objects[0], ""), nullptr);
    EXPECT_EQ(logger->Count(core::LogLevel::Error, "Can't create comment! "), 1);
    // The previous logger goes back before the remaining checks, so later messages no longer land
    // in the capturing one.
    core::SetLogger(previous);
    EXPECT_TRUE(Manager().Comments().empty());

    // An object the model lacks: at the origin, with its anchor there, and a label at once.
    const auto unknown = Manager().CreateComment(core::Guid::NewGuid(), "unknown");
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->Position, Vector3::zero);
    EXPECT_EQ(unknown->Origin, Vector3::zero);
    EXPECT_NE(unknown->Behaviour(), nullptr);
    EXPECT_EQ(unknown->FontSize, CommentManager::DefaultFontSize);

    // An automatic label: anchored at the box centre, a third of the height above the top. A given
    // position of exactly zero counts as none.
    CommentCreation automatic;
    // Position is set to zero explicitly to show that it is still computed: a caller cannot place
    // a comment at exactly the origin through this field.
    automatic.CreatedAutomatically = true;
    automatic.Position = Vector3::zero;
    const auto label = Manager().CreateComment(objects[1], "auto", automatic);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Origin, Vector3(0.0F, 0.0F, 0.0F));
    // The top of the box is at 1 and its height is 2, so the label stands at 1 + 2 * 0.333 =
    // 1.666.
    EXPECT_NEAR(label->Position.y, 1.0F + 2.0F * 1.0F * CommentManager::Distance, 1e-5F);

    // A comment made by hand stands straight above (or below) its anchor.
    const auto manual = Manager().CreateComment(objects[0], "manual");
    ASSERT_NE(manual, nullptr);
    // Just x and z are compared with the anchor, since the height depends on the camera's view.
    EXPECT_NEAR(manual->Position.x, manual->Origin.x, 1e-4F);
    EXPECT_NEAR(manual->Position.z, manual->Origin.z, 1e-4F);
    EXPECT_GT(manual->Position.y, manual->Origin.y) << "three quarters up the screen lies above the centre";

    // The object that is not in the scene gets its label only when its scene object comes, and loses it
    // when that goes; the comment stays.
    const auto hidden = Manager().CreateComment(objects[2], "later");
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->Behaviour(), nullptr);
    // Raising the event by hand stands for the scene object of element 2 being created; the
    // manager finds the waiting comment by that element.
    model::render::MeshController::OnSceneObjectCreated().Invoke(Element(2));
    EXPECT_NE(hidden->Behaviour(), nullptr);
    model::render::MeshController::OnSceneObjectDeleted().Invoke(Element(2));
    EXPECT_EQ(hidden->Behaviour(), nullptr);
    // Four comments remain (unknown, automatic, manual, hidden) but three labels, because the
    // hidden one lost its label with its scene object.
    EXPECT_EQ(Manager().Comments().size(), 4u);
    EXPECT_EQ(LiveLabels(), 3u);
}

TEST_F(CommentManagerTest, DeletingAsksFirstAndADeclinedQuestionKeepsEverything) {
    const auto a = LabelAt({0, 0, 0}, "a");
    const auto b = LabelAt({0, 1, 0}, "b");
    // The answer is queued before the call, as the question is asked and answered inside
    // DeleteComment.
    boxes.Answers = {MessageBoxResult::No};
    Manager().DeleteComment(a, true);
    EXPECT_EQ(Manager().Comments().size(), 2u);
    boxes.Answers = {MessageBoxResult::Yes};
    Manager().DeleteComment(a, true);
    EXPECT_EQ(Manager().Comments(), std::vector<Comments::CommentPtr>{b});
    EXPECT_EQ(a->Behaviour(), nullptr);
    // One question was asked for each call with the warning on, including the declined one.
    EXPECT_EQ(boxes.Asked.size(), 2u);

    boxes.Answers = {MessageBoxResult::No};
    Manager().ResetComments(true);
    EXPECT_EQ(Manager().Comments().size(), 1u);
    // Without the warning no answer is needed, and the labels must go along with the comments.
    Manager().ResetComments(false);
    EXPECT_TRUE(Manager().Comments().empty());
    EXPECT_EQ(LiveLabels(), 0u);
}

// Shows that one GUI key has two meanings, depending on whether a label is selected when it
// changes.
TEST_F(CommentManagerTest, TheFontSizeKeyChangesTheSelectedCommentOnlyOrElseTheDefault) {
    const auto a = LabelAt({0, 0, 0}, "a");
    const auto b = LabelAt({0, 1, 0}, "b");
    // Nothing is selected yet, so 9 becomes the default for new comments, while the existing ones
    // keep their 4.
    state.Set(core::ConfigKey::CommentFontSize, core::Value(9));
    EXPECT_EQ(Manager().DefaultCommentFontSize(), 9);
    EXPECT_EQ(a->FontSize, 4);
    // Selecting a label also writes its text to the GUI state, where the next check reads it.
    selection->SetSelection(a->Behaviour(), SelectOperation::Exclusive);
    EXPECT_TRUE(a->Behaviour()->IsSelected());
    EXPECT_EQ(state.GetValue<std::string>(core::ConfigKey::CommentText), "a");
    // With `a` selected, 11 goes to `a` alone: `b` stays at 4 and the default stays at the 9 set
    // before.
    state.Set(core::ConfigKey::CommentFontSize, core::Value(11));
    EXPECT_EQ(a->FontSize, 11);
    EXPECT_EQ(b->FontSize, 4);
    EXPECT_EQ(Manager().DefaultCommentFontSize(), 9);
    EXPECT_EQ(a->Behaviour()->TextColor(), CommentManager::CommentHighlightColor());
    // Visibility, unlike the font size, applies to all comments whatever is selected, so the
    // unselected `b` is hidden as well.
    state.Set(core::ConfigKey::CommentsVisible, core::Value(false));
    EXPECT_FALSE(a->Visible);
    EXPECT_FALSE(b->Behaviour()->sceneObject().activeSelf());
}

// Follows one comment through creation, renaming, hiding, removal and undo, checking the tree
// object and the comment against each other at each step.
TEST_F(CommentManagerTest, TheTreeObjectMakesTheCommentOfTheSelectionAndCarriesRenamesBothWays) {
    auto none = Tree().AddNewObject(Tree().DocumentRoot(), trees::ObjectTypes::Comment);
    EXPECT_EQ(none, nullptr) << "nothing selected";
    EXPECT_EQ(boxes.Errors.size(), 1u);

    const auto object = AddCommentToSelection(0);
    ASSERT_NE(object, nullptr);
    const auto comment = object->Comment();
    ASSERT_NE(comment->Behaviour(), nullptr);
    // The new comment starts with a single space, because an empty text would be refused.
    EXPECT_EQ(comment->Text, " ");
    EXPECT_TRUE(comment->Behaviour()->IsSelected()) << "the new label is selected";
    EXPECT_TRUE(comment->HasCameraSettings());
    EXPECT_EQ(comment->LinkedId, objects[0]);

    // This direction runs from the comment to the tree: the tree object hears the rename and
    // renames itself through the tree.
    comment->SetText("Pump P-101");
    EXPECT_EQ(object->Name(), "Pump P-101");
    // This direction runs from the tree to the comment. The undo after it takes back this one
    // rename, so the text returns to P-101 and not to the initial space.
    Tree().RenameObject(object, "Pump P-102");
    EXPECT_EQ(comment->Text, "Pump P-102");
    Tree().Undo();
    EXPECT_EQ(comment->Text, "Pump P-101");

    // The default action hides the label, not its line; selecting shows both again.
    object->DefaultAction();
    EXPECT_FALSE(comment->Visible);
    EXPECT_TRUE(comment->LineVisible);
    // The line is hidden as well, so that Select has both the label and the line to bring back.
    object->ShowComment(false, false);
    object->Select();
    EXPECT_TRUE(comment->Visible);
    EXPECT_TRUE(comment->LineVisible);

    // Removing the object takes the comment away; undo brings it back with its label.
    Tree().RemoveObject(object);
    // Removal detaches the object from its parent, which makes it withdraw its comment from the
    // manager; undo attaches it again and the same comment is handed back.
    EXPECT_TRUE(Manager().Comments().empty());
    EXPECT_EQ(LiveLabels(), 0u);
    Tree().Undo();
    EXPECT_EQ(Manager().Comments().size(), 1u);
    EXPECT_NE(comment->Behaviour(), nullptr);

    // Deleting the comment in the manager removes its tree object.
    Manager().DeleteComment(comment, false);
    EXPECT_TRUE(Tree().DocumentRoot()->Children().empty());
}

// Saves two comments, empties the manager and the tree, and loads the file into the same root.
TEST_F(CommentManagerTest, AProjectFileKeepsTheCommentsAndGivesThemBackWithTheirLabels) {
    const auto first = AddCommentToSelection(0);
    ASSERT_NE(first, nullptr);
    first->Comment()->SetText("Check flange");
    const auto second = AddCommentToSelection(1);
    ASSERT_NE(second, nullptr);
    second->Comment()->SetText("Insulation missing");
    // The second comment's line is hidden before saving, so that the file has to carry a value
    // other than the default.
    second->ShowComment(false, false);
    const Vector3 where = second->Comment()->Position;

    // The process id in the name keeps test processes running side by side from writing the same
    // file.
    const auto path =
        std::filesystem::temp_directory_path() / ("qzr_comments_" + std::to_string(::getpid()) + ".qzrf");
    ASSERT_TRUE(treesInstallation.Projects->Save(path.string(), Tree().DocumentRoot()));
    // The reset clears the tree too, so everything found afterwards must come from the file.
    Manager().ResetComments(false);
    EXPECT_TRUE(Tree().DocumentRoot()->Children().empty());
    EXPECT_EQ(LiveLabels(), 0u);

    bool loaded = false;
    treesInstallation.Projects->Load(path.string(), Tree().DocumentRoot(), [&](bool ok) { loaded = ok; });
    // The file is removed before the result is asserted, because a failing ASSERT leaves the test
    // at once and would leave the file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(loaded);
    const auto comments = Manager().Comments();
    ASSERT_EQ(comments.size(), 2u);
    EXPECT_EQ(comments[0]->Text, "Check flange");
    EXPECT_EQ(comments[1]->Text, "Insulation missing");
    EXPECT_FALSE(comments[1]->LineVisible);
    EXPECT_NEAR((comments[1]->Position - where).magnitude(), 0.0F, 1e-4F);
    EXPECT_EQ(LiveLabels(), 2u);
    ASSERT_EQ(Tree().DocumentRoot()->Children().size(), 2u);
    EXPECT_EQ(Tree().DocumentRoot()->Children()[1]->Name(), "Insulation missing");
    // The tree object takes its own line flag from the loaded comment, so the two must agree.
    EXPECT_FALSE(
        std::dynamic_pointer_cast<CommentObject>(Tree().DocumentRoot()->Children()[1])->CommentShown());
}

TEST_F(CommentManagerTest, AConfigurationsCommentsJoinTheManagerAndTheTreeAndOnlyKeptOnesAreWrittenBack) {
    auto* service = core::InstanceLocator::Resolve<shell::settings::IConfigComments>();
    ASSERT_EQ(service, &Manager()) << "the settings reach the comment manager";
    // Each raw string ends at the first `)"`, so the quote before the object's id closes the first
    // piece's JSON text and the next piece begins with the matching quote. The text holds `<`, `>`
    // and `&` to show that such characters pass unchanged.
    const std::string file = R"({"ConfigVersion": 4, "Tags": [
        {"GameObjectId": ")" +
                             objects[0].ToString() + R"(", "Text": "Check <seal> & bolts", "FontSize": 7,
         "FontColor": "#ff0000", "Position": {"x": -90, "y": 2, "z": 0}, "Visible": false}]})";
    const auto config = shell::settings::GlobalConfigModel::FromJson(file);
    ASSERT_NE(config, nullptr);
    ASSERT_EQ(config->Comments.size(), 1U);
    // A comment that exists before the load, so that the reset has something to remove.
    const auto own = LabelAt(Vector3(5, 5, 0), "not kept");
    ASSERT_NE(own, nullptr);

    service->ResetConfigComments();
    EXPECT_TRUE(boxes.Asked.empty()) << "a replacing load asks nobody";
    EXPECT_TRUE(Manager().Comments().empty());
    for (const auto& comment : config->Comments) {
        service->Load(comment);
    }
    ASSERT_EQ(Manager().Comments().size(), 1U);
    const auto comment = Manager().Comments()[0];
    EXPECT_EQ(comment->Text, "Check <seal> & bolts");
    EXPECT_EQ(comment->FontSize, 7);
    EXPECT_TRUE(comment->Save);
    EXPECT_FALSE(comment->Visible);
    // The file's x of -90 becomes 10 in the scene, which means a translation of 100 along x; y and
    // z are not shifted.
    EXPECT_LT((comment->Position - Vector3(10, 2, 0)).magnitude(), 1e-5F)
        << "the file holds it less the translation";
    auto object = std::dynamic_pointer_cast<CommentObject>(
        Tree().FindInTree("Check <seal> & bolts", trees::ObjectTypes::Comment));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Parent(), Tree().DocumentRoot());
    EXPECT_EQ(object->Comment(), comment);

    // Added after the load and without being marked for saving, so the manager holds two comments
    // and must write one.
    LabelAt(Vector3(5, 5, 0), "not kept");
    shell::settings::GlobalConfigModel written;
    written.Comments = service->SavedComments();
    const auto again = shell::settings::GlobalConfigModel::FromJson(written.ToJson());
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->Comments.size(), 1U) << "a comment nobody asked to keep is not written";
    EXPECT_EQ(again->Comments[0].GameObjectId, objects[0]);
    EXPECT_EQ(again->Comments[0].Text, "Check <seal> & bolts");
    // After being written and read again the position is 10, not -90 or 110, so the translation is
    // taken off and put on once each.
    EXPECT_NEAR(again->Comments[0].Position.X, 10.0, 1e-5);
    EXPECT_FALSE(again->Comments[0].Visible);
}

TEST_F(CommentManagerTest, AConfigurationCommentsDrawingsSeenFromItsViewpointBecomeAMarkupOfThe3DView) {
    auto* service = core::InstanceLocator::Resolve<shell::settings::IConfigComments>();
    ASSERT_NE(service, nullptr);
    // Builds the same comment with or without a view position and rotation; everything else is
    // equal, so a difference in the outcome comes from the view.
    const auto json = [&](bool withView) {
        return std::string(R"({"ConfigVersion": 4, "Tags": [{"GameObjectId": ")") + objects[0].ToString() +
               R"(", "Text": "Seal", "FontSize": 7, "FontColor": "#ff0000", "Position": {"x": 0, "y": 0, "z": 0},)" +
               (withView
                    ? R"( "ViewPositon": {"x": 1, "y": 2, "z": 3}, "ViewRotation": {"x": 0, "y": 0, "z": 0, "w": 1},)"
                    : "") +
               R"( "Markup": {"Commands": [{"CommandType": "Line", "LineColor": "#00FF00FF", "LineWidth": 4,
                 "Vertices": [{"x": 0.1, "y": 0.2, "z": 0.9}, {"x": 0.3, "y": 0.2, "z": 0.9}]}]}}]})";
    };
    // The root's children include the comments' own tree objects, which the cast filters out.
    const auto markups = [&] {
        std::vector<std::shared_ptr<MarkupObject>> found;
        for (const auto& child : Tree().DocumentRoot()->Children()) {
            if (auto markup = std::dynamic_pointer_cast<MarkupObject>(child)) {
                found.push_back(markup);
            }
        }
        return found;
    };

    // Without camera settings the drawings stay with the comment alone.
    const auto plain = shell::settings::GlobalConfigModel::FromJson(json(false));
    ASSERT_NE(plain, nullptr);
    service->ResetConfigComments();
    service->Load(plain->Comments.at(0));
    ASSERT_EQ(Manager().Comments().size(), 1U);
    EXPECT_EQ(Manager().Comments()[0]->Markup.size(), 1U);
    EXPECT_TRUE(markups().empty());

    const auto viewed = shell::settings::GlobalConfigModel::FromJson(json(true));
    ASSERT_NE(viewed, nullptr);
    // There is no reset before this load, so the plain comment remains. Both belong to the same
    // object and are listed in creation order, which is why `back()` below is the viewed one.
    service->Load(viewed->Comments.at(0));
    const auto found = markups();
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0]->Name(), "Markup from comment");
    const MarkupPtr& markup = found[0]->GetMarkup();
    ASSERT_NE(markup, nullptr);
    EXPECT_EQ(markup->Name(), "Markup from comment");
    ASSERT_NE(markup->Target(), nullptr);
    EXPECT_EQ(markup->Target()->Type(), TargetType::ThreeD);
    const RenderCommandList commands = markup->CreateSnapshot();
    ASSERT_EQ(commands.size(), 1U);
    const auto* line = dynamic_cast<const LineRenderCommand*>(commands[0].get());
    ASSERT_NE(line, nullptr);
    const auto& drawing =
        dynamic_cast<const Comments::Markup::LineDrawCommand&>(*Manager().Comments().back()->Markup.at(0));
    EXPECT_EQ(line->Points(), drawing.Points()) << "a copy of the drawing's points";
    EXPECT_FALSE(line->ClosedLoop());
    // The colour string is read as red, green, blue, alpha: #00FF00FF gives 0, 255, 0, 255.
    EXPECT_EQ(line->LineColor(), math::types::Color32(0, 255, 0, 255));
    EXPECT_EQ(line->Size(), 4);
}

}  // namespace
}  // namespace qzr::annotations
