#pragma once

// What the tests of the projection spheres share: a mapped photo as the mapping hands it to a picture
// sphere, and the camera it was taken with.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "math/types/Color32.h"
#include "shared/images/ImageCodec.h"
#include "tools/projection/ProjectionSphere.h"

namespace qzr::tools::spheretest {

// A PNG of one colour.
inline std::vector<std::uint8_t> SolidPng(std::int32_t width, std::int32_t height,
                                          math::types::Color32 colour) {
    shared::Image image;
    image.width = width;
    image.height = height;
    image.rgba.reserve(static_cast<std::size_t>(width) * height * 4);
    for (std::int32_t i = 0; i < width * height; ++i) {
        image.rgba.insert(image.rgba.end(), {colour.r, colour.g, colour.b, colour.a});
    }
    return shared::ImageCodec::EncodePng(image);
}

// A camera at the scene's origin looking along its forward axis.
inline CameraDefinition ForwardCamera(float fieldOfView, std::int32_t width, std::int32_t height) {
    CameraDefinition camera;
    camera.Camera.FieldOfView = fieldOfView;
    camera.Dimensions = {width, height};
    camera.Rotation = {0.0F, 90.0F, 0.0F};
    return camera;
}

// The mapping's side of a picture sphere: the photo's bytes a frame after they were asked for (none when
// `Photo` is empty), under the name `Name`.
class MappedPhoto final : public ITwoDToThreeDProjectionSphereController {
public:
    explicit MappedPhoto(std::vector<std::uint8_t> photo = {}, std::string name = "Pump photo")
        : Photo(std::move(photo)), Name(std::move(name)) {}
    std::vector<std::uint8_t> Photo;
    std::string Name;
    int Walks = 0;
    base::Generator<std::vector<std::uint8_t>> GetCameraImage(std::int32_t) override {
        ++Walks;
        co_yield std::vector<std::uint8_t>{};
        if (!Photo.empty()) {
            co_yield Photo;
        }
    }
    std::string MappingName(const ProjectionMappingConfigurationEntry*) const override { return Name; }
};

}  // namespace qzr::tools::spheretest
