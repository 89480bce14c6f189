#pragma once

// The drawn objects of a markup: lines (straight and orthogonal lines, free-hand strokes, rectangles and
// ovals all become lines) and texts. Commands are values that never change: erasing, moving and upgrading
// return new commands, so snapshots of a drawing share them. Points are kept in the coordinates of the
// markup's target; every trip to or from the screen goes through the target the caller passes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "annotations/markup/ITarget.h"
#include "annotations/markup/Style.h"
#include "core/json/OrderedJsonFwd.h"
#include "math/types/Color32.h"
#include "math/types/Rect.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"

namespace qzr::annotations {

class VectorRenderer;

// One SVG element of an exported command: its name, attributes in written order and text content.
struct SvgElement {
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Attributes;
    std::string Text;
};

struct LineRenderParameters {
    math::types::Color32 LineColor;
    std::int32_t Size = 0;
    bool ClosedLoop = false;
    std::vector<math::types::Vector2> Points;
};

struct TextRenderParameters {
    std::string Text;
    math::types::Color32 Color;
    math::types::Vector2 Origin;
    std::int32_t Size = 0;
};

// A piece of a line between eraser cuts, in screen points; an index tells the line point it starts or
// ends at (none at a cut).
struct LineSegment {
    math::types::Vector2 Start;
    std::optional<std::int32_t> StartIndex;
    math::types::Vector2 End;
    std::optional<std::int32_t> EndIndex;
};

class IRenderCommand {
public:
    virtual ~IRenderCommand() = default;
    // Whether the eraser (a circle of diameter eraseWidth about eraseLocation) touches the command; when it
    // does, `remaining` holds what replaces it (maybe nothing).
    virtual bool TryErase(const math::types::Vector2& eraseLocation, float eraseWidth, const ITarget& target,
                          const VectorRenderer* renderer, RenderCommandList& remaining) const = 0;
    // The saved command object, "Type" last.
    virtual core::OrderedJson CreatePersistenceRenderCommand(const ITarget& target) const = 0;
    virtual bool AreEqual(const IRenderCommand* other) const = 0;
    // `svgId` counts the elements given an id.
    virtual std::vector<SvgElement> ToSvgElement(float svgHeight, std::int32_t& svgId,
                                                 float sizeScale) const = 0;
    virtual RenderCommandPtr Translate(const math::types::Vector2& screenOffset,
                                       const ITarget& target) const = 0;
    virtual RenderCommandPtr UpgradeVersion(const ITarget& target) const = 0;
};

class LineRenderCommand final : public IRenderCommand {
public:
    LineRenderCommand(std::vector<math::types::Vector3> points, bool closedLoop,
                      math::types::Color32 lineColor, std::int32_t size)
        : _points(std::move(points)), _closedLoop(closedLoop), _lineColor(lineColor), _size(size) {}

    const std::vector<math::types::Vector3>& Points() const { return _points; }
    bool ClosedLoop() const { return _closedLoop; }
    math::types::Color32 LineColor() const { return _lineColor; }
    std::int32_t Size() const { return _size; }

    LineRenderParameters GenerateDrawLine(const ITarget& target) const;
    bool TryErase(const math::types::Vector2& eraseLocation, float eraseWidth, const ITarget& target,
                  const VectorRenderer* renderer, RenderCommandList& remaining) const override;
    core::OrderedJson CreatePersistenceRenderCommand(const ITarget& target) const override;
    bool AreEqual(const IRenderCommand* other) const override;
    std::vector<SvgElement> ToSvgElement(float svgHeight, std::int32_t& svgId,
                                         float sizeScale) const override;
    RenderCommandPtr Translate(const math::types::Vector2& screenOffset,
                               const ITarget& target) const override;
    RenderCommandPtr UpgradeVersion(const ITarget& target) const override;

    // The pieces of a segment outside the eraser circle; false when the circle misses it.
    static bool SplitLine(const LineSegment& segment, const math::types::Vector2& centre, float radius,
                          std::optional<LineSegment>& before, std::optional<LineSegment>& after);

private:
    std::vector<math::types::Vector3> _points;
    bool _closedLoop = false;
    math::types::Color32 _lineColor;
    std::int32_t _size = 0;
};

class TextRenderCommand final : public IRenderCommand {
public:
    static constexpr float _fontScaleFactor = 0.93F;
    static constexpr float _uiToSvgTextSizeFactor = 1.362143F;
    static constexpr float _standardFirstLineOffset = 0.8F;

    TextRenderCommand(std::string text, math::types::Color32 textColor, std::int32_t size,
                      math::types::Vector3 origin)
        : _text(std::move(text)), _origin(origin), _size(size), _textColor(textColor) {}

    const std::string& Text() const { return _text; }
    const math::types::Vector3& Origin() const { return _origin; }
    std::int32_t Size() const { return _size; }
    math::types::Color32 TextColor() const { return _textColor; }

    TextRenderParameters GenerateDrawText(const ITarget& target) const;
    bool TryErase(const math::types::Vector2& eraseLocation, float eraseWidth, const ITarget& target,
                  const VectorRenderer* renderer, RenderCommandList& remaining) const override;
    core::OrderedJson CreatePersistenceRenderCommand(const ITarget& target) const override;
    bool AreEqual(const IRenderCommand* other) const override;
    std::vector<SvgElement> ToSvgElement(float svgHeight, std::int32_t& svgId,
                                         float sizeScale) const override;
    RenderCommandPtr Translate(const math::types::Vector2& screenOffset,
                               const ITarget& target) const override;
    RenderCommandPtr UpgradeVersion(const ITarget& target) const override;

private:
    std::string _text;
    math::types::Vector3 _origin;
    std::int32_t _size = 0;
    math::types::Color32 _textColor;
};

// Compares two command lists place by place (hashing is not offered).
// Compares commands by what they draw; a plain function object (it holds nothing).
struct RenderCommandEqualityComparer {
    bool Equals(const IRenderCommand* x, const IRenderCommand* y) const;
    // NotSupportedError.
    std::size_t GetHashCode(const IRenderCommand& command) const;
};

// Render sizes of the style sizes 1..9 (KeyNotFound-like ArgumentOutOfRangeError outside), in canvas units.
float ConvertLineSizeToRenderSize(std::int32_t size);
float ConvertSizeToFontSize(std::int32_t size);
float ConvertSizeToEraserSize(std::int32_t size);

// "#RRGGBBAA" of 0..1 channels (scaled by 255, halves to even) and the reading of such texts (with or
// without "#", 6 or 8 digits; anything else is opaque black).
std::string ColorToPersistence(math::types::Color32 color);
math::types::Color32 ColorFromPersistence(const std::string& text);

}  // namespace qzr::annotations
