#pragma once

// The counterpart of a selected sheet element: plant items drawn on two sheets (a line that continues on
// another sheet, an item on an overview and on a detail sheet) share the value of their attribute
// "Opc_opctag". When exactly one element of the current sheet is selected, the element with the same
// value is looked for, and the drawing it lies on is found from its "Drawing_NAME"; the jump to the open
// pair then opens that drawing with the counterpart selected. Elements in the stock pile ("INSTOCKPILE"
// true) take no part.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "attributes/keys_and_sets/FilteredAttributeLoader.h"
#include "core/jobs/Routine.h"
#include "core/messages/Event.h"
#include "core/messages/Lifetime.h"
#include "engine/scene/Component.h"
#include "model/ids/ElementIdentifier.h"
#include "pid/repositories/DrawingState.h"
#include "pid/repositories/ExtendedDrawingElement.h"

namespace qzr::core {
class ExecutionController;
}

namespace qzr::pid {

using model::elements::ElementIdentifier;

class SorviPidController;
class SorviPidRepository;

// What the jump reaches of the open package: its viewer, its sheets and the executor of its attribute
// jobs. Each getter gives null while there is none.
struct OpenPairedPidServices {
    std::function<SorviPidController*()> Viewer;
    std::function<SorviPidRepository*()> Sheets;
    std::function<core::ExecutionController*()> Executor;
};

class SorviPidOpenPairedPID final : public engine::Component {
public:
    static constexpr const char* OpcTagAttributeKey = "Opc_opctag";
    static constexpr const char* DrawingNameAttributeKey = "Drawing_NAME";
    static constexpr const char* InStockPileAttributeKey = "INSTOCKPILE";

    void SetServices(OpenPairedPidServices services) { _services = std::move(services); }

    // A counterpart drawing is known; the jump to the open pair is offered then.
    bool HasCounterPair() const { return _drawingToLoad != nullptr; }
    // Opens the counterpart's drawing with the counterpart selected (or the drawing alone).
    void LoadCounterPairSorviPid();
    // The selection of the sheet changed; without the announced selection the current sheet's counts.
    void OnSelectionChanged(const DrawingState::Selection* announced = nullptr);

    const std::optional<ElementIdentifier>& FocusedElement() const { return _focusedElement; }
    const std::optional<ElementIdentifier>& ElementToLoad() const { return _elementToLoad; }
    const std::shared_ptr<DrawingElement>& DrawingToLoad() const { return _drawingToLoad; }
    // Raised when a counterpart became known or was forgotten.
    core::Event<> CounterPairChanged;

    // The value of `keyName` when the element has it and is not in the stock pile; otherwise nothing.
    static std::optional<std::string> ValidateAttributesAndTryToGetAttribute(
        const std::string& keyName, const attributes::ElementAttributeValues* attributes);
    // "INSTOCKPILE" reads as true: the word in any letter case, blanks around it allowed.
    static bool IsInStockPile(const attributes::ElementAttributeValues& attributes);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    core::Routine FindCounterPair(ElementIdentifier objectId, std::uint64_t generation,
                                  core::OwnerToken alive);
    void SetPair(std::optional<ElementIdentifier> element, std::shared_ptr<DrawingElement> drawing);

    SorviPidController* Viewer() const { return _services.Viewer ? _services.Viewer() : nullptr; }

    OpenPairedPidServices _services;
    std::optional<ElementIdentifier> _focusedElement;
    ElementIdentifier _objectId;
    std::optional<ElementIdentifier> _elementToLoad;
    std::shared_ptr<DrawingElement> _drawingToLoad;
    // The pairing attributes of every sheet element, read once from the package's sheet attributes.
    std::shared_ptr<const attributes::FilteredAttributes> _pairingAttributes;
    std::shared_ptr<attributes::FilteredAttributeLoader> _loader;
    // Raised by every selection change: the search of an older selection finds it changed and ends.
    std::uint64_t _generation = 0;
    core::Event<>::Token _selectionToken = 0;
};

}  // namespace qzr::pid
