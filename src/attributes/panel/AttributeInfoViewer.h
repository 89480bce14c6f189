#pragma once

// The attribute info pop-up of the 3D view or of a P&ID sheet. As a tooltip: when the pointer has rested
// half a second on an object, that object's priority attributes are loaded and become the pop-up's text,
// one "key: value" line each, at most the limit of the GUI state key PreviewAttributesLimit (on sheets
// SorviPidPreviewAttributesLimit); any movement hides the text and aborts the load. Without a pointer
// (selection mode, 3D only) the text follows the selection instead: the attributes of exactly one
// selected object. Without priority keys, or while measuring, nothing shows. Main thread.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <functional>

#include "attributes/keys_and_sets/AttributeLookupGroupLoader.h"
#include "attributes/panel/AttributesPanelServices.h"
#include "core/messages/Event.h"
#include "math/types/Vector2.h"

namespace qzr::attributes {

class AttributeInfoViewer {
public:
    static constexpr double RestSeconds = 0.5;

    // The element under the pointer position (view pixels, y up), none when there is none.
    using HitProvider = std::function<std::optional<ElementIdentifier>(const math::types::Vector2&)>;

    explicit AttributeInfoViewer(AttributesPanelServices services,
                                 AttributeSource source = AttributeSource::Default);
    ~AttributeInfoViewer();
    AttributeInfoViewer(const AttributeInfoViewer&) = delete;
    AttributeInfoViewer& operator=(const AttributeInfoViewer&) = delete;

    // The pointer moved: the pop-up hides and a running load is aborted.
    void PointerMoved();
    // The pointer has rested RestSeconds at `position` (view pixels, y up): the object under it is
    // determined once per rest and its attributes loaded.
    void PointerRested(const math::types::Vector2& position);

    AttributeSource Source() const { return _source; }
    // The sheets' viewer asks the P&ID viewer for the element under the pointer.
    void SetHitProvider(HitProvider provider) { _hitProvider = std::move(provider); }
    // Tooltip mode (a pointer is present) or selection mode; sheets always use the tooltip.
    void SetUseTooltip(bool useTooltip);
    bool UseTooltip() const { return _useTooltip; }
    // In selection mode: shows the attributes of exactly one selected object, otherwise nothing.
    void OnSelectionChanged(const std::vector<ElementIdentifier>& selected);
    // The text of the loaded attributes again (the limit or measuring changed).
    void RefreshInfoText();

    const std::string& InfoText() const { return _infoText; }
    // The new text; empty hides the pop-up.
    core::Event<const std::string&> InfoTextChanged;

    // The lines of `attributes` for the priority keys in their order, empty values left out.
    static std::string BuildInfoText(const AttributeValues& attributes,
                                     const std::vector<std::string>& priorityKeys, std::int32_t limit);

private:
    void SetInfoViewText(std::string text);
    void AbortCurrentAttributesLoader();
    void Load(const ElementIdentifier& element);

    AttributesPanelServices _services;
    AttributeSource _source;
    HitProvider _hitProvider;
    bool _useTooltip = true;
    std::optional<AttributeValues> _attributes;
    std::optional<std::uint64_t> _guiToken;

    struct Pending;
    std::shared_ptr<Pending> _pending;
    std::shared_ptr<AttributeLookupGroupLoader> _currentAttributesLoader;
    bool _raycastNeeded = true;
    std::string _infoText;
};

}  // namespace qzr::attributes
