/*
 * Checks that the small state records survive a trip to JSON and back, and what they make of
 * absent, incomplete or wrongly typed values. Most cases fill a record, write it, read the result
 * and compare single fields; others parse hand-written JSON to reach inputs the writer does not
 * produce. A value of the wrong kind is sometimes replaced by a default and sometimes an error,
 * and the cases pin which is which. The click area has no JSON here and is tested by its line
 * geometry alone.
 */
#include "model/projects/SmallDataModels.h"

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "model/files/DocumentLinkCache.h"

namespace qzr::model {
namespace {

using Json = core::OrderedJson;

TEST(SmallDataModelsTest, AnAvatarWrittenAndReadBackKeepsItsPathAndKindApartAndLeavesOutEmptyTexts) {
    AvatarDataModel avatar;
    avatar.Position = {1, 2, 3};
    avatar.Rotation = {0, 0, 0, 1};
    avatar.Scale = {2, 2, 2};
    avatar.CharacterType = "Worker";
    avatar.CustomName = "";
    Json map = avatar.ToDictionary();
    // An empty text counts as no text when writing, so the name that went in as "" comes back as
    // nullopt and not as "".
    EXPECT_FALSE(map.contains("CustomName"));
    EXPECT_FALSE(map.contains("CustomPath"));
    AvatarDataModel back = AvatarDataModel::FromDict(map, 4, nullptr);
    EXPECT_EQ(back.Position.y, 2);
    EXPECT_EQ(back.Scale.x, 2);
    EXPECT_EQ(back.CharacterType, "Worker");
    EXPECT_FALSE(back.CustomName.has_value());
    EXPECT_EQ(back.CustomPath, nullptr);

    avatar.CustomPath = std::make_shared<platform::RequestPath>("https://example.com/avatars/robot.glb");
    avatar.CustomName = "Robot";
    back = AvatarDataModel::FromDict(avatar.ToDictionary(), 4, nullptr);
    ASSERT_NE(back.CustomPath, nullptr);
    EXPECT_EQ(back.CustomPath->Url, "https://example.com/avatars/robot.glb");
    EXPECT_EQ(back.CustomName, "Robot");
    EXPECT_EQ(back.CharacterType, "Worker");
}

TEST(SmallDataModelsTest, AnAvatarWithoutOrWithIncompleteRotationAndScaleGetsTheIdentityAndUnitScale) {
    struct Case {
        const char* json;
        math::types::Quaternion rotation;
        math::types::Vector3 scale;
    };
    // An incomplete object is dropped whole and not filled up: {"x": 3} as scale must give z = 1,
    // and {"x": 0.5} as rotation must give w = 1. The last row is a complete rotation whose y and
    // w both differ from the identity, so it shows that good values do get through.
    const Case cases[] = {
        {R"({"CharacterType": "Worker"})", {0, 0, 0, 1}, {1, 1, 1}},
        {R"({"Rotation": {"x": 0.5}, "Scale": {"x": 3}})", {0, 0, 0, 1}, {1, 1, 1}},
        {R"({"Rotation": 7})", {0, 0, 0, 1}, {1, 1, 1}},
        {R"({"Rotation": {"x": 0, "y": 1, "z": 0, "w": 0}, "Scale": {"x": 1, "y": 2, "z": 3}})",
         {0, 1, 0, 0},
         {1, 2, 3}},
    };
    for (const Case& c : cases) {
        const AvatarDataModel avatar = AvatarDataModel::FromDict(Json::parse(c.json), 4, nullptr);
        EXPECT_EQ(avatar.Rotation.y, c.rotation.y) << c.json;
        EXPECT_EQ(avatar.Rotation.w, c.rotation.w) << c.json;
        EXPECT_EQ(avatar.Scale.z, c.scale.z) << c.json;
    }
    // Unlike "Rotation", which falls back to the identity even for a bare number, these two keys
    // must reject a value that is no object.
    EXPECT_THROW(AvatarDataModel::FromDict(Json::parse(R"({"Scale": 1})"), 4, nullptr), base::ArgumentError);
    EXPECT_THROW(AvatarDataModel::FromDict(Json::parse(R"({"Position": "here"})"), 4, nullptr),
                 base::ArgumentError);
}

TEST(SmallDataModelsTest, ACentreOfGravityTaskWritesAllItsAttributesAndReadsAMapWithoutThem) {
    COGDataModel task;
    task.Task = "Lift";
    task.DryWeightAttribute = "Weight";
    task.WetZAttribute = "WetZ";
    const Json map = task.ToDict();
    // Comparing the dumped text fixes the order of the keys as well as their values, and shows
    // that an unset attribute is written as null and not left out.
    EXPECT_EQ(map.dump(),
              R"({"Task":"Lift","Attributes":{"DryWeight":"Weight","DryX":null,"DryY":null,"DryZ":null,)"
              R"("WetWeight":null,"WetX":null,"WetY":null,"WetZ":"WetZ"}})");
    const COGDataModel back = COGDataModel::FromDict(map);
    EXPECT_EQ(back.DryWeightAttribute, "Weight");
    EXPECT_FALSE(back.DryXAttribute.has_value());
    const COGDataModel bare = COGDataModel::FromDict(Json::parse(R"({"Task": "Lift"})"));
    EXPECT_EQ(bare.Task, "Lift");
    EXPECT_FALSE(bare.WetZAttribute.has_value());
    // An array is refused even when it is empty, while a map without the key reads as a task with
    // no attributes.
    EXPECT_THROW(COGDataModel::FromDict(Json::parse(R"({"Attributes": []})")), base::ArgumentError);
}

TEST(SmallDataModelsTest, DocumentLinksReadBackFromTheUserConfigurationWithoutTheirColours) {
    DocumentLinkModel model;
    LinkData link;
    link.Name = "Manual";
    link.OriginalUrl = "docs/a.pdf";
    link.Condition = "Type=Pump";
    link.Color = SerializationModel::MaterialColor{};
    model.Links.push_back(link);
    const Json written = model.ToDict();
    EXPECT_EQ(written.dump(), R"({"Links":[{"Name":"Manual","Url":"docs/a.pdf","Condition":"Type=Pump"}]})");
    const auto back = DocumentLinkModel::FromDict(&written);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->Links.size(), 1U);
    // The source is not part of the written text, so the reader has to supply it.
    EXPECT_EQ(back->Links[0].Source, LinkSource::UserConfig);
    EXPECT_FALSE(back->Links[0].Color.has_value());

    const Json mixed = Json::parse(R"({"Links": [3, {"Name": "A"}, {"Url": "b"}]})");
    // The 3 is skipped because it is no object; the two links that lack a name or an address are
    // kept, hence 2.
    EXPECT_EQ(DocumentLinkModel::FromDict(&mixed)->Links.size(), 2U);
    const Json none = Json::parse(R"({"Other": 1})");
    EXPECT_TRUE(DocumentLinkModel::FromDict(&none)->Links.empty());
    // A null map gives no model at all, whereas a map without "Links" gives a model with an empty
    // list.
    EXPECT_FALSE(DocumentLinkModel::FromDict(nullptr).has_value());
}

TEST(SmallDataModelsTest, DrawingClickAreaLines) {
    struct Case {
        math::types::Vector2 start, end;
        bool isLine;
        float length, angle;
        bool down;
    };
    // The offset (-2, 0) has y = 0, which counts as positive, so its angle is 180 and not -180.
    // The offset (0, -3) gives -90 and is the one row that points down. For (3, 4) the length is 5
    // and the angle atan(4/3), about 53.13 degrees.
    const Case cases[] = {
        {{1, 1}, {1, 1}, false, 0, 0, false},
        {{0, 0}, {-2, 0}, true, 2, 180, false},
        {{0, 0}, {0, -3}, true, 3, -90, true},
        {{0, 0}, {3, 4}, true, 5, 53.1301F, false},
    };
    for (const Case& c : cases) {
        DrawingClickArea area;
        area.LineStart = c.start;
        area.LineEnd = c.end;
        EXPECT_EQ(area.IsLine(), c.isLine);
        EXPECT_NEAR(area.LineLength(), c.length, 1e-4);
        EXPECT_NEAR(area.Angle(), c.angle, 1e-3);
        EXPECT_EQ(area.PointingDown(), c.down);
    }
}

}  // namespace
}  // namespace qzr::model
