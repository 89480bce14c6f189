#pragma once

// The text search of one sheet: the display texts of the sheet that was current when the search was
// opened are searched for a word (any case, anywhere in the text); every hit gets a red background and the
// focused hit a green one, the count shows "<n> of <hits>", and next and previous step through the hits,
// zooming to each. Switching to another sheet keeps searching the sheet of the opening until the search
// is closed and opened again; when that sheet is unloaded the search closes itself.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "math/types/Color.h"

namespace qzr::engine {
class TextGraphic;
}

namespace qzr::pid {

class SorviPidController;
class SorviPidElementContainer;

class SorviPidSearchPanel final : public engine::Component {
public:
    static constexpr float ZoomToHitSize = 150.0F;
    static constexpr float NoHitValidatorAlpha = 0.4F;
    static math::types::Color SearchHitColor() { return {1.0F, 0.0F, 0.0F, 0.2F}; }
    static math::types::Color SearchFocusedColor() { return {0.0F, 1.0F, 0.0F, 0.2F}; }

    // The viewer whose current sheet is searched (none while it gives none).
    void SetViewer(std::function<SorviPidController*()> viewer) { _viewer = std::move(viewer); }

    void Toggle();
    // Opens on the current sheet; a text already in the input is searched at once.
    void Open();
    void Close();
    bool IsOpen() const { return _opened; }

    // The input's text as the user typed it; the search trims it.
    void SetInputText(std::string text) { _inputText = std::move(text); }
    const std::string& InputText() const { return _inputText; }
    // Searches the texts of the sheet for `searchInput`; a blank input clears the hits.
    void StartSearch(const std::string& searchInput);
    // Searches the input's text, when the search is open on a sheet.
    void OnInputFieldEndEdit();
    void OnNextButton();
    void OnPreviousButton();

    bool HasSearchResult() const { return SearchResultCount() > 0; }
    int SearchResultCount() const { return static_cast<int>(_currentSearchResults.size()); }
    int CurrentSearchResultIndex() const { return _currentSearchResultIndex; }
    const std::vector<engine::TextGraphic*>& SearchResults() const { return _currentSearchResults; }
    // "1 of 7": the focused hit's number and the count, "0 of 0" without hits; `of` is the localised word.
    std::string TotalResultText(const std::string& of = "of") const;
    // How visible the count text is, and the sign that the search found nothing.
    float TotalResultAlpha() const;
    float ValidatorAlpha() const;
    // The background a text shows now (transparent for no hit).
    math::types::Color BackgroundOf(const engine::TextGraphic& text) const;
    SorviPidElementContainer* SearchedContainer() const { return _pidElementContainer.Get(); }

protected:
    void Update() override;
    void OnDestroy() override;

private:
    SorviPidController* Viewer() const { return _viewer ? _viewer() : nullptr; }
    void SetSearchResults(std::vector<engine::TextGraphic*> results, bool hadResults);
    void UpdateSearchTotal();
    void PaintBackgrounds();
    void ClearBackgrounds();
    void ZoomToFocusedHit();

    engine::Ref<SorviPidElementContainer> _pidElementContainer;
    std::vector<engine::TextGraphic*> _currentSearchResults;
    // Whether there was a result list at all (no list and an empty one both count no hits).
    bool _hasResultList = false;
    int _currentSearchResultIndex = 0;
    int _currentSearchIndex = -1;
    bool _opened = false;
    std::string _inputText;
    std::function<SorviPidController*()> _viewer;
};

}  // namespace qzr::pid
