#pragma once

// The attribute info pop-up of the 3D view as a tooltip: when the pointer has rested half a second on an
// object, that object's priority attributes are loaded and become the pop-up's text, one "key: value"
// line each, at most the limit of the GUI state key PreviewAttributesLimit; any movement hides the text
// and aborts the load. Without priority keys, or while measuring, nothing shows. Main thread.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "attributes/keys_and_sets/AttributeLookupGroupLoader.h"
#include "core/messages/Event.h"
#include "math/types/Vector2.h"

namespace qzr::attributes {

class AttributeInfoViewer {
public:
    static constexpr double RestSeconds = 0.5;

    AttributeInfoViewer();
    ~AttributeInfoViewer();
    AttributeInfoViewer(const AttributeInfoViewer&) = delete;
    AttributeInfoViewer& operator=(const AttributeInfoViewer&) = delete;

    // The pointer moved: the pop-up hides and a running load is aborted.
    void PointerMoved();
    // The pointer has rested RestSeconds at `position` (view pixels, y up): the object under it is
    // determined once per rest and its attributes loaded.
    void PointerRested(const math::types::Vector2& position);

    const std::string& InfoText() const { return _infoText; }
    // The new text; empty hides the pop-up.
    core::Event<const std::string&> InfoTextChanged;

    // The lines of `attributes` for the priority keys in their order, empty values left out.
    static std::string BuildInfoText(const AttributeValues& attributes,
                                     const std::vector<std::string>& priorityKeys, std::int32_t limit);

private:
    void SetInfoViewText(std::string text);
    void AbortCurrentAttributesLoader();

    struct Pending;
    std::shared_ptr<Pending> _pending;
    std::shared_ptr<AttributeLookupGroupLoader> _currentAttributesLoader;
    bool _raycastNeeded = true;
    std::string _infoText;
};

}  // namespace qzr::attributes
