#pragma once

// A filter of the hits a search results list shows: it takes the filter entries of every arrived value
// collection, narrows element collections to what passes, and says when the user changed the choice.

#include <string>
#include <vector>

#include "core/messages/Event.h"
#include "model/elements/ElementIdentifierEnumerator.h"

namespace qzr::attributes {

class SearchResultFilter {
public:
    virtual ~SearchResultFilter() = default;

    // Takes over the user's choice and raises FilterChanged.
    virtual void SetFilter() = 0;
    virtual void AppendResult(const std::vector<std::string>& filterEntries) = 0;
    virtual std::vector<model::elements::ElementIdentifier> Filter(
        const std::vector<model::elements::ElementIdentifier>& elements) const = 0;
    // A search starts: the previous entries are forgotten.
    virtual void OnStartSearch() = 0;
    virtual void OnFinishSearch() = 0;

    core::Event<> FilterChanged;
};

}  // namespace qzr::attributes
