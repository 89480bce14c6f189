#pragma once

// The geometry translation a loaded model gives the coordinate conversions, for benchmarks that run the
// conversions without a model: without one, every conversion warns that none is known yet.

#include <memory>
#include <optional>

#include "math/conversions/CoordinateConversions.h"
#include "math/conversions/IGeometryTranslationProvider.h"

namespace qzr::bench {

class FixedGeometryTranslation final : public math::IGeometryTranslationProvider {
public:
    explicit FixedGeometryTranslation(const math::Vector3D& translation = {}) : _translation(translation) {}
    std::optional<math::Vector3D> GeometryTranslation() const override { return _translation; }

private:
    math::Vector3D _translation;
};

// Installs a translation for as long as it lives, and takes it away again.
class ScopedGeometryTranslation {
public:
    explicit ScopedGeometryTranslation(const math::Vector3D& translation = {})
        : _provider(std::make_shared<FixedGeometryTranslation>(translation)) {
        math::Extensions::SetGeometryTranslationProvider(_provider);
    }
    ~ScopedGeometryTranslation() { math::Extensions::SetGeometryTranslationProvider(nullptr); }
    ScopedGeometryTranslation(const ScopedGeometryTranslation&) = delete;
    ScopedGeometryTranslation& operator=(const ScopedGeometryTranslation&) = delete;

private:
    std::shared_ptr<FixedGeometryTranslation> _provider;
};

}  // namespace qzr::bench
