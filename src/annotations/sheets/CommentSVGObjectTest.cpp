/*
 * Checks how sheet comments are read from saved containers, written back, refused and recoloured,
 * without any sheet being loaded. A container built as JSON text goes through FromContainer, which
 * yields the tree object and also enters its comment in the sheet comment manager, so the tests
 * look at both sides. Removing, undoing and disposing act on that shared manager state, as the
 * comment count shows. The recolouring test drives the comments from their parent sketch and reads
 * the result from each comment's descriptor.
 */
#include "annotations/sheets/CommentSVGObject.h"

#include <gtest/gtest.h>

#include "annotations/comments/CommentTestSupport.h"
#include "annotations/sheets/PIDSketchObject.h"
#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "trees/FolderObject.h"
#include "trees/TreeManager.h"

namespace qzr::annotations {
namespace {

using ordered_json = core::OrderedJson;

class CommentSVGObjectTest : public testsupport::CommentScene {
protected:
    SvgCommentManager& Sheets() { return *installation.SheetComments; }
    // Builds a container in the earlier form, with a three-part StartPosition and EndPosition and
    // no Position. The metadata name and the item's Text differ on purpose, so a test can tell
    // which one was used. The minor version is left at its default.
    static shared::SerializationContainer SheetContainer(
        std::int32_t major, shared::FeatureTypes type,
        const std::string& objectId = "0b8f1c2e-3d4a-4b5c-8d6e-7f8091a2b3c4") {
        shared::SerializationContainer container;
        shared::Metadata info;
        info.FeatureType = type;
        info.MajorVersion = major;
        info.Name = "Isolate here";
        info.Identifier = core::Guid::NewGuid();
        info.VersionIdentifier = core::Guid::NewGuid();
        container.Info = info;
        // The raw string is closed and reopened around the object id, the one part of the content
        // that varies between callers.
        container.Content = R"({"Drawings": [{"Folder": "Area 1", "DrawingName": "PID-100.svg", "Items": [
            {"Type": "Comment", "ObjectId": ")" +
                            objectId + R"(", "Text": "old text",
             "RelatedObjectUid": "11111111-2222-3333-4444-555555555555",
             "StartPosition": {"x": 10, "y": 20, "z": 0}, "EndPosition": {"x": 40, "y": 60, "z": 0},
             "LineVisible": false, "IsIsolationPoint": true,
             "IsolationPointCustomAttributes": {"IsolationPoint_ID": "IP-7"}}]}]})";
        return container;
    }
};

TEST_F(CommentSVGObjectTest, ASheetCommentContainerReadsBackAndWritesTheSameComment) {
    const auto container = SheetContainer(1, shared::FeatureTypes::CommentSvg);
    const auto object = std::dynamic_pointer_cast<CommentSVGObject>(
        CommentSVGObject::FromContainer(container, installation.SheetObjects));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Name(), "Isolate here") << "the metadata's name wins";
    EXPECT_EQ(object->DefaultName(), "Isolate here");
    EXPECT_EQ(object->SheetPath(), "Area 1\\PID-100.svg");
    EXPECT_EQ(object->Identifier(), container.Info->Identifier);
    EXPECT_FALSE(object->CommentShown());
    // The earlier form is converted: the text's place is the comment's position, the line keeps its end
    // at the element and takes its origin from the text's box again.
    ASSERT_EQ(Sheets().Comments().size(), 1u);
    const auto comment = Sheets().Comments().front();
    EXPECT_EQ(comment->Type, pid::sketch::SketchItemType::Comment);
    EXPECT_EQ(comment->Text, "Isolate here");
    // The saved EndPosition (40, 60, 0) becomes Position with z dropped, while StartPosition stays
    // (10, 20) and EndPosition goes back to its default.
    EXPECT_EQ(comment->Position, math::types::Vector2(40, 60));
    EXPECT_EQ(comment->StartPosition, math::types::Vector2(10, 20));
    EXPECT_EQ(comment->EndPosition, math::types::Vector2());
    EXPECT_TRUE(comment->Visible);
    EXPECT_EQ(comment->RelatedObjectUid, core::Guid::Parse("11111111-2222-3333-4444-555555555555"));
    EXPECT_EQ(Sheets().SheetPathOf(comment->ObjectId), "Area 1\\PID-100.svg");
    EXPECT_EQ(Sheets().Find(comment->ObjectId), nullptr) << "no sheet is loaded: no item";
    // The path is given in another letter case than the saved one, so the lookup must ignore case
    // to find the configuration.
    EXPECT_EQ(Sheets().Configuration("area 1\\pid-100.SVG", true)->Identifier,
              SvgCommentManager::IsolationPointsIdentifier("Area 1\\PID-100.svg"))
        << "an isolation point is kept with its sheet's isolation points";
    EXPECT_TRUE(Manager().Comments().empty()) << "not a 3D comment";

    const auto written = object->MakeContainer();
    EXPECT_EQ(written->Info->FeatureType, shared::FeatureTypes::CommentSvg);
    EXPECT_EQ(written->Info->MajorVersion, 1);
    const ordered_json content = ordered_json::parse(*written->Content);
    const ordered_json& item = content["Drawings"][0]["Items"][0];
    EXPECT_EQ(content["Drawings"][0]["Folder"], "Area 1");
    EXPECT_EQ(content["Drawings"][0]["DrawingName"], "PID-100.svg");
    EXPECT_EQ(item["Text"], "Isolate here");
    EXPECT_EQ(item["ObjectId"], "0b8f1c2e-3d4a-4b5c-8d6e-7f8091a2b3c4");
    EXPECT_TRUE(item["IsIsolationPoint"].get<bool>());
    EXPECT_EQ(item["IsolationPointCustomAttributes"]["IsolationPoint_ID"], "IP-7");
    EXPECT_FALSE(item["LineVisible"].get<bool>());
    EXPECT_EQ(item["Position"], ordered_json({{"x", 40.0}, {"y", 60.0}})) << "written in the sketch form";
    // The sketch form reads back as it was written.
    const auto again = std::dynamic_pointer_cast<CommentSVGObject>(
        CommentSVGObject::FromContainer(*written, installation.SheetObjects));
    ASSERT_NE(again, nullptr);
    // Compares the serialized text, so key order and number formatting must be stable too, not
    // just the values.
    EXPECT_EQ(again->MakeContainer()->Content, written->Content);

    // Removed from the tree, the comment leaves its sheet; disposed, it is gone for good.
    treesInstallation.Trees->LoadAtRoot(object);
    treesInstallation.Trees->RemoveObject(object);
    EXPECT_TRUE(Sheets().Comments().empty());
    treesInstallation.Trees->Undo();
    EXPECT_EQ(Sheets().Comments().size(), 1u);
    object->Dispose();
    EXPECT_TRUE(Sheets().Comments().empty());
}

TEST_F(CommentSVGObjectTest, OtherFeatureTypesAndLaterVersionsAreRefused) {
    // Major version 1 is readable, so only the feature type can cause this refusal.
    EXPECT_THROW(CommentSVGObject::FromContainer(SheetContainer(1, shared::FeatureTypes::Comment),
                                                 installation.SheetObjects),
                 base::ArgumentError);
    // A try block is used because the message is checked as well. Without the ADD_FAILURE, a read
    // that throws nothing would pass unnoticed.
    try {
        CommentSVGObject::FromContainer(SheetContainer(2, shared::FeatureTypes::CommentSvg),
                                        installation.SheetObjects);
        ADD_FAILURE() << "read";
    } catch (const base::ArgumentError& e) {
        EXPECT_EQ(std::string(e.what()), "Unsupported version: 2.0");
    }
    // Type and version are valid here, so the empty drawing list alone causes the failure, and it
    // is reported as a FormatError instead of an ArgumentError.
    auto broken = SheetContainer(1, shared::FeatureTypes::CommentSvg);
    broken.Content = R"({"Drawings": []})";
    EXPECT_THROW(CommentSVGObject::FromContainer(broken, installation.SheetObjects), base::FormatError);
    EXPECT_TRUE(Sheets().Comments().empty());
    // Without a sheet in front nothing can be added.
    EXPECT_EQ(treesInstallation.Trees->AddNewObject(treesInstallation.Trees->DocumentRoot(),
                                                    trees::ObjectTypes::CommentSVG),
              nullptr);
    // The count covers the whole test: the refused add shows one error box, and the failed reads
    // above only throw.
    EXPECT_EQ(boxes.Errors.size(), 1u);
}

TEST_F(CommentSVGObjectTest, RecolouringASketchRecoloursTheSheetCommentsDirectlyUnderIt) {
    const auto sketch = trees::Make<PIDSketchObject>(installation.SheetObjects);
    // Every call takes a fresh object id, since the manager finds comments by id and the three
    // must stay distinct.
    const auto load = [this] {
        return std::dynamic_pointer_cast<CommentSVGObject>(CommentSVGObject::FromContainer(
            SheetContainer(1, shared::FeatureTypes::CommentSvg, core::Guid::NewGuid().ToString()),
            installation.SheetObjects));
    };
    const auto first = load();
    const auto second = load();
    const auto deeper = load();
    ASSERT_TRUE(first && second && deeper);

    const auto folder = trees::Make<trees::FolderObject>();
    // The folder sits between the two direct comments, so the recolouring has to pass over it and
    // still reach the second one.
    sketch->AddAt(first, 0);
    sketch->AddAt(folder, 1);
    sketch->AddAt(second, 2);
    folder->AddAt(deeper, 0);
    const math::types::Color untouched = deeper->SvgCommentDescriptor()->Color;
    const core::Guid versionBefore = first->Version();

    const math::types::Color red(1, 0, 0, 1);
    struct Step {
        std::optional<math::types::Color> Colour;
        float Opacity;
        math::types::Color Expected;
    };
    // The steps build on each other: a missing colour keeps the current red and changes only its
    // alpha. Going from 0.4 back to 1.0 shows that opacity replaces the alpha; multiplying would
    // leave it at 0.4.
    for (const Step& step :
         {Step{red, 1.0F, red}, Step{std::nullopt, 0.4F, math::types::Color(1, 0, 0, 0.4F)},
          Step{std::nullopt, 1.0F, red}}) {
        sketch->ChangeSketchColor(step.Colour, step.Opacity);
        for (const auto& comment : {first, second}) {
            EXPECT_EQ(comment->SvgCommentDescriptor()->Color, step.Expected) << "saved with the comment";
        }
        EXPECT_EQ(deeper->SvgCommentDescriptor()->Color, untouched) << "only direct children";
    }
    EXPECT_NE(first->Version(), versionBefore) << "a new version of the comment is saved";
    // A null sketch must be accepted; the call passes by returning normally.
    PIDSketchObject::ColorizeSketchComments(nullptr, red, 1.0F);
}

}  // namespace
}  // namespace qzr::annotations
