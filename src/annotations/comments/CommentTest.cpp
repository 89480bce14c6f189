/*
 * Checks how a comment travels into a serialization container and back, through
 * ToPersistenceComment, ToContainer and Parse, and what loading into the manager and changing the
 * text do. SampleComment supplies the content, and Reread sends a container through bytes, so the
 * first test covers the stored form too. Written positions are engineering coordinates while the
 * comment holds scene coordinates, so the expected numbers differ between the two sides.
 */
#include "annotations/comments/Comment.h"

#include <gtest/gtest.h>

#include "annotations/comments/CommentTestSupport.h"
#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "shared/containers/SerializationContainer.h"

namespace qzr::annotations {
namespace {

using math::Vector3D;
using math::types::Vector3;
using ordered_json = core::OrderedJson;

class CommentContainerTest : public testsupport::CommentScene {};

// The values make mix-ups visible: the coordinates of Position differ, Visible and LineVisible are
// opposite, and Save and AllowOriginManipulation are true, so reading them back as false shows
// that they were not stored.
Comments::CommentPtr SampleComment() {
    auto comment = std::make_shared<Comments::Comment>(core::Guid::NewGuid());
    comment->Text = "Valve <b>leaks</b> & drips";
    comment->FontSize = 7;
    comment->FontColor = math::types::Color(1.0F, 0.0F, 0.0F, 0.5F);
    comment->Position = {1.5F, 2.0F, -3.0F};
    comment->Origin = {1.0F, 0.5F, -3.0F};
    comment->ViewPosition = Vector3(0.0F, 1.0F, -10.0F);
    comment->ViewRotation = math::types::Quaternion(0.0F, 0.7071068F, 0.0F, 0.7071068F);
    comment->Visible = true;
    comment->LineVisible = false;
    comment->Save = true;
    comment->AllowOriginManipulation = true;
    return comment;
}

shared::SerializationContainer Reread(const shared::SerializationContainer& container) {
    std::vector<std::uint8_t> bytes;
    container.Serialize(bytes);
    return shared::SerializationContainer::Parse(bytes);
}

TEST_F(CommentContainerTest, AWrittenCommentReadsBackWithItsContentButWithoutItsSessionState) {
    const auto comment = SampleComment();
    const auto container = Reread(*comment->ToPersistenceComment().ToContainer());
    // ASSERT rather than EXPECT, because the lines below dereference Info.
    ASSERT_TRUE(container.Info);
    EXPECT_EQ(container.Info->FeatureType, shared::FeatureTypes::Comment);
    EXPECT_EQ(container.Info->MajorVersion, 2);
    EXPECT_EQ(container.Info->MinorVersion, 0);
    EXPECT_EQ(container.Info->Name, comment->Text);
    EXPECT_EQ(container.Info->Identifier, comment->Identifier);
    EXPECT_EQ(container.Info->VersionIdentifier, comment->Version);
    EXPECT_TRUE(container.Dependencies.empty());
    EXPECT_TRUE(container.FileDependencies.empty());

    const ordered_json content = ordered_json::parse(*container.Content);
    // Comparing a vector pins the order of the members as well as their names, and an extra member
    // such as Save would fail here too.
    std::vector<std::string> keys;
    for (const auto& [key, value] : content.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys,
              (std::vector<std::string>{"LinkedId", "Text", "FontSize", "FontColor", "Position", "Origin",
                                        "ViewPosition", "ViewRotation", "Visible", "LineVisible"}));
    // Alpha comes last: 0.5 × 255 = 127.5 is stored as 128, hex 80. Reading back therefore gives
    // 128 / 255, about 0.502, and not the original 0.5.
    EXPECT_EQ(content["FontColor"], "#FF000080");
    // Engineering coordinates: the translation (100, 0, 0) taken off, y and z exchanged.
    EXPECT_NEAR(content["Position"]["X"].get<double>(), -98.5, 1e-5);
    EXPECT_NEAR(content["Position"]["Y"].get<double>(), -3.0, 1e-5);
    EXPECT_NEAR(content["Position"]["Z"].get<double>(), 2.0, 1e-5);
    EXPECT_TRUE(content["ViewRotation"].contains("w"));

    // Parse leaves the engineering coordinates of version 2 as they are, and the Comment
    // constructor turns them back into scene coordinates: -98.5 + 100 = 1.5 for x.
    const Comments::Comment back(Persistence::Comment::Parse(&container));
    EXPECT_EQ(back.Identifier, comment->Identifier);
    EXPECT_EQ(back.Version, comment->Version);
    EXPECT_EQ(back.LinkedId, comment->LinkedId);
    EXPECT_EQ(back.Text, comment->Text);
    EXPECT_EQ(back.FontSize, 7);
    EXPECT_NEAR(back.FontColor.a, 128.0F / 255.0F, 1e-6F);
    EXPECT_NEAR((back.Position - comment->Position).magnitude(), 0.0F, 1e-5F);
    EXPECT_NEAR((back.Origin - comment->Origin).magnitude(), 0.0F, 1e-5F);
    // Stops the test before an empty optional could be dereferenced below.
    ASSERT_TRUE(back.HasCameraSettings());
    EXPECT_NEAR((*back.ViewPosition - *comment->ViewPosition).magnitude(), 0.0F, 1e-5F);
    EXPECT_FLOAT_EQ(back.ViewRotation->y, 0.7071068F);
    EXPECT_TRUE(back.Visible);
    EXPECT_FALSE(back.LineVisible);
    EXPECT_FALSE(back.Save);
    EXPECT_FALSE(back.AllowOriginManipulation);
    EXPECT_TRUE(back.Markup.empty());
}

// Both members stay in the content as null instead of being left out, and a comment read from them
// reports no camera settings.
TEST_F(CommentContainerTest, ACommentWithoutCameraSettingsWritesNullsAndReadsBackWithoutThem) {
    auto comment = SampleComment();
    comment->ViewPosition.reset();
    comment->ViewRotation.reset();
    const auto container = comment->ToPersistenceComment().ToContainer();
    const ordered_json content = ordered_json::parse(*container->Content);
    EXPECT_TRUE(content["ViewPosition"].is_null());
    EXPECT_TRUE(content["ViewRotation"].is_null());
    EXPECT_FALSE(Comments::Comment(Persistence::Comment::Parse(container.get())).HasCameraSettings());
}

// The container's version decides whether positions are scene or engineering coordinates; versions from
// 3 on and other feature types are refused with the reader's texts.
TEST_F(CommentContainerTest, ReadingFollowsTheVersionAndRefusesWhatItCannotRead) {
    // An empty error marks a case that must be read; expectedPosition counts only there.
    struct Case {
        std::int32_t major;
        shared::FeatureTypes type;
        std::string error;
        Vector3D expectedPosition;
    };
    // (10, 2, 5) as a scene point is the engineering point (-90, 5, 2).
    const std::vector<Case> cases{
        {1, shared::FeatureTypes::Comment, "", {-90.0, 5.0, 2.0}},
        {2, shared::FeatureTypes::Comment, "", {10.0, 2.0, 5.0}},
        {0, shared::FeatureTypes::Comment, "", {10.0, 2.0, 5.0}},
        {3, shared::FeatureTypes::Comment, "Unsupported version: 3.0", {}},
        {2, shared::FeatureTypes::Markup, "Wrong feature type: Markup", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.major);
        // Filled by hand, since these versions and types go beyond what ToContainer writes for a
        // comment. The name and the Text member differ to show that the name wins.
        shared::SerializationContainer container;
        shared::Metadata info;
        info.FeatureType = c.type;
        info.MajorVersion = c.major;
        info.Name = "from the metadata";
        container.Info = info;
        container.Content = R"({"Text": "from the content", "Position": {"X": 10, "Y": 2, "Z": 5},
                               "FontColor": "not a colour", "Visible": true})";
        if (!c.error.empty()) {
            // Caught by hand because the message is compared as well as the type. The ".0" in it
            // is the minor version, which info leaves at its default.
            try {
                Persistence::Comment::Parse(&container);
                ADD_FAILURE() << "read";
            } catch (const base::ArgumentError& e) {
                EXPECT_EQ(std::string(e.what()), c.error);
            }
            continue;
        }
        const Persistence::Comment read = Persistence::Comment::Parse(&container);
        EXPECT_EQ(read.Text, "from the metadata");
        EXPECT_NEAR(read.Position.X, c.expectedPosition.X, 1e-4);
        EXPECT_NEAR(read.Position.Y, c.expectedPosition.Y, 1e-4);
        EXPECT_NEAR(read.Position.Z, c.expectedPosition.Z, 1e-4);
        // An unreadable colour does not refuse the comment; it falls back to a visible default.
        EXPECT_EQ(math::types::Color32(read.FontColor), math::types::Color32(0, 0, 0, 255)) << "opaque black";
        EXPECT_TRUE(read.Visible);
        EXPECT_FALSE(read.LineVisible) << "a missing member keeps its default";
    }
    EXPECT_THROW(Persistence::Comment::Parse(nullptr), base::ArgumentNullError);
}

// The last argument of Load asks for a free text. The labels already hold "A" and "A*", so one
// star is not enough and the check has to be repeated after each star.
TEST_F(CommentContainerTest, LoadingWithUniqueNamesAppendsStarsUntilTheTextIsFree) {
    LabelAt({0, 0, 0}, "A");
    LabelAt({0, 1, 0}, "A*");
    auto comment = SampleComment();
    comment->Text = "A";
    const auto container = comment->ToPersistenceComment().ToContainer();
    const auto loaded = CommentPersistenceManager::Load(*container, Manager(), true);
    EXPECT_EQ(loaded->Text, "A**");
    EXPECT_EQ(Manager().Comments().size(), 3u);
    EXPECT_NE(loaded->Behaviour(), nullptr) << "an object the model lacks gets its label at once";
    // Only the feature type changes, so the refusal can have no other cause.
    container->Info->FeatureType = shared::FeatureTypes::Package;
    EXPECT_THROW(CommentPersistenceManager::Load(*container, Manager(), true), base::ArgumentError);
}

// The comment stands alone, outside the manager. A second raise of Renamed would lengthen the
// vector and fail the comparison. SetText leaves the version as it was; here it takes a call of
// UpdateVersion to change it.
TEST_F(CommentContainerTest, SetTextWithoutALabelChangesTheTextAndRaisesRenamedOnly) {
    Comments::Comment comment(core::Guid::NewGuid());
    std::vector<std::string> renamed;
    comment.Renamed.Subscribe([&](const std::string& text) { renamed.push_back(text); });
    const core::Guid version = comment.Version;
    comment.SetText("pump");
    EXPECT_EQ(comment.Text, "pump");
    EXPECT_EQ(renamed, std::vector<std::string>{"pump"});
    EXPECT_EQ(comment.Version, version);
    comment.UpdateVersion();
    EXPECT_NE(comment.Version, version);
}

}  // namespace
}  // namespace qzr::annotations
