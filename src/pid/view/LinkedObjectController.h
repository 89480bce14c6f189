#pragma once

// Highlights the plant objects that have linked information: drawings, document links or P&ID sheets.
// While the highlight is on, every other object takes the background colour and the linked ones keep
// their own colours. The list of linked objects is made each time the highlight is switched on; links
// added later show after it is switched off and on again.

#include <unordered_set>

#include "model/ids/ElementIdentifier.h"
#include "model/render/ColorControllers.h"

namespace qzr::pid {

class LinkedObjectController final : public model::render::ColorController {
public:
    using ElementIdentifier = model::elements::ElementIdentifier;

    const std::unordered_set<ElementIdentifier>& Affected() const { return _affected; }
    void SetAffected(std::unordered_set<ElementIdentifier> value) { _affected = std::move(value); }

    void UpdateList();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    std::unordered_set<ElementIdentifier> _affected;
};

}  // namespace qzr::pid
