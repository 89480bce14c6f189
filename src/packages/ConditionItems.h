#pragma once

// The items of the condition editor's tree, one per condition of the package shown, and the data source
// that changes the package's condition lists for the editor. An item tells its row what to show and
// acts when the row is chosen: an attribute condition opens its pop-up (at once when it was just
// created, else on a second click), a volume condition shows its box in the 3D view.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "packages/BaseTreeItem.h"
#include "packages/PackageModel.h"

namespace qzr::packages {

class AttributeConditionItem;
class VolumeConditionItem;

// What the items ask of the editor that shows them.
struct ConditionItemActions {
    // Opens the attribute pop-up for the item.
    std::function<void(AttributeConditionItem&)> ShowPopup;
    // Shows the box of the item in the 3D view; none hides it.
    std::function<void(VolumeConditionItem*)> ShowVolume;
    // A change of a condition the editor has not yet announced.
    std::function<void()> ConditionChanged;
};

class IConditionItem : public IBaseTreeItem<ITreeRow> {
public:
    virtual IPackageCondition* Condition() const = 0;
    virtual void SetCondition(IPackageCondition* condition) = 0;
    virtual ConsolidationMode GetConsolidationMode() const = 0;
    virtual void SetConsolidationMode(ConsolidationMode mode) = 0;
    virtual bool SupportsSubConditions() const = 0;
    virtual void Deselect() = 0;
    // The row redisplays the item.
    std::function<void()> OnChange;
};

template <class T>
class BaseConditionItem : public IConditionItem {
public:
    BaseConditionItem(T& condition, ConditionItemActions actions)
        : _condition(&condition), _actions(std::move(actions)) {}

    T* SpecificCondition() const { return _condition; }
    IPackageCondition* Condition() const override { return _condition; }
    void SetCondition(IPackageCondition* condition) override { _condition = dynamic_cast<T*>(condition); }
    ConsolidationMode GetConsolidationMode() const override {
        return _condition != nullptr ? _condition->GetConsolidationMode() : ConsolidationMode::Base;
    }
    void SetConsolidationMode(ConsolidationMode mode) override {
        if (_condition != nullptr) {
            _condition->SetConsolidationMode(mode);
        }
    }
    bool SupportsSubConditions() const override {
        return _condition != nullptr && _condition->SupportsSubConditions();
    }
    bool HasChildElements() const override {
        const ConditionList* sub = _condition != nullptr ? _condition->SubConditions() : nullptr;
        return sub != nullptr && !sub->empty();
    }
    bool IsCreated() const override { return _isCreated; }
    void SetIsCreated(bool created) override { _isCreated = created; }
    void Select(bool) override {}
    void Deselect() override {}
    // A change still to be announced is announced now; the icon shows while the item has no children.
    void Display(ITreeRow& row) override {
        if (_isDirty) {
            _isDirty = false;
            if (_actions.ConditionChanged) {
                _actions.ConditionChanged();
            }
        }
        row.ShowIcon(HasChildElements() ? RowIcon::None : Icon());
        DisplayInternal(row);
    }
    void RaiseOnChangeEvent() {
        if (OnChange) {
            OnChange();
        }
    }

protected:
    virtual RowIcon Icon() const = 0;
    virtual void DisplayInternal(ITreeRow& row) { row.ShowText(DisplayText()); }
    // Marks a change to be announced at the next display, and redisplays.
    void Changed() {
        _isDirty = true;
        RaiseOnChangeEvent();
    }

    T* _condition;
    ConditionItemActions _actions;
    bool _isDirty = false;
    bool _isCreated = true;
};

class AttributeConditionItem final : public BaseConditionItem<AttributeCondition> {
public:
    using BaseConditionItem::BaseConditionItem;
    std::string DisplayText() const override;
    bool IsFolder() const override { return false; }
    // Opens the pop-up when the item was just created or its row was already selected.
    void Select(bool isSelectedAlready) override;
    // The attributes of the object selected when the condition was created; none for conditions that came
    // with the package. Without attributes given the item counts as just created.
    void Initialise(std::optional<std::map<std::string, std::string>> attributes);
    const std::optional<std::map<std::string, std::string>>& Attributes() const { return _attributes; }
    void UpdateCondition(const std::string& key, const std::string& value,
                         AttributeConditionComparison comparison);

private:
    RowIcon Icon() const override { return RowIcon::AttributeCondition; }
    std::optional<std::map<std::string, std::string>> _attributes;
};

class VolumeConditionItem final : public BaseConditionItem<VolumeCondition> {
public:
    using BaseConditionItem::BaseConditionItem;
    std::string DisplayText() const override;
    bool IsFolder() const override { return false; }
    void Select(bool isSelectedAlready) override;
    void Deselect() override;
    void OnVolumeTypeChange(int index);
    // The box the user drags in the 3D view, in engineering coordinates; `isFinished` at the drag's end.
    void UpdateVolume(const math::BoundsD& volume, bool isFinished);

private:
    RowIcon Icon() const override { return RowIcon::VolumeCondition; }
};

class GroupConditionItem final : public BaseConditionItem<GroupCondition> {
public:
    using BaseConditionItem::BaseConditionItem;
    std::string DisplayText() const override;
    bool IsFolder() const override { return true; }

private:
    RowIcon Icon() const override { return RowIcon::GroupCondition; }
};

class SorviVolumeConditionItem final : public BaseConditionItem<SorviVolumeCondition> {
public:
    using BaseConditionItem::BaseConditionItem;
    std::string DisplayText() const override;
    bool IsFolder() const override { return true; }
    // A number (with a point) other than the radius becomes the radius; anything else changes nothing.
    // The caller announces the change.
    void OnEndEditSorviRadius(const std::string& text);

private:
    RowIcon Icon() const override { return RowIcon::SorviCondition; }
};

// The item of a condition; none for a kind the editor does not show.
std::unique_ptr<IConditionItem> CreateConditionItem(IPackageCondition& condition,
                                                    const ConditionItemActions& actions);

// The condition lists of the package the editor shows; every change keeps the first condition of each
// list Base. A parent of none stands for the package's own list.
class ConditionsDataSource {
public:
    static constexpr const char* UID = "Uid";

    void SetPackageDefinition(PackageDefinition* package) { _package = package; }
    PackageDefinition* Package() const { return _package; }
    ConditionList* Conditions() const { return _package != nullptr ? &_package->Conditions : nullptr; }

    // Each new condition goes to `position` in the list of `parent` (appended when negative) and combines
    // with Or unless it goes first. None without a package.
    GroupCondition* CreateGroupCondition(IPackageCondition* parent, int position);
    // Overlapping the box `volume` (engineering coordinates).
    VolumeCondition* CreateVolumeCondition(IPackageCondition* parent, int position,
                                           const math::BoundsD& volume);
    SorviVolumeCondition* CreateSorviVolumeCondition(IPackageCondition* parent, int position);
    // On the attribute "Uid": Equals `value` when an object was selected (its Uid), else Like nothing.
    AttributeCondition* CreateAttributeCondition(IPackageCondition* parent, int position,
                                                 std::optional<std::string> selectedUid);
    bool DeleteCondition(const IPackageCondition& condition, IPackageCondition* parent);

private:
    template <class T>
    T* Insert(std::unique_ptr<T> condition, IPackageCondition* parent, int position);

    PackageDefinition* _package = nullptr;
};

}  // namespace qzr::packages
