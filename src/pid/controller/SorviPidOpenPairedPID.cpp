/*
 * Follows the sheet's selection and keeps ready the element and drawing that a jump would open.
 * Each selection change forgets the old pair and, for a single sheet element, starts a search
 * routine that waits for the attributes if need be and then compares tags. Two guards end a
 * routine that has lost its purpose: a generation number when the selection has moved on, and an
 * owner token when the component is gone. The loaded attributes are kept, so later searches need
 * no new job.
 */
#include "pid/controller/SorviPidOpenPairedPID.h"

#include "core/jobs/ExecutionController.h"
#include "core/text/Utf8.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/ViewLoadManager.h"
#include "pid/repositories/SorviPidRepository.h"
#include "pid/view/SorviPidElementHighlighter.h"

namespace qzr::pid {

void SorviPidOpenPairedPID::Start() {
    // The announced selection is passed on as a bare pointer without ownership; OnSelectionChanged
    // copies it before it starts anything that waits.
    _selectionToken = SorviPidElementHighlighter::OnSelectionChanged().Subscribe(
        [this](const SorviPidSelectionChangedEventArgs& e) { OnSelectionChanged(e.SelectedObjects.get()); });
}

void SorviPidOpenPairedPID::OnDestroy() {
    SorviPidElementHighlighter::OnSelectionChanged().Unsubscribe(_selectionToken);
    ++_generation;
    if (_loader) {
        _loader->SetAbort(true);
    }
}

bool SorviPidOpenPairedPID::IsInStockPile(const attributes::ElementAttributeValues& attributes) {
    // An attribute that is missing, or present without a value, counts as not in the stock pile.
    const auto found = attributes.find(InStockPileAttributeKey);
    return found != attributes.end() && found->second &&
           core::Utf8::EqualsIgnoreCase(core::Utf8::Trim(*found->second), "true");
}

std::optional<std::string> SorviPidOpenPairedPID::ValidateAttributesAndTryToGetAttribute(
    const std::string& keyName, const attributes::ElementAttributeValues* attributes) {
    if (attributes == nullptr || attributes->empty() || IsInStockPile(*attributes)) {
        return std::nullopt;
    }
    const auto found = attributes->find(keyName);
    if (found == attributes->end() || !found->second || found->second->empty()) {
        return std::nullopt;
    }
    return found->second;
}

void SorviPidOpenPairedPID::SetPair(std::optional<ElementIdentifier> element,
                                    std::shared_ptr<DrawingElement> drawing) {
    // Compared before the members are overwritten, so clearing a pair that is already clear raises
    // no event. Both members are set before the event, so its handlers read the new pair.
    const bool changed = element != _elementToLoad || drawing != _drawingToLoad;
    _elementToLoad = element;
    _drawingToLoad = std::move(drawing);
    if (changed) {
        CounterPairChanged.Invoke();
    }
}

void SorviPidOpenPairedPID::OnSelectionChanged(const DrawingState::Selection* announced) {
    // Counted up before anything else, so even a selection that starts no search ends the one
    // still waiting.
    const std::uint64_t generation = ++_generation;
    SetPair(std::nullopt, nullptr);
    // The sheet's selection as the change announces it, else as the current sheet holds it.
    const SorviPidController* controller = Viewer();
    std::vector<ElementIdentifier> selection;
    if (announced != nullptr) {
        selection.assign(announced->begin(), announced->end());
    } else if (controller != nullptr) {
        selection = controller->SelectedElements();
    }
    if (selection.size() != 1) {
        _focusedElement.reset();
        return;
    }
    // The focus is recorded even for an element that gets no search, such as one of another
    // source.
    _focusedElement = selection.front();
    if (selection.front() == ElementIdentifier::Empty) {
        return;
    }
    _objectId = selection.front();
    if (_objectId.Source != model::elements::ElementSource::SorviPid) {
        return;
    }
    core::ExecutionController::StartRoutine(FindCounterPair(_objectId, generation, lifetimeToken()));
}

core::Routine SorviPidOpenPairedPID::FindCounterPair(ElementIdentifier objectId, std::uint64_t generation,
                                                     core::OwnerToken alive) {
    // The package keeps the sheets' attributes as sets, not element by element: the three pairing
    // attributes of every sheet element are read once and kept.
    if (!_pairingAttributes) {
        // A second search that comes during the load finds the loader set, goes on to the waiting
        // loop below and starts no job of its own. Without an executor nothing is stored, so the
        // next selection tries again.
        if (!_loader) {
            core::ExecutionController* executor = _services.Executor ? _services.Executor() : nullptr;
            if (executor == nullptr) {
                co_return;
            }
            auto found = std::make_shared<attributes::FilteredAttributes>();
            // The callback shares ownership of the result holder and does not capture the
            // component, so a late result has somewhere to go.
            _loader = std::make_shared<attributes::FilteredAttributeLoader>(
                std::vector<std::string>{OpcTagAttributeKey, DrawingNameAttributeKey,
                                         InStockPileAttributeKey},
                model::AttributeSource::SorviPid,
                [found](attributes::FilteredAttributes result) { *found = std::move(result); }, false);
            executor->EnqueueJob(_loader);
            const auto loader = _loader;
            while (!loader->IsFinished()) {
                co_yield nullptr;
                // The component may have gone during the pause, so this comes before any member is
                // touched; the loop's condition reads the local loader for the same reason.
                if (!core::OwnerAlive(alive)) {
                    co_return;
                }
            }
            _pairingAttributes = found;
            _loader.reset();
        }
        while (!_pairingAttributes) {
            co_yield nullptr;
            if (!core::OwnerAlive(alive)) {
                co_return;
            }
        }
    }
    // If this search started as generation 1 and the count is now 2, its result would overwrite
    // the pair of the newer selection. The check comes after the load is stored, so even an
    // outdated search leaves the attributes for the others.
    if (generation != _generation) {
        co_return;
    }
    const attributes::FilteredAttributes& all = *_pairingAttributes;
    const auto own = all.find(objectId);
    const auto value =
        ValidateAttributesAndTryToGetAttribute(OpcTagAttributeKey, own != all.end() ? &own->second : nullptr);
    if (!value) {
        co_return;
    }
    const SorviPidRepository* repository = _services.Sheets ? _services.Sheets() : nullptr;
    // With several counterparts, the last one that names a drawing wins.
    for (const auto& [element, values] : all) {
        if (element == objectId) {
            continue;
        }
        const auto tag = values.find(OpcTagAttributeKey);
        // Tags are compared exactly: CONT-1 and cont-1 are no pair.
        if (tag == values.end() || tag->second != value) {
            continue;
        }
        // This also leaves out candidates in the stock pile, which the tag comparison lets
        // through.
        const auto name = ValidateAttributesAndTryToGetAttribute(DrawingNameAttributeKey, &values);
        if (!name) {
            continue;
        }
        // Without a repository the element is recorded with no drawing, and HasCounterPair stays
        // false.
        SetPair(element, repository != nullptr ? repository->GetDrawingByName(*name) : nullptr);
    }
}

void SorviPidOpenPairedPID::LoadCounterPairSorviPid() {
    SorviPidController* controller = Viewer();
    if (!_drawingToLoad || controller == nullptr || controller->ViewLoadManager() == nullptr) {
        return;
    }
    // With an element known, the drawing serves just as the condition above; the manager is given
    // the element.
    if (_elementToLoad) {
        controller->ViewLoadManager()->SelectObjectsAndOpenPid({*_elementToLoad}, true);
    } else {
        controller->ViewLoadManager()->OpenPid(_drawingToLoad, nullptr, std::nullopt);
    }
}

}  // namespace qzr::pid
