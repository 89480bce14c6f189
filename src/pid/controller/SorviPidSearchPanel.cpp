/*
 * Finds a word in the texts of one P&ID sheet and marks the hits with coloured boxes, each hung
 * under its text as a child object. Opening pins the viewer's current element container;
 * StartSearch then collects the sheet's texts, filters them and hands the hits to
 * SetSearchResults, which resets the focus and paints. The next and previous buttons only move the
 * index and zoom, and the repaint follows in Update, which compares the index with the one last
 * painted. Hits are plain pointers into the sheet, so they may be followed only while the pinned
 * container lives.
 */
#include "pid/controller/SorviPidSearchPanel.h"

#include <memory>
#include <unordered_set>

#include "core/text/Utf8.h"
#include "engine/render/Material.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/text/TextGraphic.h"
#include "engine/ui2d/MeshGraphic.h"
#include "engine/ui2d/RectTransform.h"
#include "pid/controller/SorviPidController.h"
#include "pid/view/FilledRectangle.h"
#include "pid/view/SheetStrokeShader.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidIdContainer.h"
#include "pid/view/SorviPidView.h"
#include "pid/view/SorviPidZoomHandler.h"

namespace qzr::pid {

namespace {

constexpr const char* kBackgroundName = "SearchHitBackground";

// The translucent box behind a text that a search found: the glyphs' box of the text it belongs to.
class SearchHitBackground final : public engine::MeshGraphic {
public:
    SearchHitBackground() { setSharedMaterial(std::make_shared<engine::Material>(SheetOverlayShader())); }

protected:
    void OnPopulateMesh(engine::VertexHelper& vh) override {
        // The box is measured from the parent's text whenever the mesh is populated, so this
        // object must hang directly under a TextGraphic; without one the mesh gets no rectangle.
        const engine::SceneObject* parent = sceneObject().parent();
        auto* text = parent != nullptr ? parent->GetComponent<engine::TextGraphic>() : nullptr;
        if (text == nullptr) {
            return;
        }
        AddFilledRectangle(vh, text->TextBounds(), color());
    }
};

// Looks among the direct children only, and asks for both the name and the component, so a child
// that merely shares the name is passed over.
SearchHitBackground* BackgroundOf(const engine::TextGraphic& text) {
    for (engine::SceneObject* child : text.sceneObject().children()) {
        if (child->name() == kBackgroundName) {
            if (auto* background = child->GetComponent<SearchHitBackground>()) {
                return background;
            }
        }
    }
    return nullptr;
}

// The display texts of the sheet in the container's order, then the texts that went under the path or
// text of their identifier (a tag drawn beside its symbol), in scene order: they show on the sheet as much
// as the others.
std::vector<engine::TextGraphic*> SearchableTexts(const SorviPidElementContainer& container) {
    std::vector<engine::TextGraphic*> texts;
    // insert().second is true only the first time a text is seen, so a text found both through the
    // container and through the scene tree is listed, and later counted, once.
    std::unordered_set<const engine::TextGraphic*> listed;
    for (engine::TextGraphic* text : container.AllTexts()) {
        if (text != nullptr && listed.insert(text).second) {
            texts.push_back(text);
        }
    }
    for (engine::TextGraphic* text : container.sceneObject().GetComponentsInChildren<engine::TextGraphic>()) {
        if (listed.insert(text).second) {
            texts.push_back(text);
        }
    }
    return texts;
}

}  // namespace

void SorviPidSearchPanel::Toggle() {
    if (_opened) {
        Close();
    } else {
        Open();
    }
}

void SorviPidSearchPanel::Open() {
    SorviPidController* controller = Viewer();
    if (_opened || controller == nullptr) {
        return;
    }
    SorviPidView* view = controller->CurrentView();
    SorviPidElementContainer* container =
        view != nullptr ? controller->GetSorviPidElementContainer(view) : nullptr;
    if (container == nullptr) {
        return;
    }
    _pidElementContainer = container;
    _opened = true;
    if (!core::Utf8::IsBlank(_inputText)) {
        StartSearch(_inputText);
    }
}

void SorviPidSearchPanel::Close() {
    if (!_opened) {
        return;
    }
    _opened = false;
    // The hits go before the container is released: ClearBackgrounds removes boxes only while
    // _pidElementContainer is set, so the opposite order would leave them on the sheet.
    SetSearchResults({}, false);
    _pidElementContainer.Reset();
}

void SorviPidSearchPanel::OnInputFieldEndEdit() {
    if (_pidElementContainer) {
        StartSearch(_inputText);
    }
}

void SorviPidSearchPanel::StartSearch(const std::string& searchInput) {
    SorviPidElementContainer* container = _pidElementContainer.Get();
    if (container == nullptr || core::Utf8::IsBlank(searchInput)) {
        SetSearchResults({}, false);
        return;
    }
    const std::string word = core::Utf8::Trim(searchInput);
    // The old boxes are removed while _currentSearchResults still names their texts.
    // SetSearchResults clears only for an empty result, so without this step a text that matched
    // the previous word but not this one would keep its box.
    ClearBackgrounds();
    std::vector<engine::TextGraphic*> hits;
    for (engine::TextGraphic* text : SearchableTexts(*container)) {
        if (core::Utf8::ContainsIgnoreCase(text->text(), word)) {
            hits.push_back(text);
        }
    }
    SetSearchResults(std::move(hits), true);
}

void SorviPidSearchPanel::SetSearchResults(std::vector<engine::TextGraphic*> results, bool hadResults) {
    if (!results.empty()) {
        if (SorviPidController* controller = Viewer()) {
            controller->CurrentPidZoomToFit();
        }
    } else {
        ClearBackgrounds();
    }
    _currentSearchResultIndex = 0;
    _currentSearchResults = std::move(results);
    _hasResultList = hadResults;
    UpdateSearchTotal();
}

std::string SorviPidSearchPanel::TotalResultText(const std::string& of) const {
    if (_currentSearchResults.empty()) {
        return "0 " + of + " 0";
    }
    // The index counts from zero and the text from one: index 2 among 7 hits gives "3 of 7".
    return std::to_string(_currentSearchResultIndex + 1) + " " + of + " " +
           std::to_string(_currentSearchResults.size());
}

float SorviPidSearchPanel::TotalResultAlpha() const {
    return core::Utf8::Trim(_inputText).empty() ? 0.0F : 1.0F;
}

float SorviPidSearchPanel::ValidatorAlpha() const {
    if (core::Utf8::Trim(_inputText).empty()) {
        return 0.0F;
    }
    return _currentSearchResults.empty() ? NoHitValidatorAlpha : 0.0F;
}

math::types::Color SorviPidSearchPanel::BackgroundOf(const engine::TextGraphic& text) const {
    // The pid:: prefix is required, since inside the class the plain name finds this member
    // instead of the free function.
    const SearchHitBackground* background = pid::BackgroundOf(text);
    return background != nullptr ? background->color() : math::types::Color(0.0F, 0.0F, 0.0F, 0.0F);
}

void SorviPidSearchPanel::UpdateSearchTotal() {
    // Recording the painted index keeps Update from repainting until the focus moves again.
    _currentSearchIndex = _currentSearchResultIndex;
    PaintBackgrounds();
}

void SorviPidSearchPanel::PaintBackgrounds() {
    for (std::size_t i = 0; i < _currentSearchResults.size(); ++i) {
        engine::TextGraphic* text = _currentSearchResults[i];
        SearchHitBackground* background = pid::BackgroundOf(*text);
        // A box from an earlier paint is reused, so moving the focus recolours boxes and creates
        // none.
        if (background == nullptr) {
            engine::SceneObject* object = engine::SceneObject::Create(kBackgroundName, &text->sceneObject());
            object->setLayer(text->sceneObject().layer());
            background = object->AddComponent<SearchHitBackground>();
        }
        math::types::Color color(0.0F, 0.0F, 0.0F, 0.0F);
        if (_currentSearchResultIndex >= 0) {
            color =
                static_cast<int>(i) == _currentSearchResultIndex ? SearchFocusedColor() : SearchHitColor();
        }
        background->setColor(color);
    }
}

void SorviPidSearchPanel::ClearBackgrounds() {
    for (engine::TextGraphic* text : _currentSearchResults) {
        // The sheet's texts may be gone with their sheet; their backgrounds went with them.
        if (_pidElementContainer && text != nullptr) {
            if (SearchHitBackground* background = pid::BackgroundOf(*text)) {
                engine::Destroy(&background->sceneObject());
            }
        }
    }
}

void SorviPidSearchPanel::OnNextButton() {
    if (_currentSearchResults.empty()) {
        return;
    }
    // The remainder wraps the last hit to the first: with 3 hits, index 2 becomes 3 % 3 = 0. The
    // empty check above also keeps the divisor from being zero.
    _currentSearchResultIndex = (_currentSearchResultIndex + 1) % SearchResultCount();
    ZoomToFocusedHit();
}

void SorviPidSearchPanel::OnPreviousButton() {
    if (_currentSearchResults.empty()) {
        return;
    }
    // Stepping back from index 0 lands on the last hit, which is index 2 when there are 3.
    _currentSearchResultIndex =
        _currentSearchResultIndex <= 0 ? SearchResultCount() - 1 : _currentSearchResultIndex - 1;
    ZoomToFocusedHit();
}

// Needs a non-empty list, which both buttons check before calling. Colours are not touched here;
// Update sees the moved index and repaints.
void SorviPidSearchPanel::ZoomToFocusedHit() {
    engine::TextGraphic* text = _currentSearchResults[static_cast<std::size_t>(_currentSearchResultIndex)];
    SorviPidController* controller = Viewer();
    if (controller == nullptr || !_pidElementContainer) {
        return;
    }
    if (const auto* element = text->GetComponent<SorviPidIdContainer>()) {
        controller->CurrentPidZoomToElement(*element, ZoomToHitSize);
        return;
    }
    // A text that went under the path of its element is centred by its own box.
    SorviPidView* view = controller->CurrentView();
    if (view == nullptr || view->ZoomHandler == nullptr) {
        return;
    }
    const math::types::Rect box = text->TextBounds();
    // The box is in the text's own coordinates, so its middle is transformed before it becomes the
    // centre of the view: x 10 and width 40 give a local x of 30.
    const math::types::Vector3 centre = text->transform().TransformPoint(
        math::types::Vector3(box.x + box.width / 2.0F, box.y + box.height / 2.0F, 0.0F));
    view->ZoomHandler->SetViewSection(centre.x, centre.y, ZoomToHitSize);
    view->ZoomHandler->ValidateZoom();
}

void SorviPidSearchPanel::Update() {
    if (_opened && !_pidElementContainer) {
        // The sheet was unloaded: its texts went with it.
        _currentSearchResults.clear();
        Close();
        return;
    }
    if (_opened && _currentSearchResultIndex != _currentSearchIndex) {
        UpdateSearchTotal();
    }
}

void SorviPidSearchPanel::OnDestroy() {
    // The boxes are children of the sheet's texts, not of this panel, so they would stay on a
    // living sheet unless removed here.
    if (_pidElementContainer) {
        ClearBackgrounds();
    }
    _currentSearchResults.clear();
}

}  // namespace qzr::pid
