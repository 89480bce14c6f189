#pragma once

// Highlights the plant objects that have linked information: drawings, document links or P&ID sheets.
// While the highlight is on, every other object takes the background colour and the linked ones keep
// their own colours. The list of linked objects is made each time the highlight is switched on; links
// added later show after it is switched off and on again.

#include <functional>
#include <memory>
#include <unordered_set>

#include "model/ids/ElementIdentifier.h"
#include "model/render/ColorControllers.h"

namespace qzr::model {
class DocumentLinkCacheManager;
}

namespace qzr::pid {

class DrawingRepository;
class SorviPidRepository;

class LinkedObjectController final : public model::render::ColorController {
public:
    using ElementIdentifier = model::elements::ElementIdentifier;

    // The linked objects are those of the package's drawings and document links, both asked for when the
    // list is made (they come after the sheets), and of the sheets of `sheets`.
    LinkedObjectController(std::function<const DrawingRepository*()> drawings,
                           std::function<model::DocumentLinkCacheManager*()> documentLinks,
                           std::weak_ptr<const SorviPidRepository> sheets);

    const std::unordered_set<ElementIdentifier>& Affected() const { return _affected; }
    void SetAffected(std::unordered_set<ElementIdentifier> value) { _affected = std::move(value); }

    void UpdateList();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    std::function<const DrawingRepository*()> _drawings;
    std::function<model::DocumentLinkCacheManager*()> _documentLinks;
    std::weak_ptr<const SorviPidRepository> _sheets;
    std::unordered_set<ElementIdentifier> _affected;
};

}  // namespace qzr::pid
