#pragma once

// Draws a polyline of given width (in world units) as a ribbon that faces the camera, coloured from the
// start colour to the end colour. Without a material of its own it draws with an unlit colour material.
// With a width curve the width along the line follows the curve instead: a point's time is its distance
// along the line divided by the line's length, and the curve is linear between its keys and constant
// beyond the first and the last.

#include <memory>
#include <vector>

#include "engine/render/Renderer.h"
#include "math/types/Color.h"
#include "math/types/Vector3.h"

namespace qzr::engine {

struct WidthKey {
    float time = 0;
    float value = 0;
};

class LineRenderer : public Renderer {
public:
    LineRenderer();
    ~LineRenderer() override;

    std::int32_t positionCount() const { return static_cast<std::int32_t>(_positions.size()); }
    void setPositionCount(std::int32_t count);
    void SetPosition(std::int32_t index, const math::types::Vector3& position);
    math::types::Vector3 GetPosition(std::int32_t index) const;
    void SetPositions(std::vector<math::types::Vector3> positions) { _positions = std::move(positions); }
    const std::vector<math::types::Vector3>& positions() const { return _positions; }

    float startWidth() const { return _startWidth; }
    void setStartWidth(float value) { _startWidth = value; }
    float endWidth() const { return _endWidth; }
    void setEndWidth(float value) { _endWidth = value; }
    void SetWidth(float value) { _startWidth = _endWidth = value; }
    // Keys in ascending time; empty: the width goes from the start width to the end width.
    const std::vector<WidthKey>& widthCurve() const { return _widthCurve; }
    void setWidthCurve(std::vector<WidthKey> keys);
    // The curve's width at a time (the start width without keys).
    float EvaluateWidth(float time) const;
    const math::types::Color& startColor() const { return _startColor; }
    void setStartColor(const math::types::Color& color) { _startColor = color; }
    const math::types::Color& endColor() const { return _endColor; }
    void setEndColor(const math::types::Color& color) { _endColor = color; }
    void SetColor(const math::types::Color& color) { _startColor = _endColor = color; }
    // Positions in world space (true) or in the object's space.
    bool useWorldSpace() const { return _useWorldSpace; }
    void setUseWorldSpace(bool value) { _useWorldSpace = value; }
    // Joins the last position back to the first.
    bool loop() const { return _loop; }
    void setLoop(bool value) { _loop = value; }

    math::types::Bounds bounds() const override;
    void CollectItems(const Camera& camera, std::vector<RenderItem>& items) override;

private:
    std::vector<math::types::Vector3> worldPositions() const;

    std::vector<math::types::Vector3> _positions;
    std::vector<WidthKey> _widthCurve;
    float _startWidth = 0.1F;
    float _endWidth = 0.1F;
    math::types::Color _startColor = math::types::Color::white;
    math::types::Color _endColor = math::types::Color::white;
    bool _useWorldSpace = true;
    bool _loop = false;
    std::shared_ptr<Mesh> _mesh;
};

}  // namespace qzr::engine
