/*
 * Turns sheet geometry, text and colours into display values, and links display elements to ids in
 * the element registry. Registry access starts from a weak reference that Master() resolves on
 * each call; the two store accessors narrow the result, and the lookups answer with empty ids when
 * a store is absent. SetIds drives that path: a uid is first looked up in both stores, and only an
 * unknown one leads to a new sketch element. The bounds helpers share one corner order, with
 * WorldBounds gathering world corners and padding them only when the rectangle is asked for. The
 * picking helpers carry no state and compare collider kinds and distances.
 */
#include "pid/view/SorviPidUtilities.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/logging/IDebugLogger.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/text/FontFace.h"
#include "engine/text/TextGraphic.h"
#include "engine/ui2d/RectTransform.h"
#include "model/elements/MasterElementStorage.h"
#include "pid/repositories/SorviPidElementStorage.h"
#include "pid/repositories/SorviPidSketchElementStorage.h"
#include "pid/view/SorviPidColor.h"
#include "pid/view/SorviPidIdContainer.h"

namespace qzr::pid {

using math::types::Color;
using math::types::Vector3;
using model::elements::ElementSource;

// The shared pointer from lock() lives only until the end of this statement, so the raw pointer
// does not keep the registry alive. Fetch it again when needed instead of storing it.
model::elements::MasterElementStorage* SorviPidStores::Master() const {
    return _master.lock().get();
}

// The cast makes this null also when the registry holds a store of another type, so callers need
// just one null check for both cases.
SorviPidElementStorage* SorviPidStores::Elements() const {
    auto* master = Master();
    return master != nullptr ? dynamic_cast<SorviPidElementStorage*>(master->GetSorviPidElementStorage())
                             : nullptr;
}

SorviPidSketchElementStorage* SorviPidStores::SketchElements() const {
    auto* master = Master();
    return master != nullptr
               ? dynamic_cast<SorviPidSketchElementStorage*>(master->GetSorviPidSketchElementStorage())
               : nullptr;
}

// Computes x' = A*x + C*y + E and y' = B*x + D*y + F in double and narrows only the sums. With A =
// D = 5 and the rest 0, (10, -20) becomes (50, -100).
Vector2 SorviPidUtilities::TransformVertex(const Lintava::NTransform& t, const Vector2& v) {
    const double x = v.x;
    const double y = v.y;
    return {static_cast<float>(t.E + t.A * x + t.C * y), static_cast<float>(t.F + t.B * x + t.D * y)};
}

// Only the first span can place the text; positions on later spans are not looked at. Either start
// point goes through the text's transform.
Vector2 SorviPidUtilities::GetTextPosition(const Lintava::Text& text) {
    if (!text.Spans.empty() && text.Spans.front().Position) {
        const Lintava::Point p = text.Spans.front().Position.value();
        return TransformVertex(text.Transform, {static_cast<float>(p.X), static_cast<float>(p.Y)});
    }
    // A text placed by its own x and y (no positioned span) starts at that point of its coordinates.
    return TransformVertex(text.Transform,
                           {static_cast<float>(text.Frame.X), static_cast<float>(text.Frame.Y)});
}

// Gives the angle in degrees, read from single matrix entries. With A = D = 0.866 and C = -0.5, A
// and D both give 30, so the angle of C, -30, is returned. Only when A gives a smaller angle than
// D is the negated angle of D used.
float SorviPidUtilities::CalculateRotation(const Lintava::NTransform& nt) {
    // One near-zero entry of B and C is enough to count as unrotated, so a pure scale ends here.
    if (std::abs(nt.B) < 0.001 || std::abs(nt.C) < 0.001) {
        return 0.0F;
    }
    constexpr double toDegrees = 180.0 / 3.1415927;
    // A scaled matrix can hold entries beyond 1, for which acos and asin would give NaN; the clamp
    // keeps them in their domain.
    const double a1 = std::acos(std::clamp(nt.A, -1.0, 1.0)) * toDegrees;
    const double a2 = std::asin(std::clamp(nt.C, -1.0, 1.0)) * toDegrees;
    const double a3 = std::acos(std::clamp(nt.D, -1.0, 1.0)) * toDegrees;
    return static_cast<float>(a1 < a3 ? -a3 : a2);
}

// The turn is multiplied onto the present local rotation, not set, so calling this twice with 30
// turns the object by 60.
void SorviPidUtilities::HandleRotatedText(engine::SceneObject& go, float rotation) {
    go.transform().setLocalRotation(go.transform().localRotation() *
                                    math::types::Quaternion::Euler(0.0F, 0.0F, rotation));
}

// The comparison is exact: the slightest z part in the world rotation, including one inherited
// from a parent, makes the text count as not horizontal.
bool SorviPidUtilities::IsHorizontalText(const engine::SceneObject& existingText) {
    return existingText.transform().rotation().z == 0.0F;
}

// The shift follows the text's own up direction. For an offset of 3, an up of (0, 1) gives (0, 3),
// while a text turned so that up is (-1, 0) gets (-3, 0).
Vector2 SorviPidUtilities::CalculateVerticalTextOffset(const engine::SceneObject& text,
                                                       float verticalOffset) {
    const Vector3 up = text.transform().up();
    return {up.x * verticalOffset, up.y * verticalOffset};
}

float SorviPidUtilities::GetPreferedWidth(engine::TextGraphic& text) {
    return text.preferredWidth();
}

// Only the width is fitted; the present height is passed back in so that it stays. An object
// without a TextGraphic is left alone.
void SorviPidUtilities::FitTextSize(engine::RectTransform& textUi) {
    if (auto* text = textUi.GetComponent<engine::TextGraphic>()) {
        textUi.SetSizeWithCurrentAnchors({GetPreferedWidth(*text), textUi.rect().height});
    }
}

// Each character is shaped by itself, so kerning or ligatures between neighbours do not enter the
// sum. A text without a face has width 0.
float SorviPidUtilities::CalculateWidthOfText(engine::TextGraphic& text) {
    const std::string& content = text.text();
    const auto& face = text.face();
    if (!face) {
        return 0.0F;
    }
    float width = 0.0F;
    for (std::size_t i = 0; i < content.size();) {
        // One UTF-8 sequence at a time; a broken lead byte stands for itself.
        const auto lead = static_cast<unsigned char>(content[i]);
        // The lead byte tells the sequence length: 0xC3 starts two bytes, 0xE2 three, 0xF0 four. A
        // stray continuation byte such as 0x85 counts as one, so the loop always moves on.
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // A sequence cut off at the end of the text is shortened to the bytes that are left, so i
        // never passes the end.
        length = std::min(length, content.size() - i);
        const engine::ShapedText shaped = face->Shape(std::string_view(content).substr(i, length));
        // Glyph 0 is the font's missing-glyph slot; a single one discards the advance of the whole
        // sequence.
        const bool known = !shaped.glyphs.empty() && std::all_of(shaped.glyphs.begin(), shaped.glyphs.end(),
                                                                 [](const auto& g) { return g.glyph != 0; });
        if (known) {
            width += shaped.advance * text.fontSize() / 10.0F;
        }
        i += length;
    }
    return width;
}

Vector2 SorviPidUtilities::ConvertPoint(const Lintava::Point& point, const std::optional<Vector2>& offset) {
    const Vector2 o = offset.value_or(Vector2{0, 0});
    return {static_cast<float>(point.X) + o.x, static_cast<float>(point.Y) + o.y};
}

// Widens the borders passed in instead of starting afresh, so the caller must set them first, for
// example minima to infinity and maxima to minus infinity. An empty list leaves them as they were.
void SorviPidUtilities::GetBorders(const std::vector<Vector2>& coordinates, float& minX, float& minY,
                                   float& maxX, float& maxY) {
    for (const Vector2& p : coordinates) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
}

// The flip is its own inverse: at height 100, y 30 becomes 70, and 70 becomes 30 again.
Vector2 SorviPidUtilities::SceneToSvgVertex(const Vector2& v, float svgHeight) {
    return {v.x, svgHeight - v.y};
}

// Adds a margin of 5 on each side, hence 10 on width and height. Corners from (0, 0) to (100, 20)
// give (-5, -5, 110, 30). Width comes from the top edge and height from the right one, so the
// corners must form an upright rectangle.
math::types::Rect SorviPidUtilities::RectFromWorldCorners(const Corners& c) {
    return {c[0].x - 5.0F, c[0].y - 5.0F, c[2].x - c[1].x + 10.0F, c[2].y - c[3].y + 10.0F};
}

// Moves each cumulated corner outward only, so the order of elements does not matter. The
// elementBounds passed in are overwritten with this element's corners.
void SorviPidUtilities::ExpandWorldCornerBounds(const engine::RectTransform& transform,
                                                Corners& elementBounds, Corners& cumulated) {
    elementBounds = transform.GetWorldCorners();
    cumulated[0].x = std::min(cumulated[0].x, elementBounds[0].x);
    cumulated[0].y = std::min(cumulated[0].y, elementBounds[0].y);
    cumulated[1].x = std::min(cumulated[1].x, elementBounds[1].x);
    cumulated[1].y = std::max(cumulated[1].y, elementBounds[1].y);
    cumulated[2].x = std::max(cumulated[2].x, elementBounds[2].x);
    cumulated[2].y = std::max(cumulated[2].y, elementBounds[2].y);
    cumulated[3].x = std::max(cumulated[3].x, elementBounds[3].x);
    cumulated[3].y = std::min(cumulated[3].y, elementBounds[3].y);
}

void SorviPidUtilities::WorldBounds::Add(const engine::Component& element) {
    const auto* rect = element.GetComponent<engine::RectTransform>();
    if (rect == nullptr) {
        return;
    }
    // The corners start as zeros; without this seed the origin would be drawn into the bounds of
    // elements lying far from it.
    if (!_any) {
        _cumulated = rect->GetWorldCorners();
        _any = true;
    }
    ExpandWorldCornerBounds(*rect, _corners, _cumulated);
}

std::optional<math::types::Rect> SorviPidUtilities::WorldBounds::Rect() const {
    return _any ? std::optional(RectFromWorldCorners(_cumulated)) : std::nullopt;
}

namespace {

bool IsLineCollider(const engine::Collider2D* c) {
    return dynamic_cast<const engine::EdgeCollider2D*>(c) != nullptr ||
           dynamic_cast<const engine::PolygonCollider2D*>(c) != nullptr;
}

bool IsBox(const engine::Collider2D* c) {
    return dynamic_cast<const engine::BoxCollider2D*>(c) != nullptr;
}

}  // namespace

// True when the closest hit so far is a line and the new candidate is a box, so the line should be
// kept. A null collider fails the casts and gives false, and a distance of exactly 1 is no longer
// near enough.
bool SorviPidUtilities::PreferLinePath(float distance, const engine::Collider2D* closestCollider,
                                       const engine::Collider2D* collider) {
    return distance < _preferLineHighlightDistance && IsLineCollider(closestCollider) && IsBox(collider);
}

// The mirrored case: the closest hit so far is a box and the current collider is a line that
// should take its place.
bool SorviPidUtilities::PriorizeLinePathCollider(const engine::Collider2D* currentCollider,
                                                 const engine::Collider2D* closestCollider, float distance) {
    return closestCollider != nullptr && IsBox(closestCollider) && IsLineCollider(currentCollider) &&
           distance < _preferLineHighlightDistance;
}

// Treats the line as a segment: the point is projected onto it and held between the ends. A
// segment of no length returns vA before the division.
Vector2 SorviPidUtilities::ClosestPointOnLine(const Vector2& vA, const Vector2& vB, const Vector2& vPoint) {
    const Vector2 along = vB - vA;
    const float length = along.magnitude();
    if (length == 0.0F) {
        return vA;
    }
    const Vector2 dir = along / length;
    const float t = Vector2::Dot(dir, vPoint - vA);
    if (t <= 0.0F) {
        return vA;
    }
    if (t >= length) {
        return vB;
    }
    return vA + dir * t;
}

// The points are in the collider's local space and are brought to world space before measuring, so
// rootPoint must be a world point. Squared distances are enough for the comparison, and on a tie
// the earlier segment stays. Fewer than two points give (0, 0, 0).
Vector3 SorviPidUtilities::GetNearestColliderPoint(const engine::Collider2D& c,
                                                   const std::vector<Vector2>& points,
                                                   const Vector2& rootPoint, bool polygonCollider) {
    const std::size_t count = points.size();
    Vector3 best(0, 0, 0);
    float bestDistance = std::numeric_limits<float>::infinity();
    const auto& matrix = c.transform().localToWorldMatrix();
    for (std::size_t k = 0; k + 1 < count; ++k) {
        const std::size_t j = polygonCollider ? (k + count / 2) % count : k;
        const Vector3 a = matrix.MultiplyPoint3x4(Vector3(points[k + 1].x, points[k + 1].y, 0));
        const Vector3 b = matrix.MultiplyPoint3x4(Vector3(points[j].x, points[j].y, 0));
        const Vector2 closest = ClosestPointOnLine({a.x, a.y}, {b.x, b.y}, rootPoint);
        const float d = (closest - rootPoint).sqrMagnitude();
        if (d < bestDistance) {
            bestDistance = d;
            best = Vector3(closest.x, closest.y, 0);
        }
    }
    return best;
}

Color SorviPidUtilities::ConvertColor(const Lintava::Color& color) {
    return {color.R / 255.0F, color.G / 255.0F, color.B / 255.0F, color.A / 255.0F};
}

// Sums the differences of red, green and blue and ignores alpha. The sum must be strictly below
// the limit, so a limit of 0 matches nothing, not even equal colours.
bool SorviPidUtilities::ColorsNearlyEqual(const Color& a, const Color& b, float allowedOffset) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < allowedOffset;
}

void SorviPidUtilities::SetElementColor(engine::SceneObject& gameObject, const Color& color) {
    auto* part = gameObject.GetComponent<SorviPidColor>();
    SorviPidHighlighter* highlighter = part != nullptr ? part->Highlighter() : nullptr;
    if (highlighter == nullptr) {
        core::Logger().LogWarning("Could not set color of " + gameObject.name());
        return;
    }
    highlighter->SetAssumedColor(color);
}

// Looking up first keeps a known uid on its existing element; registering straight away would skip
// the sheet store.
ElementIdentifier SorviPidStores::IdentifierOrNewSketchElement(
    const core::Guid& uid, const std::shared_ptr<DrawingElement>& drawing) const {
    ElementIdentifier id = GetId(uid, drawing);
    if (id != ElementIdentifier::Empty) {
        return id;
    }
    // A sheet the package does not list holds no elements of ours.
    if (auto* sketch = SketchElements(); sketch != nullptr && sketch->HasDrawing(drawing)) {
        return sketch->RegisterSketch(uid, nullptr, drawing);
    }
    return ElementIdentifier::Empty;
}

void SorviPidStores::SetIds(const Lintava::Element& element, SorviPidIdContainer& c,
                            const std::shared_ptr<DrawingElement>& drawing) const {
    c.TextIdentifier = element.Id;
    // A missing or unreadable uid is replaced by a fresh one, so the element still gets an id of
    // its own if the sketch store knows the sheet.
    std::optional<core::Guid> uid = element.Uid ? core::Guid::TryParse(*element.Uid) : std::nullopt;
    c.SetId(IdentifierOrNewSketchElement(uid.value_or(core::Guid::NewGuid()), drawing));
    // Without a readable parent uid the container's parent id is not touched, whereas the
    // reference uids below are always replaced, by an empty list if need be.
    if (element.ParentUid) {
        if (const auto parent = core::Guid::TryParse(*element.ParentUid)) {
            c.SetParentId(IdentifierOrNewSketchElement(*parent, drawing));
        }
    }
    c.ReferenceUids = element.ReferenceUids ? *element.ReferenceUids : std::vector<core::Guid>();
}

core::Guid SorviPidStores::GetUid(const ElementIdentifier& id) const {
    model::elements::IDrawingElementStorage* storage = nullptr;
    std::int32_t count = 0;
    if (id.Source == ElementSource::SorviPidSketch) {
        auto* sketches = SketchElements();
        storage = sketches;
        count = sketches != nullptr ? sketches->Count() : 0;
    } else if (id.Source == ElementSource::SorviPid) {
        auto* elements = Elements();
        storage = elements;
        count = elements != nullptr ? elements->Count() : 0;
    }
    // Valid ids run from 0 to count - 1; the check keeps a stale or negative id from reaching the
    // store.
    if (storage == nullptr || id.Id() < 0 || id.Id() >= count) {
        return core::Guid::Empty();
    }
    return storage->GetUid(id.Id());
}

ElementIdentifier SorviPidStores::GetId(const core::Guid& guid,
                                        const std::shared_ptr<DrawingElement>& drawing) const {
    ElementIdentifier id = ElementIdentifier::Empty;
    // The casts bring both stores to one pointer type, which the braced list needs, and the list's
    // order gives the sheet store precedence.
    for (model::elements::IDrawingElementStorage* storage :
         {static_cast<model::elements::IDrawingElementStorage*>(Elements()),
          static_cast<model::elements::IDrawingElementStorage*>(SketchElements())}) {
        if (storage != nullptr && storage->TryGetElementStorageIdentifier(guid, drawing, id)) {
            return id;
        }
    }
    return ElementIdentifier::Empty;
}

// Takes away the element's ids along with its highlighter, so read any id that is still needed
// before calling this. Either component may be absent.
void SorviPidUtilities::RemoveHighlighter(engine::SceneObject& pathOrText) {
    if (auto* highlighter = pathOrText.GetComponent<SorviPidHighlighter>()) {
        engine::DestroyImmediate(highlighter);
    }
    if (auto* ids = pathOrText.GetComponent<SorviPidIdContainer>()) {
        engine::DestroyImmediate(ids);
    }
}

}  // namespace qzr::pid
