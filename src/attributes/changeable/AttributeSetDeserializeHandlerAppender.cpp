/*
 * Merges changeable values into the stream of attribute values read from a file, sitting between
 * the reader and the target handler. The constructor folds the sets of all repositories into one
 * snapshot per name. As file values pass through, matching snapshot elements are appended and
 * taken out of the snapshot; when a set finishes, what is left of it is sent as values of its own.
 * The calls for one set must therefore come before its finish call.
 */
#include "attributes/changeable/AttributeSetDeserializeHandlerAppender.h"

#include "base/Errors.h"

namespace qzr::attributes {

std::vector<ChangeableSetDictionary> ChangeableSetsPerRepository(
    const ChangeableAttributeMasterRepository& master) {
    std::vector<ChangeableSetDictionary> result;
    // A repository without sets still adds an empty dictionary, so positions in the result match
    // positions in the master.
    for (const auto& repository : master.Repositories()) {
        ChangeableSetDictionary sets;
        for (auto& set : repository->GetAttributeSets()) {
            if (!sets.try_emplace(set->Key(), set).second) {
                throw base::ArgumentError("An item with the same key has already been added. Key: " +
                                          set->Key());
            }
        }
        result.push_back(std::move(sets));
    }
    return result;
}

AttributeSetDeserializeHandlerAppender::AttributeSetDeserializeHandlerAppender(
    const ChangeableAttributeMasterRepository& master, model::IDeserializeHandler& target)
    : _target(target) {
    for (const auto& sets : ChangeableSetsPerRepository(master)) {
        for (const auto& [name, set] : sets) {
            // Names match in any letter case, and the first spelling met becomes the key of the
            // snapshot.
            auto& snapshot = _changeableAttributes[name];
            if (!snapshot) {
                snapshot = std::make_shared<AttributeSet>(name, AttributeValueDictionary(true));
            }
            auto& values = *snapshot->Dictionary();
            // Elements are appended in repository order and duplicates stay. If one repository has
            // A and B under a value and the next has B, the snapshot holds A, B, B.
            set->AttributeValueIds().ForEach([&](const AttributeValue& value, ElementListView elements) {
                auto& list = values[value];
                list.reserve(list.size() + elements.size());
                list.insert(list.end(), elements.begin(), elements.end());
            });
        }
    }
}

bool AttributeSetDeserializeHandlerAppender::IsAttributeNameRequested(const std::string* name) {
    return _target.IsAttributeNameRequested(name);
}

bool AttributeSetDeserializeHandlerAppender::IsAttributeValueRequested(const std::string* name,
                                                                       const std::string* value) {
    return _target.IsAttributeValueRequested(name, value);
}

void AttributeSetDeserializeHandlerAppender::HandleAttributeValue(
    const std::string* name, const std::string* value, const std::vector<ElementIdentifier>& elements) {
    if (name && !_changeableAttributes.empty()) {
        auto it = _changeableAttributes.find(*name);
        if (it != _changeableAttributes.end()) {
            // A null value pointer stands for the missing value, which is a key like any other in
            // the snapshot.
            const AttributeValue key = value ? AttributeValue(*value) : std::nullopt;
            auto& values = *it->second->Dictionary();
            if (const auto added = values.Find(key)) {
                // File elements come first, then the changeable ones. The copy is complete before
                // Remove drops the entry that added was found in.
                _extended.assign(elements.begin(), elements.end());
                _extended.insert(_extended.end(), added->begin(), added->end());
                // Without the removal, HandleAttributeSetFinished would send the same elements a
                // second time.
                values.Remove(key);
                _target.HandleAttributeValue(name, value, _extended);
                return;
            }
        }
    }
    _target.HandleAttributeValue(name, value, elements);
}

void AttributeSetDeserializeHandlerAppender::HandleAttributeSetFinished(const std::string* name) {
    if (name) {
        auto it = _changeableAttributes.find(*name);
        if (it != _changeableAttributes.end()) {
            const std::string setKey = it->second->Key();
            it->second->AttributeValueIds().ForEach(
                [&](const AttributeValue& value, ElementListView elements) {
                    const std::string* valueText = value ? &*value : nullptr;
                    // These values did not come up while the file was read, so the target is asked
                    // here whether it wants them.
                    if (elements.empty() || !_target.IsAttributeValueRequested(&setKey, valueText)) {
                        return;
                    }
                    _reused.assign(elements.begin(), elements.end());
                    _target.HandleAttributeValue(&setKey, valueText, _reused);
                });
            // Erased after the visit, which still reads the set; a second finish call for this
            // name then adds nothing.
            _changeableAttributes.erase(it);
        }
    }
    // Forwarded last, so the target has received the added values before it is told that the set
    // is complete.
    _target.HandleAttributeSetFinished(name);
}

void AttributeSetDeserializeHandlerAppender::HandleDeserializeFinished() {
    _target.HandleDeserializeFinished();
}

}  // namespace qzr::attributes
