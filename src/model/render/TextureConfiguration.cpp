/*
 * Builds texture configurations for the supported kinds of projection, and compares and hashes
 * them so that equal ones can be found in hash containers. Comparison and hash treat floats by the
 * same rules, so two configurations that compare equal give the same hash; a change to one needs
 * the matching change in the other.
 */
#include "model/render/TextureConfiguration.h"

#include <bit>
#include <cmath>
#include <limits>
#include <utility>

#include "model/render/TextureState.h"

namespace qzr::model::render {

namespace {

bool SameFloat(float a, float b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Follows SameFloat: -0.0F and 0.0F differ in their bits but compare equal, so both give 0, and
// NaN values of different bit patterns are folded into one before the bits are taken.
std::uint32_t FloatHash(float value) {
    if (value == 0.0F) {
        return 0;  // both zeros compare equal
    }
    if (std::isnan(value)) {
        value = std::numeric_limits<float>::quiet_NaN();
    }
    return std::bit_cast<std::uint32_t>(value);
}

}  // namespace

TextureConfiguration TextureConfiguration::CreateUVTextureConfiguration(std::shared_ptr<TextureState> state) {
    return {std::move(state), TextureProjectionType::Uv, math::types::Matrix4x4::identity, 0.0F, 0.0F};
}

TextureConfiguration TextureConfiguration::CreateProjectionMatrixTextureConfiguration(
    std::shared_ptr<TextureState> state, TextureProjectionType type, const math::types::Matrix4x4& matrix) {
    return {std::move(state), type, matrix, 0.0F, 0.0F};
}

TextureConfiguration TextureConfiguration::CreatePlaneTextureConfiguration(
    std::shared_ptr<TextureState> state, const math::types::Matrix4x4& matrix, float verticalFieldOfView,
    float aspectRatio) {
    return {std::move(state), TextureProjectionType::Plane, matrix, verticalFieldOfView, aspectRatio};
}

bool operator==(const TextureConfiguration& a, const TextureConfiguration& b) {
    if (a.State != b.State || a.ProjectionType != b.ProjectionType ||
        !SameFloat(a.VerticalFieldOfView, b.VerticalFieldOfView) ||
        !SameFloat(a.AspectRatio, b.AspectRatio)) {
        return false;
    }
    for (int i = 0; i < 16; ++i) {
        if (!SameFloat(a.ProjectionMatrix[i], b.ProjectionMatrix[i])) {
            return false;
        }
    }
    return true;
}

std::size_t TextureConfiguration::Hash() const {
    // Unsigned, so that the products wrap around as the hash intends.
    std::uint32_t matrixHash = 0;
    for (int i = 0; i < 16; ++i) {
        matrixHash = matrixHash * 31U + FloatHash(ProjectionMatrix[i]);
    }
    // The state counts by its address, just as the comparison does, so two state objects with the
    // same content hash as different textures. A null state contributes 0.
    std::uint32_t h = State ? static_cast<std::uint32_t>(std::hash<const TextureState*>{}(State.get())) : 0U;
    h = (h * 397U) ^ static_cast<std::uint32_t>(ProjectionType);
    h = (h * 397U) ^ matrixHash;
    h = (h * 397U) ^ FloatHash(VerticalFieldOfView);
    h = (h * 397U) ^ FloatHash(AspectRatio);
    return h;
}

// A configuration without a state reports -1 instead of dereferencing null.
std::int32_t TextureIdentifier::TextureId() const {
    return _configuration.State ? _configuration.State->TextureInfo().Id : -1;
}

}  // namespace qzr::model::render
