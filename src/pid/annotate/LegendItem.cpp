/*
 * Draws one legend row, a text with a small filled square to its left, both placed from a single
 * anchor point, and lets the user drag or delete it. The factory copies the descriptor into the
 * row, then sets the scale, builds the text and square, applies visibility and hands the square to
 * the view's element container. After that, position changes go through MoveTo, which keeps text
 * and square together. Update polls the input and passes drags to the legend manager, and
 * deletions to the manager or to a GUI switch.
 */
#include "pid/annotate/LegendItem.h"

#include <cmath>

#include "core/state/GuiStateHandler.h"
#include "core/text/Utf8.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/text/TextGraphic.h"
#include "engine/ui2d/RectTransform.h"
#include "pid/annotate/LegendManager.h"
#include "pid/annotate/TextItemParts.h"
#include "pid/sketch/SketchEditing.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/vector/Elements.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidIdContainer.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidUiElementFactory.h"
#include "pid/view/SorviPidUtilities.h"
#include "pid/view/SorviPidView.h"

namespace qzr::pid::annotate {

using sketch::LegendDescriptor;
using sketch::SketchItemType;

namespace {

// Empty lines are kept and the result has at least one entry: "a\n\nb" gives "a", "" and "b", and
// an empty text gives one empty line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) {
            return lines;
        }
        start = end + 1;
    }
}

}  // namespace

// The first point is repeated to close the outline. For anchor (100, 50) and size 10 the square
// spans x 80 to 90 and y 50 to 60, which leaves a gap of one font size before the text.
std::vector<Vector2> LegendItem::CreateLinePathVertices(Vector2 anchor, float fs) {
    const float x = anchor.x;
    const float y = anchor.y;
    return {{x - fs, y}, {x - 2 * fs, y}, {x - 2 * fs, y + fs}, {x - fs, y + fs}, {x - fs, y}};
}

std::shared_ptr<BaseDescriptor> LegendItem::Serialize() const {
    auto d = CreateDescriptor<LegendDescriptor>();
    d->Position = _anchor;
    d->LegendType = LegendType;
    d->FontSize = FontSize;
    return d;
}

// Without a container root or an element factory the row gets neither text nor square, so the
// other methods check both pointers before use.
void LegendItem::Build() {
    SorviPidView* view = View();
    engine::RectTransform* root = ItemContainerRoot(view);
    if (root == nullptr || view->UiElementFactory == nullptr) {
        return;
    }
    // The text is drawn in opaque black here; the row's Color goes to the square.
    _text = CreateItemText(*view, *root,
                           ItemText{FontFamily, FontSize, math::types::Color(0, 0, 0, 1),
                                    ObjectId().ToString("D"), std::nullopt, Name()},
                           ElementId);
    Vertices = CreateLinePathVertices(_anchor, FontSize);
    LinePath = view->UiElementFactory->CreateCommentLine(Vertices, *root, Color, ScaleFactor, true);
    if (LinePath != nullptr) {
        if (auto* ids = LinePath->GetComponent<SorviPidIdContainer>()) {
            ids->SetId(ElementId);
        }
    }
    MoveTo(_anchor);
}

// The anchor has to be stored first, because RefitSquare computes the square from it.
void LegendItem::MoveTo(Vector2 anchor) {
    _anchor = anchor;
    transform().setLocalPosition({anchor.x, anchor.y, 0});
    if (_text != nullptr) {
        if (auto* rect = _text->GetComponent<engine::RectTransform>()) {
            rect->setAnchoredPosition(anchor);
        }
    }
    RefitSquare();
}

// A hidden row keeps its text and square, so it can be shown again without a rebuild.
void LegendItem::SetShown(bool visible) {
    SetVisible(visible);
    if (_text != nullptr) {
        _text->sceneObject().SetActive(visible);
    }
    if (LinePath != nullptr) {
        LinePath->sceneObject().SetActive(visible);
    }
}

void LegendItem::RefitSquare() {
    Vertices = CreateLinePathVertices(_anchor, FontSize);
    SorviPidView* view = View();
    engine::RectTransform* root = ItemContainerRoot(view);
    if (LinePath == nullptr || root == nullptr || view->UiElementFactory == nullptr) {
        return;
    }
    // The square's present fill wins over Color and is written back after the resize, so a square
    // recoloured since it was built keeps that colour when the row moves.
    const math::types::Color colour = LinePath->FillColor.value_or(Color);
    view->UiElementFactory->ResizeLinePath(*LinePath, Vertices, *root, colour, FontSize / 100.0F,
                                           LinePath->sceneObject().name(), true);
    LinePath->FillColor = colour;
}

// Tests one rectangle covering the square and the text. With anchor (100, 50), size 10 and the
// name "Valve", it runs from x 80 to 127.5 and from y 47.5 to 62.5.
bool LegendItem::HitTest(Vector2 point) const {
    if (!Visible()) {
        return false;
    }
    // The text is as wide as its characters at about half the font size each.
    const float fs = FontSize;
    // Starting at 1 gives an empty name the width of one character. Code points are counted, not
    // bytes, so "Öl" counts as 2.
    std::size_t longest = 1;
    std::size_t start = 0;
    const std::string& name = Name();
    for (;;) {
        const std::size_t end = name.find('\n', start);
        longest = std::max(longest, core::Utf8::CodePointCount(name.substr(
                                        start, end == std::string::npos ? std::string::npos : end - start)));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    const float right = _anchor.x + static_cast<float>(longest) * 0.55F * fs;
    return point.x >= _anchor.x - 2 * fs && point.x <= right && point.y >= _anchor.y - 0.25F * fs &&
           point.y <= _anchor.y + 1.25F * fs;
}

void LegendItem::Update() {
    SorviPidView* view = View();
    if (view == nullptr || sketch::SketchItemFactory::CurrentView() != view ||
        view->ElementHighlighter == nullptr) {
        return;
    }
    SorviPidElementHighlighter& highlighter = *view->ElementHighlighter;
    sketch::SketchController* editing = sketch::SketchController::GetController(view);
    const auto screen = engine::Input::mousePosition();
    const Vector2 pointer(screen.x, screen.y);
    const bool over = highlighter.HasFocus() && HitTest(highlighter.GetMousePositionOnCanvas());
    // A drag starts only with a press on this row, and not while the sheet's sketch editing is
    // already snap dragging.
    if (engine::Input::GetMouseButtonDown(0) && !_dragBegin &&
        (editing == nullptr || !editing->SnapDragging) && over) {
        _dragBegin = true;
        _lastMouseDownPoint = pointer;
    }
    // The distance is in screen units from the press point, while the move itself uses canvas
    // coordinates. A press at (200, 100) followed by (200.5, 100) moves nothing; (203, 104) is 5
    // away and does.
    if (_dragBegin && Vector2::Distance(_lastMouseDownPoint, pointer) >= 1.0F) {
        highlighter.Dragging = false;
        highlighter.ResetAreaFocus();
        SorviPidLegendManager::Instance().MoveLegends(*this, highlighter.GetMousePositionOnCanvas(), *view,
                                                      true);
    }
    // A release ends the drag wherever the pointer is, since it may have left the row by then.
    if (engine::Input::GetMouseButtonUp(0)) {
        _lastMouseDownPoint = Vector2();
        _dragBegin = false;
        if (editing != nullptr) {
            editing->SnapDragging = false;
        }
    }
    // Layer and custom attribute legends are taken away by turning off their menu switch, so the
    // menu agrees with the sheet. Other kinds, or a missing GUI state, go straight to the manager.
    // This stays the last step of Update, so the row is not used after its removal.
    if (engine::Input::GetKeyDown(engine::KeyCode::Delete) && over) {
        core::GuiStateHandler* state = sketch::SketchItemFactory::Services().Program.GuiState;
        if (LegendType == sketch::LegendType::Layer && state != nullptr) {
            state->Set(core::ConfigKey::SorviPidLayerPlaceLegend, false);
        } else if (LegendType == sketch::LegendType::CustomAttribute && state != nullptr) {
            state->Set(core::ConfigKey::SorviPidCustomAttributePlaceLegend, false);
        } else {
            SorviPidLegendManager::Instance().RemoveLegends(*view);
        }
    }
}

// A null view means the row's own. The container lets go of each object before it is destroyed, so
// it is not left with a dangling pointer, and the pointers are then cleared so that a second call
// does nothing.
void LegendItem::DestoryItem(SorviPidView* view) {
    if (view == nullptr) {
        view = View();
    }
    SorviPidElementContainer* container = view != nullptr ? view->ElementContainer : nullptr;
    if (_text != nullptr) {
        if (container != nullptr) {
            container->RemoveText(_text, ElementIdentifier::Empty);
        }
        engine::Destroy(&_text->sceneObject());
        _text = nullptr;
    }
    if (LinePath != nullptr) {
        if (container != nullptr) {
            container->RemoveLinePath(LinePath);
        }
        engine::Destroy(&LinePath->sceneObject());
        LinePath = nullptr;
    }
}

// A hidden row exports nothing. A row without a square, or whose outline gives an empty path,
// still exports its text.
std::vector<SvgElement> LegendItem::ToSvgElement(float svgHeight) const {
    std::vector<SvgElement> out;
    if (!Visible()) {
        return out;
    }
    const std::vector<std::string> lines = SplitLines(Name());
    AppendSvgTextLines(out, lines, FontFamily, FontSize, _text != nullptr ? _text->fontSize() : FontSize,
                       Color, _anchor, svgHeight, ElementId);
    if (LinePath == nullptr) {
        return out;
    }
    const std::string d = ToSvgPathMove(*LinePath, svgHeight);
    if (d.empty()) {
        return out;
    }
    SvgElement path;
    path.Name = "path";
    path.Attributes.emplace_back("id", std::string());
    path.Attributes.emplace_back(
        "style", "fill:" + sketch::ColorToHex(LinePath->FillColor.value_or(Color), false) + ";stroke:none");
    path.Attributes.emplace_back("d", d);
    out.push_back(std::move(path));
    return out;
}

// Factory.

void LegendFactory::Register() {
    sketch::SketchItemFactory::Register(SketchItemType::Legend, std::make_shared<LegendFactory>());
}

BaseSketchItem* LegendFactory::CreateStandardItem(const std::function<void(BaseDescriptor&)>& callback) {
    auto descriptor =
        sketch::SketchItemFactory::CreateStandardDescriptor<LegendDescriptor>(SketchItemType::Legend);
    if (callback) {
        // The callback runs before the item is created, so its changes to the descriptor reach the
        // new row.
        callback(*descriptor);
    }
    return CreateSketchItem(*descriptor);
}

BaseSketchItem* LegendFactory::CreateSceneObject(BaseDescriptor&) {
    return CreateItemObject("Legend").AddComponent<LegendItem>();
}

// Build reads these values, so they must be set before FinishCreation. Kind and font size are
// taken only from a LegendDescriptor; an item that is not a LegendItem makes the reference cast
// throw.
void LegendFactory::TransferDescriptorValues(BaseDescriptor& descriptor, BaseSketchItem& item) {
    GenericSketchItemFactory::TransferDescriptorValues(descriptor, item);
    auto& row = dynamic_cast<LegendItem&>(item);
    if (const auto* d = dynamic_cast<const LegendDescriptor*>(&descriptor)) {
        row.LegendType = d->LegendType;
        row.FontSize = d->FontSize;
    }
    row._anchor = descriptor.Position;
    row.Color = descriptor.Color;
}

void LegendFactory::FinishCreation(BaseDescriptor& descriptor, BaseSketchItem& item) {
    SorviPidView& view = View();
    auto& row = dynamic_cast<LegendItem&>(item);
    // Build passes this factor to the square, so it comes first. A view factor of 2 and a row
    // factor of 4 give 0.5.
    row.ScaleFactor = view.DrawingFactor / row.DrawingFactor;
    row.Build();
    // Visibility is applied after Build because it acts on the text and square created there.
    row.SetShown(descriptor.Visible);
    if (row.LinePath != nullptr && view.ElementContainer != nullptr) {
        view.ElementContainer->AddLinePath(row.LinePath);
    }
}

}  // namespace qzr::pid::annotate
