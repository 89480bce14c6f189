#pragma once

// The small components that change how model elements are coloured: the palette base, the user's markup
// colour, the selection highlight colour and the background highlight mode, and the comparer of
// attribute dictionaries that lives beside them. The mesh controller computes each element's colour
// from the element registry and the state kept here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/messages/Event.h"
#include "engine/scene/Component.h"
#include "math/types/Color.h"
#include "math/types/Color32.h"
#include "model/ids/ElementIdentifier.h"

namespace qzr::core {
class GuiStateHandler;
}

namespace qzr::model::elements {
class MasterElementStorage;
}

namespace qzr::model::render {

class ISelectionController;

class ColorController : public engine::Component {
public:
    // The 70 colours offered to the user: ten rows of six shades of a base colour and one strong colour.
    static const std::array<const char*, 70>& AvailableColors();
    // Re-applies the colour of every loaded element through the mesh controller.
    static void UpdateAllObjectsColor();
};

// Sets or clears the markup (filled) colour and its opacity on the selected elements.
class MarkupColorController final : public ColorController {
public:
    ~MarkupColorController() override;

    void SetMarkupColor(const std::optional<math::types::Color>& color);
    void SetMarkupColor(const std::optional<std::string>& text);
    // The element's filled colour before the change, as a float colour.
    std::optional<math::types::Color> SetColorForObject(const elements::ElementIdentifier& identifier,
                                                        const std::optional<math::types::Color32>& color);
    // `opacity` in percent, 0 to 100 (else an ArgumentOutOfRangeError naming "opacity").
    void SetMarkupOpacity(std::int32_t opacity);

protected:
    void Start() override;

private:
    elements::MasterElementStorage* _masterElementStorage = nullptr;
};

// Keeps the selection highlight colour and opacity in line with the GUI state.
class HighlightColorController final : public ColorController {
protected:
    void Start() override;
};

// Shows a chosen set of elements in their own colours and pushes all others into the background colour.
class BackgroundColorController final : public ColorController {
public:
    // `guiState`: the store of the highlight's switches and the background settings; it outlives the
    // component (null: the settings are not read and the switches not set).
    explicit BackgroundColorController(core::GuiStateHandler* guiState) : _guiState(guiState) {}
    ~BackgroundColorController() override;

    const std::unordered_set<elements::ElementIdentifier>& Affected();
    bool Active() const;
    void SetActive(bool value);
    // A set given away is kept as it is.
    void SetHighlight(std::unordered_set<elements::ElementIdentifier>&& objects) {
        SetHighlightSet(std::move(objects));
    }
    template <typename Range>
    void SetHighlight(const Range& objects) {
        SetHighlightSet(
            std::unordered_set<elements::ElementIdentifier>(std::begin(objects), std::end(objects)));
    }
    void ClearHighlight();
    void UpdateButtonState();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void SetHighlightSet(std::unordered_set<elements::ElementIdentifier> objects);
    // The grey of the objects outside the highlight: the colour and the opacity the settings hold now.
    void ApplySettings(core::GuiStateHandler& store);

    core::GuiStateHandler* _guiState;
    std::optional<std::unordered_set<elements::ElementIdentifier>> _affected;
    ISelectionController* _selection = nullptr;
    core::Event<>::Token _selectionToken = 0;
};

// Compares text-to-text dictionaries by content: values without regard to letter case, keys by the second
// dictionary's own lookup.
class DictionaryEqualityComparer {
public:
    using Dictionary = std::unordered_map<std::string, std::string>;

    bool Equals(const Dictionary* x, const Dictionary* y) const;
    // −1 for none; otherwise the wrapping sum over the entries of the case-insensitive hashes of key and
    // value, so that the order of the entries does not matter.
    std::int32_t GetHashCode(const Dictionary* dictionary) const;
};

}  // namespace qzr::model::render
