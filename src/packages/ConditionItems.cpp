/*
 * Builds the texts of the condition tree's rows, applies edits made through them, and creates and
 * deletes conditions in the package's lists. An edit changes the condition first and then raises
 * OnChange. Where the item is also marked dirty, the next Display clears the mark and calls
 * ConditionChanged, so announcing depends on the row being redisplayed. Items hold plain pointers
 * to conditions that the package's lists own, and their edits and texts do nothing or come out
 * empty when the pointer is null.
 */
#include "packages/ConditionItems.h"

#include <charconv>
#include <sstream>

#include "packages/ConditionEditing.h"
#include "shell/localization/ScriptLocalization.h"

namespace qzr::packages {

namespace {

using Own = shell::ScriptLocalization::Packages_PackagesPanel;

// The classic locale keeps the point as decimal sign whatever the global locale is. The stream's
// default precision gives six significant digits, so 1234.5678 is shown as 1234.57.
std::string Number(double value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

// The row text starts with how the condition combines with those before it (nothing for the first).
std::string Prefix(const IPackageCondition* condition) {
    std::string text = condition != nullptr ? ToText(condition->GetConsolidationMode()) : "";
    return text.empty() ? text : text + " ";
}

// Replaces the first occurrence only. A text without the key comes back unchanged, so a
// translation lacking the placeholder still gives a usable row.
std::string Replace(std::string text, std::string_view key, const std::string& value) {
    if (const auto at = text.find(key); at != std::string::npos) {
        text.replace(at, key.size(), value);
    }
    return text;
}

}  // namespace

std::string AttributeConditionItem::DisplayText() const {
    if (_condition == nullptr) {
        return {};
    }
    return Prefix(_condition) + _condition->AttributeName + " " + ToText(_condition->CompareOperation) + " " +
           _condition->AttributeValue;
}

void AttributeConditionItem::Select(bool isSelectedAlready) {
    if ((IsCreated() || isSelectedAlready) && _actions.ShowPopup) {
        _actions.ShowPopup(*this);
    }
    // Cleared after the pop-up call, so the callback still sees IsCreated() as it was. It is
    // cleared without a pop-up too; from then on only a row that is already selected opens it.
    SetIsCreated(false);
}

void AttributeConditionItem::Initialise(std::optional<std::map<std::string, std::string>> attributes) {
    SetIsCreated(!attributes.has_value());
    // Attributes() holds a map after this call in either case, an empty one when none was given.
    _attributes = attributes ? std::move(attributes) : std::map<std::string, std::string>{};
}

void AttributeConditionItem::UpdateCondition(const std::string& key, const std::string& value,
                                             AttributeConditionComparison comparison) {
    if (_condition == nullptr) {
        return;
    }
    _condition->AttributeName = key;
    _condition->AttributeValue = value;
    _condition->CompareOperation = comparison;
    Changed();
}

std::string VolumeConditionItem::DisplayText() const {
    if (_condition == nullptr) {
        return {};
    }
    const auto min = _condition->Volume.Min();
    const auto max = _condition->Volume.Max();
    return Prefix(_condition) + Own::TXT_Volume() + " " + ToText(_condition->Mode) + " (" + Number(min.X) +
           ", " + Number(min.Y) + ", " + Number(min.Z) + ") - (" + Number(max.X) + ", " + Number(max.Y) +
           ", " + Number(max.Z) + ")";
}

void VolumeConditionItem::Select(bool) {
    if (_actions.ShowVolume) {
        _actions.ShowVolume(this);
    }
}

void VolumeConditionItem::Deselect() {
    if (_actions.ShowVolume) {
        _actions.ShowVolume(nullptr);
    }
}

void VolumeConditionItem::OnVolumeTypeChange(int index) {
    // The index is cast straight to the mode, so the choices offered must follow the order of the
    // enum's values. An index below 0 or past NotOverlaps changes nothing.
    if (_condition == nullptr || index < 0 || index > static_cast<int>(VolumeConditionMode::NotOverlaps)) {
        return;
    }
    _condition->Mode = static_cast<VolumeConditionMode>(index);
    Changed();
}

void VolumeConditionItem::UpdateVolume(const math::BoundsD& volume, bool isFinished) {
    if (_condition == nullptr) {
        return;
    }
    _condition->Volume = volume;
    // Steps during a drag change the box and redisplay, but only the last one marks a change to
    // announce. The "or" keeps a mark that is still pending from an earlier edit.
    _isDirty = _isDirty || isFinished;
    RaiseOnChangeEvent();
}

std::string GroupConditionItem::DisplayText() const {
    return _condition != nullptr ? Prefix(_condition) + Own::TXT_Group() : std::string();
}

std::string SorviVolumeConditionItem::DisplayText() const {
    return _condition != nullptr
               ? Prefix(_condition) + Replace(Own::TXT_Near(), "{0}", Number(_condition->Radius))
               : std::string();
}

void SorviVolumeConditionItem::OnEndEditSorviRadius(const std::string& text) {
    double radius = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), radius);
    // The whole text must be a number: "2.5" is taken, while "2,5" stops at the comma and is
    // refused, as is an empty text. An unchanged radius returns here too, so it causes no
    // redisplay.
    if (_condition == nullptr || error != std::errc() || end != text.data() + text.size() ||
        radius == _condition->Radius) {
        return;
    }
    _condition->Radius = radius;
    // The editor announces the change itself.
    RaiseOnChangeEvent();
}

// The item keeps a pointer to the condition, which must therefore outlive it or be replaced
// through SetCondition. The actions are copied into the item.
std::unique_ptr<IConditionItem> CreateConditionItem(IPackageCondition& condition,
                                                    const ConditionItemActions& actions) {
    if (auto* a = dynamic_cast<AttributeCondition*>(&condition)) {
        return std::make_unique<AttributeConditionItem>(*a, actions);
    }
    if (auto* v = dynamic_cast<VolumeCondition*>(&condition)) {
        return std::make_unique<VolumeConditionItem>(*v, actions);
    }
    if (auto* g = dynamic_cast<GroupCondition*>(&condition)) {
        return std::make_unique<GroupConditionItem>(*g, actions);
    }
    if (auto* s = dynamic_cast<SorviVolumeCondition*>(&condition)) {
        return std::make_unique<SorviVolumeConditionItem>(*s, actions);
    }
    return nullptr;
}

template <class T>
T* ConditionsDataSource::Insert(std::unique_ptr<T> condition, IPackageCondition* parent, int position) {
    if (_package == nullptr) {
        return nullptr;
    }
    // Overwrites the Base the callers construct with. Position -1 gives Or even when the list is
    // empty; SetParent then makes the condition Base because it ends up first.
    condition->SetConsolidationMode(position == 0 ? ConsolidationMode::Base
                                                  : editing::DefaultConsolidationMode);
    // SetParent returns the very condition handed over, so the cast back to T is exact. The list
    // owns it from here, and the pointer is valid only while it stays there.
    return static_cast<T*>(&editing::SetParent(*_package, std::move(condition), parent, position));
}

GroupCondition* ConditionsDataSource::CreateGroupCondition(IPackageCondition* parent, int position) {
    return Insert(std::make_unique<GroupCondition>(ConsolidationMode::Base, ConditionList{}), parent,
                  position);
}

VolumeCondition* ConditionsDataSource::CreateVolumeCondition(IPackageCondition* parent, int position,
                                                             const math::BoundsD& volume) {
    return Insert(
        std::make_unique<VolumeCondition>(ConsolidationMode::Base, VolumeConditionMode::Overlaps, volume),
        parent, position);
}

SorviVolumeCondition* ConditionsDataSource::CreateSorviVolumeCondition(IPackageCondition* parent,
                                                                       int position) {
    return Insert(std::make_unique<SorviVolumeCondition>(ConsolidationMode::Base, 1.0, ConditionList{}),
                  parent, position);
}

AttributeCondition* ConditionsDataSource::CreateAttributeCondition(IPackageCondition* parent, int position,
                                                                   std::optional<std::string> selectedUid) {
    const auto comparison =
        selectedUid ? AttributeConditionComparison::Equals : AttributeConditionComparison::Like;
    return Insert(std::make_unique<AttributeCondition>(ConsolidationMode::Base, comparison, UID,
                                                       selectedUid.value_or(std::string())),
                  parent, position);
}

// False without a package or when the condition is not directly in the parent's list. After true,
// the condition and its sub conditions are destroyed, so items still pointing to them must not be
// used.
bool ConditionsDataSource::DeleteCondition(const IPackageCondition& condition, IPackageCondition* parent) {
    return _package != nullptr && editing::DeleteCondition(*_package, condition, parent);
}

}  // namespace qzr::packages
