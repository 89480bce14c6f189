#pragma once

// A directional light: it shines along its object's forward direction with a colour and an intensity.

#include <cstdint>

#include "engine/scene/Component.h"
#include "math/types/Color.h"

namespace qzr::engine {

enum class LightType : std::int32_t { Spot = 0, Directional = 1, Point = 2 };

enum class LightShadows : std::int32_t { None = 0, Hard = 1, Soft = 2 };

class Light : public Component {
public:
    Light();
    ~Light() override;

    LightType type() const { return LightType::Directional; }
    const math::types::Color& color() const { return _color; }
    void setColor(const math::types::Color& color) { _color = color; }
    float intensity() const { return _intensity; }
    void setIntensity(float value) { _intensity = value; }
    LightShadows shadows() const { return _shadows; }
    void setShadows(LightShadows value) { _shadows = value; }

    // The light that lights the scene: RenderSettings' sun when it is on, else the first enabled light.
    static Light* mainLight();

private:
    math::types::Color _color = math::types::Color::white;
    float _intensity = 1.0F;
    LightShadows _shadows = LightShadows::None;
};

}  // namespace qzr::engine
