/*
 * Keeps the custom attributes of each source and settles which custom value holds when a source
 * value receives competing ones. A CustomValueState collects incoming values and records the
 * outcome in MergeType: the merge and selection steps only mark it, and Commit or Rollback then
 * closes the round by emptying the list. A CustomAttributeStore finds its attributes by name and
 * through a map from source attribute names, which is built on demand and holds raw pointers into
 * the attribute list. The manager holds the stores by source and hands one to the registration
 * callback when its definition is initialised.
 */
#include "attributes/custom/CustomAttributeStore.h"

#include <algorithm>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Utf8.h"

namespace qzr::attributes {

// Accepts exactly the two sources that AllAttributeSources lists, so a new source has to be added
// in both places. A source cast from 7, for example, throws with '7' in the message.
void CheckAttributeSource(AttributeSource source) {
    if (source != AttributeSource::Default && source != AttributeSource::SorviPid) {
        throw base::KeyNotFoundError("The given key '" + std::to_string(static_cast<std::int32_t>(source)) +
                                     "' was not present in the dictionary.");
    }
}

// Fallback for kinds that do not override it: a writable kind must supply its own version, as this
// one throws whatever the arguments.
void ICustomAttribute::SetCustomValue(const void*, const std::string&, const std::optional<std::string>&,
                                      const std::unordered_set<ElementIdentifier>&, bool) {
    throw base::NotSupportedError("The custom attribute " + Definition().Name + " cannot be written");
}

// Gives a shared empty list when there is none, so callers need no test. The reference reaches
// into the state: Commit and Rollback destroy the list behind it, and adding a change may move its
// elements.
const std::vector<ChangedCustomValueRef>& CustomValueState::IncomingChanges() const {
    static const std::vector<ChangedCustomValueRef> none;
    return _incomingValues ? *_incomingValues : none;
}

std::size_t CustomValueState::AddIncomingChange(const ChangedCustomValueRef& change) {
    if (!_incomingValues) {
        _incomingValues.emplace();
        _incomingValues->reserve(2);
    }
    // Compares instances, not texts: adding the same reference twice keeps one entry, while two
    // separately made values that both read "A" are both kept.
    if (std::find(_incomingValues->begin(), _incomingValues->end(), change) == _incomingValues->end()) {
        _incomingValues->push_back(change);
    }
    return _incomingValues->size();
}

// The change must already be in the list as the same instance. If found, its index is stored and
// the state becomes Take; otherwise the selection is cleared, the failure logged and the state
// becomes Conflict, which blocks Commit.
void CustomValueState::SelectIncomingValue(const ChangedCustomValueRef& change) {
    if (_incomingValues) {
        const auto it = std::find(_incomingValues->begin(), _incomingValues->end(), change);
        _selectedIncomingValue =
            it == _incomingValues->end() ? -1 : static_cast<std::int32_t>(it - _incomingValues->begin());
        if (_selectedIncomingValue != -1) {
            MergeType = MergeTypes::Take;
            return;
        }
    } else {
        _selectedIncomingValue = -1;
    }
    core::Logger().LogError("ChangedCustomValue: Selected unavailable value: " +
                            (change && change->CustomValue ? *change->CustomValue : std::string()));
    MergeType = MergeTypes::Conflict;
}

ChangedCustomValueRef CustomValueState::SelectedChangedCustomValue() const {
    if (!_incomingValues || _selectedIncomingValue < 0 ||
        static_cast<std::size_t>(_selectedIncomingValue) >= _incomingValues->size()) {
        return nullptr;
    }
    return (*_incomingValues)[static_cast<std::size_t>(_selectedIncomingValue)];
}

void CustomValueState::Commit() {
    // An open conflict keeps its incoming values, so that one can still be selected and committed
    // later.
    if (MergeType == MergeTypes::Conflict) {
        return;
    }
    // Without a selection, as after Leave(), Current stays as it is and the round still ends as
    // Approved.
    if (auto selected = SelectedChangedCustomValue()) {
        Current = std::move(selected);
    }
    _incomingValues.reset();
    _selectedIncomingValue = -1;
    MergeType = MergeTypes::Approved;
}

// Discards the incoming values but does not restore an earlier Current. The state afterwards
// depends only on whether Current was set in this session. Current must not be null.
void CustomValueState::Rollback() {
    _incomingValues.reset();
    _selectedIncomingValue = -1;
    MergeType = Current->IsSessionChange ? MergeTypes::Approved : MergeTypes::Unchanged;
}

// Keeps the incoming list, so the values stay visible in the label and one can still be selected
// before the next Commit.
void CustomValueState::Leave() {
    _selectedIncomingValue = -1;
    MergeType = MergeTypes::Leave;
}

void CustomValueState::SetConflicting() {
    _selectedIncomingValue = -1;
    MergeType = MergeTypes::Conflict;
}

std::string CustomValueState::OverviewLabel() const {
    if (!_incomingValues) {
        return "-n.a.-";
    }
    std::string label = "[";
    for (std::size_t i = 0; i < _incomingValues->size(); ++i) {
        if (i > 0) {
            label += ";";
        }
        // A value without text leaves an empty place, so "a" followed by none gives "[a;]".
        label += (*_incomingValues)[i]->CustomValue.value_or("");
    }
    return label + "]";
}

void CustomValueState::ApplyLocalEdit(const ChangedCustomValueRef& value) {
    Current = value;
    MergeType = IncomingChanges().empty() ? MergeTypes::Approved : MergeTypes::Leave;
}

void CustomValueState::ApplyInitialChange(const ChangedCustomValueRef& value) {
    Current = value;
    MergeType = MergeTypes::Unchanged;
}

void CustomValueState::ApplyForcedChange(const ChangedCustomValueRef& value) {
    // The order matters: selecting finds only listed values, and a successful selection turns even
    // a Conflict into Take, without which Commit would return early.
    AddIncomingChange(value);
    SelectIncomingValue(value);
    Commit();
}

void CustomValueState::ApplyMerge(const ChangedCustomValueRef& incoming) {
    const ChangedCustomValue& current = *Current;
    // Equal texts need no decision, yet the incoming value is still listed. Two absent values
    // count as equal; an absent one and an empty text do not.
    if (current.CustomValue == incoming->CustomValue) {
        AddIncomingChange(incoming);
        MergeType = MergeTypes::Leave;
        return;
    }
    // A value set in this session is never overridden by timestamp. It joins the list beside the
    // incoming one, so either can be selected to resolve the conflict.
    if (current.IsSessionChange) {
        AddIncomingChange(Current);
        SelectIncomingValue(Current);
        AddIncomingChange(incoming);
        _selectedIncomingValue = -1;
        MergeType = MergeTypes::Conflict;
        return;
    }
    if (!IncomingChanges().empty()) {
        const auto& list = IncomingChanges();
        // Must be worked out before the incoming value is added, or it would always find itself.
        // With "A" pending, another "A" leaves the state alone, while "B" clears the selection and
        // makes a conflict.
        const bool known =
            std::any_of(list.begin(), list.end(), [&incoming](const ChangedCustomValueRef& value) {
                return value->CustomValue == incoming->CustomValue;
            });
        AddIncomingChange(incoming);
        if (!known) {
            _selectedIncomingValue = -1;
            MergeType = MergeTypes::Conflict;
        }
        return;
    }
    AddIncomingChange(incoming);
    // The later timestamp wins. A current value without one yields even to an incoming value that
    // also has none; with equal timestamps the current value stays.
    if (!current.TimestampUtc) {
        SelectIncomingValue(incoming);
    } else if (!incoming->TimestampUtc) {
        MergeType = MergeTypes::Leave;
    } else if (*incoming->TimestampUtc > *current.TimestampUtc) {
        SelectIncomingValue(incoming);
    } else {
        MergeType = MergeTypes::Leave;
    }
}

CustomAttributeStore::CustomAttributeStore(AttributeSource source) : _source(source) {
    // Placeholders until the definition workbook's "Meta" sheet names the recipients.
    const std::string recipients = "first.recipient@example.com;second.recipient@example.com";
    MetaConfiguration["Email_To"] = recipients;
    MetaConfiguration["Email_Subject"] = "New Changeset";
    MetaConfiguration["WorkcardMail_To"] = recipients;
    MetaConfiguration["WorkcardMail_Subject"] = "New Changeset";
    MetaConfiguration["WorkcardMail_Body"] = "Hello,\n\nplease integrate following changes.\n";
}

std::shared_ptr<ICustomAttribute> CustomAttributeStore::Find(std::string_view name) const {
    for (const auto& attribute : _attributes) {
        if (core::Utf8::EqualsIgnoreCase(attribute->Definition().Name, name)) {
            return attribute;
        }
    }
    return nullptr;
}

void CustomAttributeStore::SetCustomAttributes(std::vector<std::shared_ptr<ICustomAttribute>> attributes) {
    _attributes = std::move(attributes);
    // Rebuilt before the event, so handlers that query the map meet the new attributes and not
    // pointers to the replaced ones.
    InitSourceAttributesToCustomAttributes();
    DefinitionChanged();
}

void CustomAttributeStore::Add(std::shared_ptr<ICustomAttribute> attribute) {
    for (auto& existing : _attributes) {
        if (core::Utf8::EqualsIgnoreCase(existing->Definition().Name, attribute->Definition().Name)) {
            // Takes over the old slot, so the store's order is kept. The return below is needed
            // because attribute is empty after the move and the next comparison would dereference
            // it.
            existing = std::move(attribute);
            _mappingBuilt = false;
            return;
        }
    }
    _attributes.push_back(std::move(attribute));
    _mappingBuilt = false;
}

void CustomAttributeStore::InitSourceAttributesToCustomAttributes() {
    _sourceAttributesToCustomAttributes.clear();
    for (const auto& attribute : _attributes) {
        for (const auto& source : attribute->Definition().SourceDefinitions) {
            if (source.SourceAttribute.empty()) {
                continue;
            }
            auto& users = _sourceAttributesToCustomAttributes[source.SourceAttribute];
            // An attribute with two definitions on the same source attribute, differing perhaps in
            // filter, is entered once, so Register hands it each value once.
            if (std::find(users.begin(), users.end(), attribute.get()) == users.end()) {
                users.push_back(attribute.get());
            }
        }
    }
    _mappingBuilt = true;
}

bool CustomAttributeStore::IsSourceAttribute(const std::string& attributeName) {
    if (!_mappingBuilt) {
        InitSourceAttributesToCustomAttributes();
    }
    return _sourceAttributesToCustomAttributes.contains(attributeName);
}

// The pointers are not owned by the caller and last only as long as the store, or someone else,
// holds the attributes.
std::vector<ICustomAttribute*> CustomAttributeStore::SourceAttributeToCustomAttributes(
    const std::string& attributeName) {
    if (!_mappingBuilt) {
        InitSourceAttributesToCustomAttributes();
    }
    const auto it = _sourceAttributesToCustomAttributes.find(attributeName);
    return it == _sourceAttributesToCustomAttributes.end() ? std::vector<ICustomAttribute*>{} : it->second;
}

void CustomAttributeStore::Register(const std::string& attributeName,
                                    const std::optional<std::string>& value) {
    InitSourceAttributesToCustomAttributes();
    auto it = _sourceAttributesToCustomAttributes.find(attributeName);
    // An absent value is not registered, whereas an empty text is passed on like any other.
    if (it == _sourceAttributesToCustomAttributes.end() || !value) {
        return;
    }
    for (auto* attribute : it->second) {
        attribute->RegisterValue(*value);
    }
}

std::vector<std::string> CustomAttributeStore::GetSourceDependencies() const {
    std::vector<std::string> names;
    for (const auto& attribute : _attributes) {
        for (const auto& source : attribute->Definition().SourceDefinitions) {
            if (!source.SourceAttribute.empty()) {
                names.push_back(source.SourceAttribute);
            }
        }
    }
    return names;
}

std::unordered_set<std::int32_t> CustomAttributeStore::GetUsedIds() const {
    std::unordered_set<std::int32_t> ids;
    for (const auto& attribute : _attributes) {
        for (const auto& source : attribute->Definition().SourceDefinitions) {
            // Ids count even where the source attribute is blank, unlike the names in
            // GetSourceDependencies.
            ids.insert(source.Id);
        }
    }
    return ids;
}

std::vector<std::shared_ptr<ICustomAttribute>> CustomAttributeStore::CustomAttributesWithColor() const {
    std::vector<std::shared_ptr<ICustomAttribute>> result;
    for (const auto& attribute : _attributes) {
        const auto& list = attribute->Definition().CodeList;
        // The list is null for attributes without a code list; one coloured entry is enough to
        // qualify.
        if (list && std::any_of(list->Entries.begin(), list->Entries.end(),
                                [](const auto& entry) { return entry->Color.has_value(); })) {
            result.push_back(attribute);
        }
    }
    return result;
}

CustomAttributeRepositoryManager::CustomAttributeRepositoryManager() {
    for (auto source : AllAttributeSources) {
        _stores[source] = std::make_shared<CustomAttributeStore>(source);
    }
}

std::shared_ptr<CustomAttributeStore> CustomAttributeRepositoryManager::operator[](
    AttributeSource source) const {
    CheckAttributeSource(source);
    // The constructor fills an entry for each accepted source, so after the check the lookup finds
    // one. It can be null if Replace was given null.
    return _stores.at(source);
}

// Does not call the registration; InitDefinition has to follow for the new store to be handed
// over.
void CustomAttributeRepositoryManager::Replace(AttributeSource source,
                                               std::shared_ptr<CustomAttributeStore> store) {
    CheckAttributeSource(source);
    _stores[source] = std::move(store);
}

void CustomAttributeRepositoryManager::InitDefinition(AttributeSource source) {
    CheckAttributeSource(source);
    std::shared_ptr<CustomAttributeStore>& store = _stores[source];
    // Covers an entry that Replace set to null; an existing store keeps its attributes and is
    // handed to the registration again.
    if (!store) {
        store = std::make_shared<CustomAttributeStore>(source);
    }
    if (_registration) {
        _registration(source, store);
    }
}

}  // namespace qzr::attributes
