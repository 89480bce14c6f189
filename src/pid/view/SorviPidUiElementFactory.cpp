/*
 * Builds the scene objects of a sheet or symbol: texts, pictures and line paths, along with sketch
 * lines, text markers, comment lines and gap closers. Paths from a file pass through
 * InitLinePathBaseValues, which flattens them into vertices, and CreateSimpleLinePath, which
 * scales, trims and flips them; lines given as points enter through BuildPointLine. Both ways end
 * in InitLinePath, which places the line and sets its stroke, fill, colour and colliders. File
 * coordinates have y pointing down and display coordinates have y pointing up, so View's SvgHeight
 * must be right before anything from a file is built.
 */
#include "pid/view/SorviPidUiElementFactory.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/Ascii.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/text/TextGraphic.h"
#include "engine/ui2d/Canvas.h"
#include "engine/ui2d/RawImage.h"
#include "engine/ui2d/RectTransform.h"
#include "pid/view/SorviPidColor.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidIdContainer.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidTextMarker.h"
#include "pid/view/SorviPidUtilities.h"
#include "pid/view/SorviPidView.h"
#include "pid/view/SorviPidZoomHandler.h"
#include "shared/crypto/Digests.h"

namespace qzr::pid {

using Lintava::NTransform;

namespace {

bool IsIdentity(const NTransform& t) {
    return t == NTransform::Identity();
}

// The GUID of a text's id when the sheet gives it none: the MD5 digest of the id's UTF-8 bytes.
std::string UidFromId(const std::string& id) {
    // An MD5 digest has 16 bytes, exactly the length of a GUID. The same id gives the same uid on
    // every load, and two texts with one id share it.
    const auto digest = shared::Md5(id);
    return core::Guid::FromByteArray(std::span<const std::uint8_t>(digest.data(), digest.size())).ToString();
}

bool ContainsNarrow(const std::string& text) {
    return base::Ascii::Lower(text).find("narrow") != std::string::npos;
}

// Anchors and pivot at the lower left corner make the anchored position of a text, picture or line
// the place of its own lower left corner, which the placing code below relies on.
engine::RectTransform* MakeDisplayObject(const std::string& name, engine::SceneObject& parent) {
    engine::RectTransform* rect = engine::Canvas::CreateObject(name, parent);
    rect->setAnchorMin({0, 0});
    rect->setAnchorMax({0, 0});
    rect->setPivot({0, 0});
    rect->sceneObject().setLayer(SorviPidElementHighlighter::SorviPidLayer);
    return rect;
}

// The outline's bounds and its points relative to their lower corner.
std::vector<Vector2> Validated(const std::vector<Vector2>& outline, float& minX, float& minY, float& maxX,
                               float& maxY) {
    minX = 99999.0F;
    minY = 99999.0F;
    maxX = -99999.0F;
    maxY = -99999.0F;
    SorviPidUtilities::GetBorders(outline, minX, minY, maxX, maxY);
    std::vector<Vector2> validated;
    validated.reserve(outline.size());
    // Points are stored relative to the lower corner because InitLinePath puts that corner at the
    // line's anchored position. An outline from (10, 20) to (30, 50) becomes one from (0, 0) to
    // (20, 30), with 10 and 20 handed back as the minimum.
    for (const Vector2& v : outline) {
        validated.push_back(v - Vector2(minX, minY));
    }
    return validated;
}

}  // namespace

// Without a view the ids come from a temporary SorviPidStores and no drawing.
void SorviPidUiElementFactory::SetIds(const Lintava::Element& element, SorviPidIdContainer& ids) const {
    if (View != nullptr) {
        View->Stores().SetIds(element, ids, View->Drawing());
    } else {
        SorviPidStores().SetIds(element, ids, nullptr);
    }
}

SorviPidElementContainer* SorviPidUiElementFactory::Container() const {
    return View != nullptr ? View->ElementContainer : nullptr;
}

// The font size is scaled by the parent's B + D. With no turn B is 0 and with a quarter turn D is
// 0, so the sum holds the scale in both cases; the absolute value removes mirroring. A size of 5
// under D = -2 gives 10.
float SorviPidUiElementFactory::GetTextSize(const Lintava::Text& text) {
    const double s = text.Font.Size;
    if (IsIdentity(text.ParentTransform)) {
        return static_cast<float>(s);
    }
    return static_cast<float>(std::abs((text.ParentTransform.B + text.ParentTransform.D) * s));
}

// Height in the enlarged units of SetFont, with 1.15 font sizes for a single line and 1.05 per
// line for several. Before TextQualityFactor, size 10 gives 10.35 for one line and 28.35 for
// three.
float SorviPidUiElementFactory::TextHeight(const Lintava::Text& text) const {
    const std::string string = text.String();
    const auto lines = static_cast<float>(std::count(string.begin(), string.end(), '\n') + 1);
    const float s = GetTextSize(text);
    if (lines <= 1.0F) {
        return s * 1.15F * TextQualityFactor * 0.9F;
    }
    return s * 1.05F * TextQualityFactor * lines * 0.9F;
}

math::types::Rect SorviPidUiElementFactory::GetRectFromPoints(const std::vector<Vector2>& points) {
    float minX = 99999.0F;
    float minY = 99999.0F;
    float maxX = -99999.0F;
    float maxY = -99999.0F;
    SorviPidUtilities::GetBorders(points, minX, minY, maxX, maxY);
    return {minX, minY, maxX - minX, maxY - minY};
}

math::types::Rect SorviPidUiElementFactory::CalculateTextSize(const Lintava::Text& text) {
    // The translation is removed because only the extent of the text matters here; its place comes
    // from GetTextPosition in CreateText.
    NTransform linear = text.Transform;
    linear.E = 0;
    linear.F = 0;
    std::vector<Vector2> points;
    for (const auto& span : text.Spans) {
        if (span.Position) {
            points.push_back(SorviPidUtilities::TransformVertex(
                linear, {static_cast<float>(span.Position->X), static_cast<float>(span.Position->Y)}));
        }
    }
    math::types::Rect rect = points.empty() ? math::types::Rect() : GetRectFromPoints(points);
    // The positions are the starts of the spans, so the width of the last one is missing; the
    // average step stands in for it. Three positions at x 0, 10 and 20 span 20, and 20 / 2 is
    // added, giving 30.
    if (points.size() >= 2 && points.size() <= 7) {
        rect.width += rect.width / static_cast<float>(points.size() - 1);
    }
    // A single position, or several directly above one another, has no width, so one and a half
    // font sizes are taken instead: 15 for size 10.
    if (rect.width == 0.0F) {
        rect.width = static_cast<float>(text.Font.Size) * 1.5F;
    }
    return rect;
}

std::string SorviPidUiElementFactory::HtmlDecode(std::string s) {
    const std::pair<std::string_view, std::string_view> entities[] = {
        {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}};
    for (const auto& [entity, replacement] : entities) {
        std::string out;
        std::size_t from = 0;
        // The search goes on behind the entity just replaced, so a replacement is not read again
        // in the same pass: "&amp;amp;" becomes "&amp;".
        for (std::size_t at = s.find(entity); at != std::string::npos; at = s.find(entity, from)) {
            out.append(s, from, at - from).append(replacement);
            from = at + entity.size();
        }
        out.append(s, from, std::string::npos);
        s = std::move(out);
    }
    return s;
}

void SorviPidUiElementFactory::SetFont(engine::TextGraphic& go, const Lintava::Text& text) {
    // The font is set larger than the text is shown, by TextQualityFactor times 0.9. CreateText
    // divides the object's scale by the same factor, so the two must change together.
    go.setFontSize(std::floor(GetTextSize(text) * TextQualityFactor * 0.9F));
    const std::string& name = text.Font.Name;
    // Fonts are matched by family; a narrow face is asked for when only the Inkscape family says narrow.
    const std::string family =
        !ContainsNarrow(name) && ContainsNarrow(text.Font.FamilyInkscape) ? name + " Narrow" : name;
    if (!family.empty()) {
        go.setFont({family + ", " + name + ", sans-serif"});
    }
}

bool SorviPidUiElementFactory::IsTextCloseEnoughToConcatenate(const Lintava::Text& text,
                                                              engine::TextGraphic& existing, float rotation,
                                                              float scale) const {
    const auto* rect = existing.GetComponent<engine::RectTransform>();
    const Vector2 e = rect != nullptr ? rect->anchoredPosition() : Vector2();
    const Vector2 n = SorviPidUtilities::GetTextPosition(text) * scale;
    const float h = View != nullptr ? View->SvgHeight : 0.0F;
    while (rotation < 0.0F) {
        rotation += 360.0F;
    }
    rotation = std::fmod(rotation, 360.0F);
    // f is 90 for horizontal text and 0 for vertical text. The existing text's spread is shared
    // out by it: at 0 degrees the whole spread is allowed in x, at 90 degrees in y, and at 45
    // degrees half of it in each. _allowedTextSizeOffset is allowed on top in both directions.
    const float f = std::abs(std::fmod(rotation, 180.0F) - 90.0F);
    const float spread = SorviPidUtilities::GetPreferedWidth(existing) * existing.transform().localScale().x *
                         _allowedTextSizeScaleDelta;
    const float dx = e.x + HorizontalLetterOffset - n.x;
    // The existing position already has y pointing up and the new one still has y pointing down,
    // hence the height minus n.y.
    const float dy = e.y - (h - n.y);
    if (f / 90.0F * spread < std::abs(dx) - _allowedTextSizeOffset ||
        (90.0F - f) / 90.0F * spread < std::abs(dy) - _allowedTextSizeOffset) {
        return false;
    }
    // A text of fewer than three characters takes a close piece from either side. A longer one
    // takes it only from the side that the rotation selects.
    if (existing.text().size() < 3) {
        return true;
    }
    if (rotation < 90.0F || rotation > 270.0F ? dx < 0.0F : dx > 0.0F) {
        return false;
    }
    if (rotation > 180.0F ? dy < 0.0F : dy > 0.0F) {
        return false;
    }
    return true;
}

// Returns null when there is nothing to show and also when the text was appended to an existing
// one, so a null result is not a failure. A given instance is filled anew instead of creating an
// object. The text itself is changed as well: it gets a uid if it has none.
engine::TextGraphic* SorviPidUiElementFactory::CreateText(Lintava::Text& text, engine::RectTransform& root,
                                                          engine::TextGraphic* instance, float scale) {
    const std::string string = text.String();
    if (string.empty()) {
        return nullptr;
    }
    if (!text.Uid || text.Uid->empty()) {
        text.Uid = UidFromId(text.Id);
    }
    const float rotation = SorviPidUtilities::CalculateRotation(text.RotateTransform);
    const math::types::Rect rect = CalculateTextSize(text);
    auto* container = Container();
    // Only a text with a shear or rotation part is checked for joining; a plain horizontal text
    // goes straight to its own object.
    if (container != nullptr && View != nullptr &&
        (std::abs(text.Transform.B) >= 0.00001 || std::abs(text.Transform.C) >= 0.00001)) {
        // Rotated pieces of one tag are joined; a uid that is no GUID joins nothing (and fails nothing).
        if (const auto uid = core::Guid::TryParse(*text.Uid)) {
            if (const auto* candidates = container->GetTexts(View->GetId(*uid))) {
                for (engine::TextGraphic* candidate : *candidates) {
                    if (SorviPidUtilities::IsHorizontalText(candidate->sceneObject()) ||
                        !IsTextCloseEnoughToConcatenate(text, *candidate, rotation, scale)) {
                        continue;
                    }
                    candidate->setText(candidate->text() + string);
                    return nullptr;
                }
            }
        }
    }
    engine::TextGraphic* display = instance;
    if (display == nullptr) {
        engine::RectTransform* object = MakeDisplayObject(text.Id, root.sceneObject());
        display = object->sceneObject().AddComponent<engine::TextGraphic>(_fonts);
        object->sceneObject().AddComponent<SorviPidColor>();
        object->sceneObject().AddComponent<SorviPidIdContainer>();
        auto* box = object->sceneObject().AddComponent<engine::BoxCollider2D>();
        box->setEnabled(false);
        object->sceneObject().AddComponent<SorviPidHighlighter>();
    } else {
        display->sceneObject().SetParent(&root.sceneObject(), false);
    }
    auto* rectTransform = display->GetComponent<engine::RectTransform>();
    if (auto* color = display->GetComponent<SorviPidColor>()) {
        color->SetInitialColor(SorviPidUtilities::ConvertColor(text.Color));
        color->ApplyColor(color->InitialColor());
    }
    SetFont(*display, text);
    SorviPidUtilities::HandleRotatedText(display->sceneObject(), rotation);
    float c = 1.0F;
    // A font above MaxFontSize is cut to that size, and c makes up for it in the object's scale
    // below. A font size of twice the maximum gives c = 1.8.
    if (display->fontSize() > static_cast<float>(MaxFontSize)) {
        c = display->fontSize() / static_cast<float>(MaxFontSize) * 0.9F;
        display->setFontSize(static_cast<float>(MaxFontSize));
    }
    const float down = 1.0F / (TextQualityFactor * 0.9F) * c * scale;
    rectTransform->setLocalScale(rectTransform->localScale() * down);
    Vector2 p = SorviPidUtilities::GetTextPosition(text) * scale;
    if (View != nullptr) {
        // Display space has y up, whatever group the text sits in.
        p.y = View->SvgHeight - p.y;
    }
    if (std::abs(VerticalTextOffset) > 0.01F) {
        p = p + SorviPidUtilities::CalculateVerticalTextOffset(display->sceneObject(), VerticalTextOffset);
    }
    rectTransform->setAnchoredPosition(p);
    rectTransform->SetSizeWithCurrentAnchors({rect.width * TextQualityFactor * 0.9F, TextHeight(text)});
    display->setText(HtmlDecode(string));
    // The ids are in place before the container receives the text, since the container is asked
    // for texts by id, as in the joining step above.
    if (auto* ids = display->GetComponent<SorviPidIdContainer>()) {
        SetIds(text, *ids);
    }
    if (container != nullptr) {
        container->AddText(display);
    }
    const core::OwnerToken alive = display->lifetimeToken();
    // The lambda captures nothing and takes its values as parameters: a coroutine copies its
    // parameters into its own frame, while captures would vanish with the temporary lambda. The
    // text may be destroyed before the routine resumes, so the token is tested before the pointer
    // is used. The collider stays disabled until it has been fitted.
    core::ExecutionController::StartRoutine(
        [](engine::TextGraphic* shown, core::OwnerToken token) -> core::Routine {
            co_yield nullptr;
            if (!core::OwnerAlive(token) || shown->isDestroyed()) {
                co_return;
            }
            auto* box = shown->GetComponent<engine::BoxCollider2D>();
            AdjustTextColliderAndTextSize(*shown->GetComponent<engine::RectTransform>(), box);
            if (box == nullptr) {
                co_return;
            }
            const auto* highlighter = shown->GetComponentInParent<SorviPidElementHighlighter>();
            box->setEnabled(highlighter == nullptr || !highlighter->HiglightTextmarker());
        }(display, alive));
    if (instance == nullptr) {
        display->sceneObject().setName(text.Id);
    }
    return display;
}

void SorviPidUiElementFactory::AdjustTextColliderAndTextSize(engine::RectTransform& textUi,
                                                             engine::BoxCollider2D* box) {
    if (box == nullptr) {
        return;
    }
    // The text is fitted first, because the collider is taken from the resulting rectangle. A
    // rectangle of 80 by 18 gives a box of that size with offset (40, 8), a little below the
    // middle, which would be 9.
    SorviPidUtilities::FitTextSize(textUi);
    const math::types::Rect r = textUi.rect();
    box->offset = {r.width / 2.0F, r.height / 2.0F / 1.125F};
    box->size = {r.width, r.height};
}

engine::RectTransform* SorviPidUiElementFactory::CreateImage(const Lintava::EmbeddedImage& image,
                                                             engine::RectTransform& root) {
    engine::RectTransform* picture = MakeDisplayObject("Image", root.sceneObject());
    const auto w = static_cast<float>(image.Frame.Width);
    const auto h = static_cast<float>(image.Frame.Height);
    const float height = View != nullptr ? View->SvgHeight : 0.0F;
    // The object's origin is its lower left corner, so the frame's bottom edge is flipped, not its
    // top. On a sheet of height 100, a frame whose bottom edge is at 50 is placed at y 50 and one
    // at 80 is placed at y 20.
    picture->setAnchoredPosition(
        {static_cast<float>(image.Frame.X), height - static_cast<float>(image.Frame.Bottom())});
    picture->setSizeDelta({w, h});
    // The picture takes its own pixel size from its bytes; a sheet's claimed frame allocates nothing.
    auto texture = std::make_shared<engine::Texture2D>(1, 1, false);
    // It stays readable: the PDF export paints the picture from its pixels.
    if (!image.Image.empty() && texture->LoadImage(image.Image, false, MaxSheetImageLimits)) {
        // The texture is attached only when the bytes could be loaded. Otherwise the placed
        // rectangle remains without a picture and is still returned, so the rest of the sheet is
        // built.
        picture->sceneObject().AddComponent<engine::RawImage>()->setTexture(std::move(texture));
    } else if (!image.Image.empty()) {
        core::Logger().LogWarning("An image of the sheet " +
                                  std::string(View != nullptr ? View->TabName().value_or("") : "") +
                                  " is no PNG or JPEG picture within " +
                                  std::to_string(MaxSheetImageLimits.MaxSide) + " pixels a side and " +
                                  std::to_string(MaxSheetImageLimits.MaxPixels) + " pixels; it is left out");
    }
    return picture;
}

void SorviPidUiElementFactory::HandleSameIdItems(SorviPidElementContainer& container) {
    // Works on a copy of the list, since RemoveTextById changes the container during the loop.
    // Going from last to first leaves the first text of an id as the parent of the others: of a, b
    // and c with one id, c and then b move under a. If a line path has the id, all three move
    // under the path.
    const std::vector<engine::TextGraphic*> texts = container.AllTexts();
    for (auto it = texts.rbegin(); it != texts.rend(); ++it) {
        engine::TextGraphic* text = *it;
        const auto* ids = text->GetComponent<SorviPidIdContainer>();
        if (ids == nullptr) {
            continue;
        }
        const ElementIdentifier id = ids->Id();
        const ElementIdentifier parent = ids->ParentId();
        SorviPidLinePath* path = container.GetPath(id);
        const auto* same = container.GetTexts(id);
        engine::SceneObject* newParent = nullptr;
        if (path != nullptr && same != nullptr) {
            newParent = &path->sceneObject();
        } else if (same != nullptr && same->size() >= 2 && same->front() != text) {
            newParent = &same->front()->sceneObject();
        }
        if (newParent == nullptr) {
            continue;
        }
        // The new parent is chosen before this call, because the removal may change the list that
        // same points to. The moved text loses its own highlighter and becomes part of its parent.
        container.RemoveTextById(text, parent);
        SorviPidUtilities::RemoveHighlighter(text->sceneObject());
        text->sceneObject().SetParent(newParent, true);
    }
}

// Line paths.

bool SorviPidUiElementFactory::InitLinePathBaseValues(const Lintava::Path& path, std::vector<bool>& isMoveOp,
                                                      std::vector<Vector2>& vertices, std::size_t& i,
                                                      std::vector<float>* omitFrom) const {
    // Reads operations up to a close that has others after it, or to the end. i returns how many
    // were consumed, and the result is true when some remain. For move, line, line, close, move,
    // line, close it stops with i = 4 and true, and ExtractSubPathAfterCloseOperation handles the
    // rest. The three output lists grow together, so one index fits all of them.
    isMoveOp.clear();
    vertices.clear();
    if (omitFrom != nullptr) {
        omitFrom->clear();
    }
    constexpr float always = std::numeric_limits<float>::infinity();
    i = 0;
    Lintava::Point lastAdded{-10000, -10000};
    Lintava::Point current{0, 0};
    const auto& ops = path.Operations;
    const std::size_t closes = std::count_if(ops.begin(), ops.end(), [](const auto& op) {
        return std::holds_alternative<Lintava::ClosePath>(op);
    });
    // Only a path with a single close as its last operation repeats its first vertex here. With
    // several closes the callers deal with the rings one at a time.
    const bool closesOnce =
        closes == 1 && !ops.empty() && std::holds_alternative<Lintava::ClosePath>(ops.back());
    const bool identity = IsIdentity(path.Transform);
    const auto placed = [&](const Lintava::Point& p) {
        return identity ? p : path.Transform.TransformPoint(p);
    };
    const auto add = [&](const Lintava::Point& p, bool move, float omit) {
        const Lintava::Point q = placed(p);
        vertices.emplace_back(static_cast<float>(q.X), static_cast<float>(q.Y));
        isMoveOp.push_back(move);
        if (omitFrom != nullptr) {
            omitFrom->push_back(omit);
        }
    };
    const int samples = _curveToVertexCount;
    // Samples can be left out in levels only when their number is a power of two: 8 & 7 is 0,
    // whereas 6 & 5 is 4. With another number each sample keeps the value infinity and is drawn at
    // every scale.
    const bool halving = samples > 0 && (samples & (samples - 1)) == 0;
    for (const Lintava::PathOp& op : ops) {
        ++i;
        if (std::holds_alternative<Lintava::ClosePath>(op)) {
            if (closesOnce && !vertices.empty()) {
                vertices.push_back(vertices.front());
                isMoveOp.push_back(false);
                if (omitFrom != nullptr) {
                    omitFrom->push_back(always);
                }
            }
            return i < ops.size();
        }
        if (const auto* curve = std::get_if<Lintava::CurveTo>(&op)) {
            // A chord over a share h of the curve's parameter lies at most h² / 8 times the largest second
            // derivative (six times the larger second difference of the control points) from it.
            double chordError = 0.0;
            if (omitFrom != nullptr && halving) {
                const Lintava::Point q0 = placed(current);
                const Lintava::Point q1 = placed(curve->Control1);
                const Lintava::Point q2 = placed(curve->Control2);
                const Lintava::Point q3 = placed(curve->point);
                const double bend = std::max(std::hypot(q0.X - 2 * q1.X + q2.X, q0.Y - 2 * q1.Y + q2.Y),
                                             std::hypot(q1.X - 2 * q2.X + q3.X, q1.Y - 2 * q2.Y + q3.Y));
                // The share h is 1 / samples, so this is the error of the shortest chord. With 8
                // samples and a bend of 10 it is 60 / 512, about 0.117 units.
                chordError = 6.0 * bend / (8.0 * samples * samples);
            }
            // Every curve is flattened (also one whose first control point is the current point).
            for (int k = 1; k <= _curveToVertexCount; ++k) {
                const double t = static_cast<double>(k) / _curveToVertexCount;
                const auto lerp = [t](const Lintava::Point& a, const Lintava::Point& b) {
                    return Lintava::Point{a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t};
                };
                const auto a = lerp(current, curve->Control1);
                const auto b = lerp(curve->Control1, curve->Control2);
                const auto c = lerp(curve->Control2, curve->point);
                // The sample at step k goes once the chords may span twice its largest power-of-two step.
                float omit = always;
                if (omitFrom != nullptr && halving && k < samples && std::isfinite(chordError)) {
                    // k & -k is the largest power of two that divides k. For k = 6 it is 2, so the
                    // chord that replaces the sample spans 4 steps, and the error grows with the
                    // square of that: 0.117 * 16 / 0.5 = 3.75. From 3.75 units per pixel on,
                    // sample 6 may go, while the odd samples go much earlier.
                    const int span = 2 * (k & -k);
                    omit =
                        static_cast<float>(chordError * span * span / SorviPidLinePath::CurveTolerancePixels);
                }
                add(lerp(lerp(a, b), lerp(b, c)), false, omit);
            }
            current = curve->point;
            continue;
        }
        const Lintava::Point end = Lintava::EndPoint(op);
        // Arcs are drawn as straight segments, and move the current point like lines do.
        current = end;
        // A repeated point is skipped, but a path of one or two operations keeps it, so that a
        // move and a line to the same place still give two vertices.
        if (end == lastAdded && ops.size() > 2) {
            continue;
        }
        lastAdded = end;
        add(end, std::holds_alternative<Lintava::MoveTo>(op), always);
    }
    return false;
}

// The object starts out selectable, with a highlighter of its own. Callers that make it a part of
// another line take the highlighter off again.
SorviPidLinePath* SorviPidUiElementFactory::NewLinePath(engine::RectTransform& root,
                                                        const std::string& name) {
    engine::RectTransform* object = MakeDisplayObject(name, root.sceneObject());
    auto* line = object->sceneObject().AddComponent<SorviPidLinePath>();
    object->sceneObject().AddComponent<SorviPidColor>();
    object->sceneObject().AddComponent<SorviPidIdContainer>();
    object->sceneObject().AddComponent<SorviPidHighlighter>();
    return line;
}

// Builds a line without ids and without adding it to the container; CreateLinePath does both for a
// root path. With a rootPath, further rings after the first close go to that path instead of the
// new line. Returns null when trimming leaves nothing to draw.
SorviPidLinePath* SorviPidUiElementFactory::CreateSimpleLinePath(const Lintava::Path& path,
                                                                 engine::RectTransform& root,
                                                                 SorviPidLinePath* rootPath, float scale) {
    std::vector<bool> isMoveOp;
    std::vector<Vector2> vertices;
    std::size_t consumed = 0;
    std::vector<float> omitFrom;
    const bool more = InitLinePathBaseValues(path, isMoveOp, vertices, consumed, &omitFrom);
    if (scale != 1.0F) {
        for (Vector2& v : vertices) {
            v = v * scale;
        }
        // These values are units per pixel, so they grow with the units: at scale 2, a point that
        // could go from 3.75 on may go only from 7.5 on.
        for (float& from : omitFrom) {
            from *= std::abs(scale);
        }
    }
    const float w = path.StrokeWidth > 0.0F ? path.StrokeWidth * LineThickness : LineThickness;
    // The width follows the path's transform through B + D, as the font size does in GetTextSize.
    // The scale argument is not applied to it; for a symbol the reader has already put the width
    // it wants into LineThickness. A StrokeWidth of 2, LineThickness 0.5 and D = -1 give 1.
    const auto thickness = static_cast<float>(std::abs((path.Transform.B + path.Transform.D) * w));
    // Copied before the trimming, which shortens the flags to the kept points. The copy still
    // matches vertices one to one.
    const std::vector<bool> isOriginalMoveOp = isMoveOp;
    std::vector<Vector2> outline =
        SorviPidLinePath::ValidateAndTrim(path.Id, vertices, isMoveOp, thickness, &omitFrom);
    if (outline.empty()) {
        return nullptr;
    }
    const float height = View != nullptr ? View->SvgHeight : 0.0F;
    // Both lists are flipped before Validated takes the bounds, so the lower corner is the one in
    // display space. With a height of 100, y 30 becomes 70.
    for (Vector2& v : outline) {
        v.y = height - v.y;
    }
    for (Vector2& v : vertices) {
        v.y = height - v.y;
    }
    float minX = 0;
    float minY = 0;
    float maxX = 0;
    float maxY = 0;
    const std::vector<Vector2> validated = Validated(outline, minX, minY, maxX, maxY);
    SorviPidLinePath* line = NewLinePath(root, path.Id);
    line->Thickness = thickness;
    InitLinePath(path, isMoveOp, isOriginalMoveOp, vertices, validated, minX, minY, maxX, maxY, *line, true,
                 std::move(omitFrom));
    // Has to follow InitLinePath: the further rings are stored relative to the root's anchored
    // position, which is set there.
    if (more) {
        ExtractSubPathAfterCloseOperation(path, rootPath != nullptr ? *rootPath : *line, consumed, scale,
                                          thickness);
    }
    return line;
}

void SorviPidUiElementFactory::ExtractSubPathAfterCloseOperation(const Lintava::Path& path,
                                                                 SorviPidLinePath& rootPath,
                                                                 std::size_t operationToRemoveCount,
                                                                 float scale, float thickness) {
    Lintava::Path copy = path;
    const float height = View != nullptr ? View->SvgHeight : 0.0F;
    const auto* rootRect = rootPath.GetComponent<engine::RectTransform>();
    const Vector2 anchor = rootRect != nullptr ? rootRect->anchoredPosition() : Vector2();
    while (operationToRemoveCount > 0 && operationToRemoveCount <= copy.Operations.size()) {
        // Each pass drops the operations already read and reads the next ring from the front of
        // the copy. With three rings of four operations, two passes remove four each, and the
        // second ends the loop because nothing is left after its close.
        copy.Operations.erase(copy.Operations.begin(),
                              copy.Operations.begin() + static_cast<std::ptrdiff_t>(operationToRemoveCount));
        std::vector<bool> isMoveOp;
        std::vector<Vector2> vertices;
        std::size_t consumed = 0;
        std::vector<float> omitFrom;
        const bool more = InitLinePathBaseValues(copy, isMoveOp, vertices, consumed, &omitFrom);
        // A later ring repeats its own first point to close, as the first ring of a path does.
        if (!vertices.empty() && consumed > 0 &&
            std::holds_alternative<Lintava::ClosePath>(copy.Operations[consumed - 1]) &&
            !(vertices.back() == vertices.front())) {
            // When only the last close remains, InitLinePathBaseValues has already repeated the
            // first point, and the comparison above prevents a second copy. The flags and omit
            // values get an entry too, so that the lists stay equally long.
            vertices.push_back(vertices.front());
            isMoveOp.push_back(false);
            omitFrom.push_back(std::numeric_limits<float>::infinity());
        }
        if (scale != 1.0F) {
            for (Vector2& v : vertices) {
                v = v * scale;
            }
            for (float& from : omitFrom) {
                from *= std::abs(scale);
            }
        }
        // Every ring keeps the path's own line width.
        std::vector<Vector2> points =
            SorviPidLinePath::ValidateAndTrim({}, vertices, isMoveOp, thickness, &omitFrom);
        for (Vector2& v : points) {
            // The points are made relative to the root's corner and not to a corner of their own,
            // because they are drawn as sub meshes of the root object.
            v.y = height - v.y;
            v = v - anchor;
        }
        if (!points.empty()) {
            rootPath.AddSubMesh(std::move(points), isMoveOp, std::move(omitFrom));
        }
        if (path.HasFill && vertices.size() >= 2) {
            // The ring adds its area to the path's fill as well, under the path's fill rule.
            std::vector<Vector2> ring;
            ring.reserve(vertices.size());
            for (const Vector2& v : vertices) {
                ring.push_back(Vector2(v.x, height - v.y) - anchor);
            }
            // A sub mesh without flags is a fill. The ring uses the untrimmed vertices, as the
            // fill of the first ring does.
            rootPath.AddSubMesh(std::move(ring), std::nullopt);
        }
        operationToRemoveCount = more ? consumed : 0;
    }
}

// Expects vertices in display coordinates, validated relative to the corner (x, y), and isMoveOp
// with one flag per validated point. Stroke and fill are independent, and a path may have both;
// the colour applied at the end is then that of the fill.
void SorviPidUiElementFactory::InitLinePath(const Lintava::Path& path, std::vector<bool>& isMoveOp,
                                            const std::vector<bool>& isOriginalMoveOp,
                                            const std::vector<Vector2>& vertices,
                                            const std::vector<Vector2>& validated, float x, float y,
                                            float maxX, float maxY, SorviPidLinePath& linePath,
                                            bool addCollider, std::vector<float> omitFrom) {
    auto* rect = linePath.GetComponent<engine::RectTransform>();
    rect->setAnchoredPosition({x, y});
    rect->setSizeDelta({maxX - x, maxY - y});
    math::types::Color color(0, 0, 0, 0);
    if (path.HasStroke) {
        linePath.InitStroke(validated, isMoveOp, std::move(omitFrom));
        if (View != nullptr && View->ZoomHandler != nullptr) {
            // Comes after InitStroke, which gives the line the points and the omit values that
            // this choice depends on.
            View->ZoomHandler->ApplyCurveDetail(linePath);
        }
        color = SorviPidUtilities::ConvertColor(path.Color);
        linePath.StrokeColor = color;
        if (addCollider) {
            core::ExecutionController::StartRoutine(linePath.AddEdgeCollider2D());
        }
    }
    linePath.OriginalMoveOp = isOriginalMoveOp;
    // The original vertices stay in full display coordinates, unlike the sub mesh points, which
    // are relative to the line's corner. The reader collects them for a symbol from here.
    linePath.OriginalVertices = vertices;
    linePath.IsPipe = path.IsPipe;
    if (path.HasFill) {
        std::vector<Vector2> polygon;
        for (const Vector2& v : vertices) {
            if (!(v.x == 0.0F && v.y == 0.0F)) {
                polygon.push_back(v - Vector2(x, y));
            }
        }
        color = SorviPidUtilities::ConvertColor(path.FillColor);
        linePath.FillColor = color;
        if (addCollider) {
            const Vector2 viewSize =
                View != nullptr && View->Canvas != nullptr ? View->Canvas->size() : Vector2(1, 1);
            // The routine waits for the end of the frame before it adds colliders, so it can be
            // started before InitFill has set the area below.
            core::ExecutionController::StartRoutine(linePath.AddPolygonCollider(viewSize));
        }
        linePath.InitFill(polygon, path.FillRule == Lintava::FillRule::Nonzero);
    }
    if (auto* part = linePath.GetComponent<SorviPidColor>()) {
        part->SetInitialColor(color);
        part->ApplyColor(color);
    } else {
        linePath.setColor(color);
    }
}

// Makes a path that can be found and selected on its own: it gets its ids first and then enters
// the container. Without a view or container the line is still built and returned.
SorviPidLinePath* SorviPidUiElementFactory::CreateLinePath(const Lintava::Path& path,
                                                           engine::RectTransform& root, float scale) {
    SorviPidLinePath* line = CreateSimpleLinePath(path, root, nullptr, scale);
    if (line == nullptr) {
        return nullptr;
    }
    if (auto* ids = line->GetComponent<SorviPidIdContainer>()) {
        SetIds(path, *ids);
    }
    if (auto* container = Container()) {
        container->AddLinePath(line);
    }
    return line;
}

// Takes points that are already in display coordinates, so nothing is scaled or flipped. With an
// existing line it rebuilds that one. All checks that can return null come before the existing
// line is changed, so a failed call leaves it as it was. No omit values are passed, so every point
// is drawn at any scale.
SorviPidLinePath* SorviPidUiElementFactory::BuildPointLine(
    const std::vector<Vector2>& points, engine::RectTransform& root, const math::types::Color& color,
    float thickness, SorviPidLinePath* existing, const std::string& name, bool fill, bool addCollider) {
    if (points.size() < 2) {
        return nullptr;
    }
    std::vector<bool> isMoveOp(points.size(), false);
    const std::vector<Vector2> outline = SorviPidLinePath::ValidateAndTrim({}, points, isMoveOp, thickness);
    if (outline.empty()) {
        return nullptr;
    }
    float minX = 0;
    float minY = 0;
    float maxX = 0;
    float maxY = 0;
    const std::vector<Vector2> validated = Validated(outline, minX, minY, maxX, maxY);
    // The path serves only to carry the choice of stroke or fill and the colour to InitLinePath;
    // it has no operations.
    Lintava::Path path;
    path.HasStroke = !fill;
    path.HasFill = fill;
    path.Color = Lintava::Color(color.r, color.g, color.b, color.a);
    if (fill) {
        path.FillColor = path.Color;
    }
    SorviPidLinePath* line = existing;
    if (line == nullptr) {
        line = NewLinePath(root, name);
    } else {
        // A line that is used again first loses its colliders, including those on child objects,
        // and its sub meshes. The old shape would otherwise remain beside the new one and still be
        // picked.
        for (engine::Collider2D* collider :
             line->sceneObject().GetComponentsInChildren<engine::Collider2D>()) {
            engine::Destroy(collider);
        }
        line->InitSubMeshes();
    }
    line->Thickness = thickness;
    // isMoveOp has been shortened to the kept points by now, so the original flags are made anew
    // with one per given point.
    const std::vector<bool> flags(points.size(), false);
    InitLinePath(path, isMoveOp, flags, points, validated, minX, minY, maxX, maxY, *line, addCollider);
    return line;
}

SorviPidLinePath* SorviPidUiElementFactory::CreateSketchLinePath(const std::vector<Vector2>& points,
                                                                 engine::RectTransform& root,
                                                                 const math::types::Color& color,
                                                                 float thickness, std::string name) {
    // A number is used up only when a name is needed and there are enough points for a line.
    if (name.empty() && points.size() >= 2) {
        name = "SketchPath" + std::to_string(_skechLinePathCounter++);
    }
    SorviPidLinePath* line = BuildPointLine(points, root, color, thickness, nullptr, name, false, true);
    if (line != nullptr) {
        line->Routing = true;
    }
    return line;
}

SorviPidLinePath* SorviPidUiElementFactory::CreateHandleLine(const std::vector<Vector2>& points,
                                                             engine::RectTransform& root,
                                                             const math::types::Color& color, float thickness,
                                                             const std::string& name) {
    // Without colliders a handle line is drawn but cannot be picked through them.
    return BuildPointLine(points, root, color, thickness, nullptr, name, false, false);
}

SorviPidLinePath* SorviPidUiElementFactory::CreateGapCloser(const SorviPidLinePath& intersectionPath,
                                                            SorviPidLinePath& target, const Vector2& start,
                                                            const Vector2& end, const Vector2& anchor) {
    SorviPidElementContainer* container = Container();
    if (container == nullptr) {
        return nullptr;
    }
    auto* root = container->GetComponent<engine::RectTransform>();
    const auto* part = intersectionPath.GetComponent<SorviPidColor>();
    const math::types::Color color = part != nullptr ? part->CurrentBaseColor() : intersectionPath.color();
    SorviPidLinePath* closer =
        BuildPointLine({start + anchor, end + anchor}, *root, color, intersectionPath.Thickness, nullptr,
                       "GapCloser" + std::to_string(_gapCloserId), false, true);
    if (closer == nullptr) {
        return nullptr;
    }
    ++_gapCloserId;
    closer->GapFiller = true;
    // The line is built under the container's root first, because its points are given in that
    // space, and is moved under target afterwards. Without its own highlighter it counts as a part
    // of target.
    closer->sceneObject().SetParent(&target.sceneObject(), true);
    SorviPidUtilities::RemoveHighlighter(closer->sceneObject());
    container->AddGapCloser(closer);
    return closer;
}

SorviPidLinePath* SorviPidUiElementFactory::CreateTextMarker(const std::vector<Vector2>& points,
                                                             engine::RectTransform& root,
                                                             const math::types::Color& color,
                                                             float thickness) {
    SorviPidLinePath* line = BuildPointLine(points, root, color, thickness, nullptr,
                                            "Textmarker" + std::to_string(_textMarkerId), false, true);
    if (line == nullptr) {
        return nullptr;
    }
    // Text markers and comment lines share this counter, so a name such as Textmarker3 may be
    // followed by CommentLine4. It advances only when a line was made.
    ++_textMarkerId;
    return line;
}

SorviPidLinePath* SorviPidUiElementFactory::CreateCommentLine(const std::vector<Vector2>& points,
                                                              engine::RectTransform& root,
                                                              const math::types::Color& color,
                                                              float scaleFactor, bool isFill) {
    // Comment lines are half as wide as the sheet's lines at scale factor 1: a LineThickness of 2
    // and a factor of 3 give 3.
    const float thickness = LineThickness * 0.5F * scaleFactor;
    SorviPidLinePath* line = BuildPointLine(points, root, color, thickness, nullptr,
                                            "CommentLine" + std::to_string(_textMarkerId), isFill, true);
    if (line == nullptr) {
        return nullptr;
    }
    ++_textMarkerId;
    SorviPidUtilities::RemoveHighlighter(line->sceneObject());
    line->Thickness = thickness;
    return line;
}

// Rebuilds the given line in place, so pointers to it stay valid. root and the name matter only
// for new lines. If the points give no line, for example fewer than two, the old shape stays.
void SorviPidUiElementFactory::ResizeLinePath(SorviPidLinePath& linePath, const std::vector<Vector2>& points,
                                              engine::RectTransform& root, const math::types::Color& color,
                                              float thickness, const std::string&, bool addCollider) {
    BuildPointLine(points, root, color, thickness, &linePath, {}, false, addCollider);
}

}  // namespace qzr::pid
