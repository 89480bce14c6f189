#pragma once

// Turns the elements of a read sheet into display elements on the sheet's canvas: texts with their fonts,
// sizes, rotation, colour, identifiers and click area; embedded pictures; and line paths from path
// elements (flattened, scaled, flipped into display space, outlined, with stroke, fill and colliders).

#include <optional>
#include <string>
#include <vector>

#include "core/jobs/Routine.h"
#include "engine/scene/Component.h"
#include "math/types/Color.h"
#include "math/types/Rect.h"
#include "math/types/Vector2.h"
#include "pid/vector/Elements.h"
#include "shared/images/ImageCodec.h"

namespace qzr::engine {
class BoxCollider2D;
class FontLibrary;
class RectTransform;
class TextGraphic;
}  // namespace qzr::engine

namespace qzr::pid {

class SorviPidElementContainer;
class SorviPidIdContainer;
class SorviPidLinePath;
class SorviPidView;

using math::types::Vector2;

class SorviPidUiElementFactory final : public engine::Component {
public:
    static constexpr float _allowedTextSizeScaleDelta = 1.25F;
    static constexpr float _allowedTextSizeOffset = 3.0F;
    static constexpr int MaxFontSize = 300;
    // The largest picture a sheet may embed.
    static constexpr shared::ImageLimits MaxSheetImageLimits{8192, 1LL << 24};

    float TextQualityFactor = 12.0F;
    float VerticalTextOffset = 0.0F;
    float HorizontalLetterOffset = 0.0F;
    float LineThickness = 1.0F;
    int _curveToVertexCount = 16;
    SorviPidView* View = nullptr;

    // The texts it makes take their faces from `fonts`, which outlive it.
    explicit SorviPidUiElementFactory(engine::FontLibrary& fonts) : _fonts(fonts) {}
    // The fonts of the sheet's texts, for the other makers of its texts (sketch texts, keys).
    engine::FontLibrary& Fonts() const { return _fonts; }

    SorviPidElementContainer* Container() const;
    // Gives a display element's id container the ids of `element` in the view's stores (none without a view).
    void SetIds(const Lintava::Element& element, SorviPidIdContainer& ids) const;

    // Texts and pictures.
    engine::TextGraphic* CreateText(Lintava::Text& text, engine::RectTransform& rootContainer,
                                    engine::TextGraphic* textUiInstance, float scaleFactor);
    engine::RectTransform* CreateImage(const Lintava::EmbeddedImage& embeddedImage,
                                       engine::RectTransform& rootContainer);
    void SetFont(engine::TextGraphic& go, const Lintava::Text& text);
    static float GetTextSize(const Lintava::Text& text);
    float TextHeight(const Lintava::Text& text) const;
    static math::types::Rect CalculateTextSize(const Lintava::Text& text);
    static math::types::Rect GetRectFromPoints(const std::vector<Vector2>& points);
    bool IsTextCloseEnoughToConcatenate(const Lintava::Text& text, engine::TextGraphic& existingText,
                                        float rotation, float scaleFactor) const;
    static std::string HtmlDecode(std::string s);
    static void AdjustTextColliderAndTextSize(engine::RectTransform& textUi,
                                              engine::BoxCollider2D* boxCollider2D);
    // Texts that share their identifier with a line path become part of it; texts that share one
    // identifier are grouped under the first of them.
    static void HandleSameIdItems(SorviPidElementContainer& container);

    // Line paths.
    SorviPidLinePath* CreateLinePath(const Lintava::Path& path, engine::RectTransform& rootContainer,
                                     float scaleFactor);
    SorviPidLinePath* CreateSimpleLinePath(const Lintava::Path& path, engine::RectTransform& rootContainer,
                                           SorviPidLinePath* rootPath, float scaleFactor);
    // Flattens the operations up to the first close-path that more operations follow; returns whether
    // such operations follow, and in `consumed` how many operations were used. `omitFrom`, when given,
    // gets for each vertex the view scale (units per pixel) from which a stroke may leave it out: a
    // curve's samples at odd steps first, then every other one left, as its chords stay within
    // `SorviPidLinePath::CurveTolerancePixels` of the curve; every other vertex is always drawn.
    bool InitLinePathBaseValues(const Lintava::Path& path, std::vector<bool>& isMoveOp,
                                std::vector<Vector2>& vertices, std::size_t& consumed,
                                std::vector<float>* omitFrom = nullptr) const;
    SorviPidLinePath* CreateSketchLinePath(const std::vector<Vector2>& points,
                                           engine::RectTransform& rootContainer,
                                           const math::types::Color& color, float thickness,
                                           std::string newLinePathName);
    // Lines from display points for text markers, comment and legend lines, and resized sketch lines. None
    // gets identifiers or enters the element container: their callers do that.
    // A text marker stroke is named "Textmarker" and a running number; none for fewer than two points.
    SorviPidLinePath* CreateTextMarker(const std::vector<Vector2>& points,
                                       engine::RectTransform& rootContainer, const math::types::Color& color,
                                       float thickness);
    SorviPidLinePath* CreateCommentLine(const std::vector<Vector2>& points,
                                        engine::RectTransform& rootContainer, const math::types::Color& color,
                                        float scaleFactor, bool isFill);
    // A short line from start to end (both moved by anchor) in the colour and width of the interrupted line,
    // placed under target; it has no highlighter of its own and enters the container's closers.
    SorviPidLinePath* CreateGapCloser(const SorviPidLinePath& intersectionPath, SorviPidLinePath& target,
                                      const Vector2& start, const Vector2& end, const Vector2& anchor);
    // A line that only shows something (an editing handle's picture): no collider, no identifier, outside
    // the element container.
    SorviPidLinePath* CreateHandleLine(const std::vector<Vector2>& points,
                                       engine::RectTransform& rootContainer, const math::types::Color& color,
                                       float thickness, const std::string& name);
    // Builds the given line again from the points; its colliders and meshes are replaced.
    void ResizeLinePath(SorviPidLinePath& linePath, const std::vector<Vector2>& points,
                        engine::RectTransform& rootContainer, const math::types::Color& color,
                        float thickness, const std::string& newLinePathName, bool addCollider);

private:
    void ExtractSubPathAfterCloseOperation(const Lintava::Path& path, SorviPidLinePath& rootPath,
                                           std::size_t operationToRemoveCount, float scaleFactor,
                                           float thickness);
    void InitLinePath(const Lintava::Path& path, std::vector<bool>& isMoveOp,
                      const std::vector<bool>& isOriginalMoveOp, const std::vector<Vector2>& vertices,
                      const std::vector<Vector2>& validated, float x, float y, float maxX, float maxY,
                      SorviPidLinePath& linePath, bool addCollider, std::vector<float> omitFrom = {});
    SorviPidLinePath* NewLinePath(engine::RectTransform& root, const std::string& name);
    // The steps the lines from points share; `existing` is built again instead of a new line.
    SorviPidLinePath* BuildPointLine(const std::vector<Vector2>& points, engine::RectTransform& root,
                                     const math::types::Color& color, float thickness,
                                     SorviPidLinePath* existing, const std::string& name, bool fill,
                                     bool addCollider);

    engine::FontLibrary& _fonts;
    static inline int _skechLinePathCounter = 0;
    // Shared by text markers and comment lines.
    static inline int _textMarkerId = 0;
    static inline int _gapCloserId = 0;
};

}  // namespace qzr::pid
