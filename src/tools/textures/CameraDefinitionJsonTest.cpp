/*
 * Checks that a camera definition survives the way from JSON text to the record and back, and that
 * its position and rotation turn into scene values. The position check first clears the
 * process-wide geometry translation provider, because the conversion depends on it.
 */
#include "tools/textures/CameraDefinitionJson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "math/conversions/CoordinateConversions.h"

namespace qzr::tools::textures {
namespace {

// The fractions used, such as 48.5 and 30.25, are exact in binary, so EXPECT_EQ can compare them
// without a tolerance.
TEST(CameraDefinitionTest, TheRecordIsWrittenAndReadByItsMemberNames) {
    const auto json = core::OrderedJson::parse(R"({"id": 7, "camera": {"fieldOfView": 48.5},
        "dimensions": {"width": 1920, "height": 1080}, "position": {"x": 1.5, "y": -2, "z": 30.25},
        "rotation": {"pitch": -10, "yaw": 135.5, "roll": 2}, "extra": true})");
    const CameraDefinition definition = CameraDefinitionFromJson(json);
    EXPECT_EQ(definition.Id, 7);
    EXPECT_EQ(definition.Camera.FieldOfView, 48.5F);
    EXPECT_EQ(definition.Dimensions.Width, 1920);
    EXPECT_EQ(definition.Dimensions.Height, 1080);
    EXPECT_EQ(definition.Position.Y, -2.0);
    EXPECT_EQ(definition.Position.Z, 30.25);
    EXPECT_EQ(definition.Rotation.Yaw, 135.5F);
    EXPECT_EQ(definition.Rotation.Roll, 2.0F);
    // The dump also covers members not compared above, such as position.x and rotation.pitch. The
    // integer -2 comes back as -2.0 because it passed through a floating-point field, and "extra"
    // is ignored on reading and so not written.
    EXPECT_EQ(
        ToJson(definition).dump(),
        R"({"id":7,"camera":{"fieldOfView":48.5},"dimensions":{"width":1920,"height":1080},)"
        R"("position":{"x":1.5,"y":-2.0,"z":30.25},"rotation":{"pitch":-10.0,"yaw":135.5,"roll":2.0}})");

    // Missing members keep their defaults; members of the wrong kind are named.
    const CameraDefinition sparse = CameraDefinitionFromJson(core::OrderedJson::parse(R"({"id": 3})"));
    EXPECT_EQ(sparse.Id, 3);
    EXPECT_EQ(sparse.Dimensions.Width, 0);
    for (const char* wrong : {R"({"rotation": {"yaw": "east"}})", R"({"camera": 40})", "[1, 2]"}) {
        SCOPED_TRACE(wrong);
        EXPECT_THROW(CameraDefinitionFromJson(core::OrderedJson::parse(wrong)), base::FormatError);
    }
    // The loop above has shown that this text throws, so the catch block is reached and the
    // message gets compared.
    try {
        CameraDefinitionFromJson(core::OrderedJson::parse(R"({"rotation": {"yaw": "east"}})"));
    } catch (const base::FormatError& error) {
        EXPECT_EQ(std::string(error.what()), "The camera definition's \"rotation.yaw\" is no number");
    }
}

TEST(CameraDefinitionTest, PositionsAndRotationsBecomeSceneOnes) {
    // Pitch 0, yaw 90 and roll 0 is the unturned scene camera.
    CameraDefinition definition;
    definition.Rotation.Yaw = 90;
    const math::types::Quaternion q = definition.Rotation.ToQuaternion();
    // q and -q describe the same rotation, so the sign of w is dropped; a magnitude of 1 means no
    // turn.
    EXPECT_NEAR(std::abs(q.w), 1.0F, 1e-6F);
    // A model without geometry translation swaps Y and Z only.
    math::Extensions::SetGeometryTranslationProvider(nullptr);
    definition.Position = {1, 2, 3};
    const math::types::Vector3 p = definition.Position.ToVector3();
    EXPECT_EQ(p, math::types::Vector3(1, 3, 2));
}

}  // namespace
}  // namespace qzr::tools::textures
