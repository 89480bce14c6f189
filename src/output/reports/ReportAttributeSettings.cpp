/*
 * Holds the key handling that report configurations share: which keys are loaded for the rows and
 * which the editor offers. The two lists compare keys differently: loading is exact, offering
 * ignores case.
 */
#include "output/reports/ReportAttributeSettings.h"

#include <unordered_set>

#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "output/reports/ReportDefinition.h"
#include "shared/collections/StringComparer.h"

namespace qzr::output {

// Keeps the order of first appearance, active keys first: active A, B with hidden b, A, C gives A,
// B, b, C.
std::vector<std::string> DistinctKeys(const std::vector<std::string>& active,
                                      const std::vector<std::string>& hidden) {
    std::vector<std::string> keys;
    std::unordered_set<std::string> seen;
    for (const auto* list : {&active, &hidden}) {
        for (const auto& key : *list) {
            if (seen.insert(key).second) {
                keys.push_back(key);
            }
        }
    }
    return keys;
}

std::vector<std::string> ReportAttributeSettings::AllKeysToSelect() const {
    // Without the hidden keys the active list is returned as it is, repeated keys included.
    return _considerHiddenKeys ? DistinctKeys(_activeKeys, _hiddenSourceKeys) : _activeKeys;
}

bool ReportAttributeSettings::IncludeSketchElements() const {
    return _definition && _definition->IncludeSketchElements;
}

std::vector<std::string> ReportAttributeSettings::OfferedKeys(attributes::IAttributeKeyRepository& repository,
                                                              const std::vector<std::string>& extra) const {
    // The first spelling met wins: if the repository lists "color", a later "Color" from `extra`
    // is left out.
    std::unordered_set<std::string, shared::IgnoreCaseHash, shared::IgnoreCaseEqual> seen;
    std::vector<std::string> keys;
    const auto add = [&](const std::string& key) {
        if (seen.insert(key).second) {
            keys.push_back(key);
        }
    };
    // The list may be null; the other keys are still offered then.
    if (const auto all = repository.AllAttributeKeysList()) {
        for (const auto& key : *all) {
            add(key);
        }
    }
    if (IncludeSketchElements()) {
        for (const auto& key : repository.ChangeableAttributeKeyList()) {
            add(key);
        }
    }
    for (const auto& key : extra) {
        add(key);
    }
    // Sorting comes last, since the keys were gathered from several lists; the order of gathering
    // decides only the spelling.
    attributes::AttributeKeyRepository::SortKeys(keys);
    return keys;
}

}  // namespace qzr::output
