/*
 * Turns the bytes of a sheet or symbol file into display objects. LoadGraphic empties the old
 * content and parses the file, then HandleGraphic walks the element tree, pushing each group's
 * transform down into its children. Texts and pictures are handed to the view's factory during the
 * walk, while paths are only gathered in LineGroups; HandlePaths builds them afterwards, because
 * paths with the same key may lie in different groups. CustomSymbol steers Root, Scale and the
 * line width, so it has to be set before HandleGraphic runs.
 */
#include "pid/view/SorviPidReader.h"

#include <cmath>

#include "core/logging/IDebugLogger.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui2d/Canvas.h"
#include "engine/ui2d/RectTransform.h"
#include "pid/vector/PathOps.h"
#include "pid/vector/SvgReader.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidUiElementFactory.h"
#include "pid/view/SorviPidUtilities.h"
#include "pid/view/SorviPidView.h"

namespace qzr::pid {

using Lintava::NTransform;
using math::types::Vector2;

// View must be set here. The height goes into View before HandleGraphic, because the factory
// places elements at SvgHeight minus their y while it builds them; set later, it would leave the
// elements at the wrong height.
void SorviPidReader::LoadSorviPid(std::span<const std::uint8_t> stream) {
    const auto graphic = LoadGraphic(stream);
    View->SvgHeight = static_cast<float>(graphic->Size.Height);
    if (View->Canvas != nullptr) {
        View->Canvas->setSize({static_cast<float>(graphic->Size.Width), View->SvgHeight});
    }
    HandleGraphic(graphic);
}

// The old content is cleared before the new file is parsed. A DrawingFactor the view already has
// is kept: only 0 is replaced, by the file's own factor or, when that is 0 too, by
// DefaultDrawingFactor.
std::shared_ptr<Lintava::Graphic> SorviPidReader::LoadGraphic(std::span<const std::uint8_t> stream) {
    ClearContainer();
    const Lintava::SvgReader reader(stream, PixelsPerInch);
    Graphic = reader.Graphic;
    if (View != nullptr && View->DrawingFactor == 0.0F) {
        View->DrawingFactor = Graphic->DrawingFactor != 0.0F ? Graphic->DrawingFactor : DefaultDrawingFactor;
    }
    return Graphic;
}

float SorviPidReader::GetDrawingFactor() const {
    return Graphic && Graphic->DrawingFactor != 0.0F ? Graphic->DrawingFactor : DefaultDrawingFactor;
}

void SorviPidReader::ClearContainer() {
    if (Container == nullptr) {
        return;
    }
    // The index is emptied before the scene objects are destroyed, so it holds no pointers to
    // objects that are on their way out.
    if (View != nullptr && View->ElementContainer != nullptr) {
        View->ElementContainer->ClearContainer();
    }
    for (engine::SceneObject* child : Container->sceneObject().children()) {
        engine::Destroy(child);
    }
}

engine::RectTransform* SorviPidReader::Root() const {
    return CustomSymbol != nullptr ? CustomSymbol->Layout.Get() : Container;
}

// GetDrawingFactor falls back to a default other than 0, so the division has a usable divisor even
// for a file without a factor. A symbol whose factor is twice the file's is built at scale 2.
float SorviPidReader::Scale() const {
    return CustomSymbol != nullptr ? CustomSymbol->DrawingFactor / GetDrawingFactor() : 1.0F;
}

void SorviPidReader::HandleGraphic(const std::shared_ptr<Lintava::Graphic>& graphic) {
    Graphic = graphic;
    // A symbol's line widths are its own: the sheet's paths keep the factory's width.
    const float lineThickness =
        View != nullptr && View->UiElementFactory != nullptr ? View->UiElementFactory->LineThickness : 1.0F;
    // AddMultiPaths overwrites the factory's LineThickness for a symbol's paths. Restoring it in a
    // destructor covers an exception during the build as well as the normal end. Without a symbol
    // the width is not touched.
    struct RestoreThickness {
        SorviPidReader& Reader;
        float Value;
        ~RestoreThickness() {
            if (Reader.CustomSymbol != nullptr && Reader.View != nullptr && Reader.View->UiElementFactory) {
                Reader.View->UiElementFactory->LineThickness = Value;
            }
        }
    } restore{*this, lineThickness};
    LineGroups groups;
    bool first = true;
    for (const auto& element : graphic->Children) {
        if (first && View != nullptr) {
            const auto scale = static_cast<float>(element->Transform.A);
            View->BaseScale = scale > 0.0F ? scale : 1.0F;
        }
        first = false;
        HandleElement(element, groups, std::nullopt);
    }
    HandlePaths(groups);
}

// Reduces the linear part to -1, 0 or 1, so the turn and mirroring of a group remain while its
// scale drops out: A 0, B -2.5, C 2.5, D 0 becomes 0, -1, 1, 0. The translation is kept.
NTransform SorviPidReader::CreateRotateTransform(const NTransform& t) {
    const auto sign = [](double v) { return v > 0.0 ? 1.0 : v < 0.0 ? -1.0 : 0.0; };
    return {sign(t.A), sign(t.B), sign(t.C), sign(t.D), t.E, t.F};
}

void SorviPidReader::HandleElement(const std::shared_ptr<Lintava::Element>& element, LineGroups& groups,
                                   const std::optional<NTransform>& parent) {
    // RotateTransform needs the text's own transform, so it is computed before the parent is
    // multiplied into it. The result is written back into the element, so a graphic may go through
    // HandleGraphic only once; a second run would apply its group transforms again.
    if (parent) {
        if (auto* text = dynamic_cast<Lintava::Text*>(element.get())) {
            text->ParentTransform = *parent;
            text->RotateTransform = CreateRotateTransform(*parent) * text->Transform;
        }
        element->Transform = *parent * element->Transform;
    }
    if (auto* group = dynamic_cast<Lintava::Group*>(element.get())) {
        for (const auto& child : group->Children) {
            HandleElement(child, groups, group->Transform);
        }
        return;
    }
    if (auto path = std::dynamic_pointer_cast<Lintava::Path>(element)) {
        // Keys are also listed in order of first appearance, because the unordered map has no
        // order of its own and the paths must be built in the file's order.
        const std::string key = path->Uid ? *path->Uid : path->Id;
        auto [entry, added] = groups.paths.try_emplace(key);
        if (added) {
            groups.keys.push_back(key);
        }
        // The pieces of a split path go under the same key, so AddMultiPaths joins them again as
        // parts of one selectable path.
        if (ExistsMultipleHoles(*path)) {
            for (auto& piece : SplitPath(*path)) {
                entry->second.push_back(std::move(piece));
            }
        } else {
            entry->second.push_back(path);
        }
        return;
    }
    if (auto* text = dynamic_cast<Lintava::Text*>(element.get())) {
        engine::RectTransform* root = Root();
        if (View == nullptr || View->UiElementFactory == nullptr || root == nullptr) {
            return;
        }
        engine::TextGraphic* shown = View->UiElementFactory->CreateText(*text, *root, nullptr, Scale());
        // Display texts are one line and never wrap, so a symbol's attribute text keeps its length.
        if (shown != nullptr && CustomSymbol != nullptr && !text->Attribute.empty() &&
            !CustomSymbol->AttributeTexts.emplace(text->Attribute, shown).second) {
            // The first text of an attribute shows its value; the symbol is still built whole.
            core::Logger().LogWarning("The symbol shows the attribute " + text->Attribute +
                                      " more than once");
        }
        return;
    }
    if (auto* image = dynamic_cast<Lintava::EmbeddedImage*>(element.get())) {
        const NTransform& t = image->Transform;
        // The absolute values keep the frame's size positive for a mirrored picture, whose A or D
        // is negative.
        image->Frame = Lintava::Rect(t.E, t.F, std::abs(t.A), std::abs(t.D));
        if (View != nullptr && View->UiElementFactory != nullptr && Container != nullptr) {
            View->UiElementFactory->CreateImage(*image, *Container);
        }
    }
}

void SorviPidReader::HandlePaths(LineGroups& groups) {
    for (const std::string& key : groups.keys) {
        const auto& paths = groups.paths.at(key);
        if (key.empty() && CustomSymbol != nullptr) {
            // Paths without identifiers of a symbol are parts of the symbol like the others.
            for (const auto& path : paths) {
                // A list of one path with no root makes each path its own line path, so paths that
                // merely lack an identifier are not merged into one.
                AddMultiPaths({path}, nullptr);
            }
        } else if (key.empty()) {
            for (const auto& path : paths) {
                if (View != nullptr && View->UiElementFactory != nullptr && Container != nullptr) {
                    View->UiElementFactory->CreateLinePath(*path, *Container, 1.0F);
                }
            }
        } else {
            AddMultiPaths(paths, nullptr);
        }
    }
}

SorviPidLinePath* SorviPidReader::AddMultiPaths(const std::vector<std::shared_ptr<Lintava::Path>>& paths,
                                                SorviPidLinePath* rootPath) {
    engine::RectTransform* root = Root();
    if (View == nullptr || View->UiElementFactory == nullptr || root == nullptr) {
        return rootPath;
    }
    SorviPidUiElementFactory& factory = *View->UiElementFactory;
    const float scale = Scale();
    const auto addVertices = [this](const SorviPidLinePath* made) {
        if (made != nullptr && CustomSymbol != nullptr) {
            CustomSymbol->Vertices.insert(CustomSymbol->Vertices.end(), made->OriginalVertices.begin(),
                                          made->OriginalVertices.end());
        }
    };
    for (const auto& path : paths) {
        if (CustomSymbol != nullptr && path->StrokeWidth > 0.0F) {
            // CreateSimpleLinePath multiplies by StrokeWidth again, so the path's own width
            // cancels out and the symbol's stroked paths come out equally wide before their
            // transforms. With a symbol factor of 1167.186 and a StrokeWidth of 2, LineThickness
            // is 1 / 2 / 3.47, about 0.144, and the width about 0.288.
            factory.LineThickness =
                CustomSymbol->DrawingFactor / DefaultDrawingFactor / path->StrokeWidth / SymbolLineDivisor;
        }
        if (rootPath != nullptr) {
            if (SorviPidLinePath* part = factory.CreateSimpleLinePath(*path, *root, rootPath, scale)) {
                part->sceneObject().SetParent(&rootPath->sceneObject(), true);
                SorviPidUtilities::RemoveHighlighter(part->sceneObject());
                addVertices(part);
            }
        } else {
            // The factory returns null for a path with nothing to draw; rootPath then stays null
            // and the next path of the group becomes the root.
            rootPath = factory.CreateLinePath(*path, *root, scale);
            addVertices(rootPath);
        }
    }
    return rootPath;
}

// True for an outer ring with at least two further rings that all lie wholly inside it. Fewer than
// three moves mean at most one hole, and such a path stays whole. Rings are made of the
// operations' end points, so curves count as straight lines here.
bool SorviPidReader::ExistsMultipleHoles(const Lintava::Path& path) {
    int moves = 0;
    for (const auto& op : path.Operations) {
        moves += std::holds_alternative<Lintava::MoveTo>(op) ? 1 : 0;
    }
    if (moves < 3) {
        return false;
    }
    std::vector<Vector2> outer;
    std::vector<std::vector<Vector2>> inner;
    int k = 0;
    for (const auto& op : path.Operations) {
        if (std::holds_alternative<Lintava::MoveTo>(op)) {
            ++k;
            if (k >= 2) {
                if (!inner.empty() && inner.back().size() < 3) {
                    return false;
                }
                inner.emplace_back();
            }
        }
        const Lintava::Point end = Lintava::EndPoint(op);
        const Vector2 p(static_cast<float>(end.X), static_cast<float>(end.Y));
        (k < 2 ? outer : inner.back()).push_back(p);
    }
    for (const auto& ring : inner) {
        if (RelationBetweenPolygon(outer, ring) != 1) {
            return false;
        }
    }
    return true;
}

std::vector<std::shared_ptr<Lintava::Path>> SorviPidReader::SplitPath(const Lintava::Path& path) {
    std::vector<std::shared_ptr<Lintava::Path>> pieces;
    std::vector<Lintava::PathOp> run;
    const auto flush = [&] {
        if (run.empty()) {
            return;
        }
        // Each clone keeps the other properties of the path and gets only its own run of
        // operations. A path of move, line, line, move, line gives one piece of three operations
        // and one of two. The clear after the move puts run back into a known empty state for the
        // next ring.
        auto clone = std::dynamic_pointer_cast<Lintava::Path>(path.Clone());
        clone->Operations = std::move(run);
        pieces.push_back(std::move(clone));
        run.clear();
    };
    for (const auto& op : path.Operations) {
        if (std::holds_alternative<Lintava::MoveTo>(op) && !run.empty()) {
            flush();
        }
        run.push_back(op);
    }
    flush();
    return pieces;
}

// Returns 1 when all points of inner lie inside outer, -1 when all lie outside and 0 otherwise. A
// point on the boundary counts for neither side, so a ring that touches the outer one gives 0.
int SorviPidReader::RelationBetweenPolygon(const std::vector<Vector2>& outer,
                                           const std::vector<Vector2>& inner) {
    int inside = 0;
    int outside = 0;
    for (const Vector2& p : inner) {
        const int r = PointInPolygon(p, outer);
        inside += r == 1 ? 1 : 0;
        outside += r == 0 ? 1 : 0;
    }
    if (inside == static_cast<int>(inner.size())) {
        return 1;
    }
    if (outside == static_cast<int>(inner.size())) {
        return -1;
    }
    return 0;
}

int SorviPidReader::PointInPolygon(const Vector2& point, const std::vector<Vector2>& polygon) {
    // Hormann and Agathos: 1 inside, 0 outside, -1 on the boundary.
    const std::size_t n = polygon.size();
    if (n < 3) {
        return 0;
    }
    int result = 0;
    Vector2 ip = polygon[0];
    for (std::size_t i = 1; i <= n; ++i) {
        const Vector2 ipNext = i == n ? polygon[0] : polygon[i];
        if (ipNext.y == point.y) {
            if (ipNext.x == point.x || (ip.y == point.y && ((ipNext.x > point.x) == (ip.x < point.x)))) {
                return -1;
            }
        }
        // Counts the edges crossed to the right of the point; each one flips the result. For (1,
        // 1) in the square (0, 0), (2, 0), (2, 2), (0, 2), the right edge flips it to 1 and the
        // left edge, lying at smaller x, does not count. Comparing with "less than" at both ends
        // makes a corner at the point's height count once, not twice.
        if ((ip.y < point.y) != (ipNext.y < point.y)) {
            // 1 when the crossing counts, -1 when the point lies on the edge, 0 otherwise.
            const auto crossing = [&]() {
                const double d = static_cast<double>(ip.x - point.x) * (ipNext.y - point.y) -
                                 static_cast<double>(ipNext.x - point.x) * (ip.y - point.y);
                return d == 0.0 ? -1 : ((d > 0.0) == (ipNext.y > ip.y) ? 1 : 0);
            };
            const int c = ip.x >= point.x ? (ipNext.x > point.x ? 1 : crossing())
                                          : (ipNext.x > point.x ? crossing() : 0);
            if (c < 0) {
                return -1;
            }
            if (c == 1) {
                result = 1 - result;
            }
        }
        ip = ipNext;
    }
    return result;
}

}  // namespace qzr::pid
