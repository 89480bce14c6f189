#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "math/types/Matrix4x4.h"
#include "math/types/Quaternion.h"
#include "math/types/Vector3.h"

namespace qzr::model::render {

class TextureController;
class TextureState;

enum class TextureProjectionType : std::int32_t { Unknown = 0, Spherical = 1, Cube = 2, Plane = 3, Uv = 4 };

// How a texture is put on a surface. Two uses with equal configurations can share one material, so the mesh
// combiner keeps the meshes of equal configurations together.
struct TextureConfiguration {
    std::shared_ptr<TextureState> State;
    TextureProjectionType ProjectionType = TextureProjectionType::Unknown;
    math::types::Matrix4x4 ProjectionMatrix = math::types::Matrix4x4::identity;
    float VerticalFieldOfView = 0.0F;
    float AspectRatio = 0.0F;

    static TextureConfiguration CreateUVTextureConfiguration(std::shared_ptr<TextureState> state);
    static TextureConfiguration CreateProjectionMatrixTextureConfiguration(
        std::shared_ptr<TextureState> state, TextureProjectionType type,
        const math::types::Matrix4x4& matrix);
    static TextureConfiguration CreatePlaneTextureConfiguration(std::shared_ptr<TextureState> state,
                                                                const math::types::Matrix4x4& matrix,
                                                                float verticalFieldOfView, float aspectRatio);

    // Same state object, projection, matrix and plane values; floats compared exactly, NaN equal to NaN.
    friend bool operator==(const TextureConfiguration& a, const TextureConfiguration& b);
    std::size_t Hash() const;
};

// One use of a texture: where it is used and how it is projected. Made by the texture registry; the owner
// switches it on or off and reports it. Compared by identity.
class TextureIdentifier {
public:
    TextureIdentifier(TextureConfiguration configuration, const math::types::Vector3& position,
                      const math::types::Quaternion& rotation, bool allowExtremeQuality)
        : Position(position),
          Rotation(rotation),
          AllowExtremeQuality(allowExtremeQuality),
          _configuration(std::move(configuration)) {}
    // A use that goes away is forgotten by the registry that made it, so that it never plans with it.
    ~TextureIdentifier();
    TextureIdentifier(const TextureIdentifier&) = delete;
    TextureIdentifier& operator=(const TextureIdentifier&) = delete;

    math::types::Vector3 Position;
    math::types::Quaternion Rotation;
    bool AllowExtremeQuality = false;
    bool Enabled = false;

    const TextureConfiguration& Configuration() const { return _configuration; }
    std::int32_t TextureId() const;

private:
    friend class TextureController;

    TextureConfiguration _configuration;
    TextureController* _registry = nullptr;
};

}  // namespace qzr::model::render

template <>
struct std::hash<qzr::model::render::TextureConfiguration> {
    std::size_t operator()(const qzr::model::render::TextureConfiguration& c) const noexcept {
        return c.Hash();
    }
};
