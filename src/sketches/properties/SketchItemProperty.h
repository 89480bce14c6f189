#pragma once

// The property entries of a sketch item that have no place in its attribute store (labels and buttons
// such as "+1 Column" of a platform), the list of one item's entries, and the fixed keys, entry identities
// and captions of every sketch item property.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pid/sketch/SketchItemProperties.h"

namespace qzr::sketches::properties {

// The kind of an entry and the row that shows it: the same kinds as the P&ID sketch's entries.
using pid::sketch::SketchItemPropertyType;
using pid::sketch::ToString;

class SketchItemProperty {
public:
    SketchItemProperty(std::string label, std::string initialValue, SketchItemPropertyType type);
    SketchItemProperty(std::string label, std::string initialValue)
        : SketchItemProperty(std::move(label), std::move(initialValue), SketchItemPropertyType::Label) {}
    virtual ~SketchItemProperty() = default;

    std::string Label;
    SketchItemPropertyType Type;
    std::string ID;

    virtual std::string ToString() const;
    virtual const std::string& Value() const { return _value; }
    virtual void SetValue(const std::string& value) { _value = value; }
    virtual bool IsEditable() const { return _editable; }
    virtual void SetEditable(bool value) { _editable = value; }
    virtual bool IsVisible() const { return _visible; }
    virtual void SetVisible(bool value) { _visible = value; }

private:
    std::string _value;
    bool _editable = false;
    bool _visible = true;
};

// An editable entry: told of every edit and of the end of editing.
class SketchItemActionProperty : public SketchItemProperty {
public:
    SketchItemActionProperty(std::string label, std::string initialValue, SketchItemPropertyType type);

    std::function<void(const std::string&)> OnValueChanged;
    std::function<void(const std::string&)> OnFinishChanges;
    // Stores the text only when it differs; raises nothing.
    void SetValue(const std::string& value) override;
    // The original value read in the interface's culture; minus infinity (and a warning) when it is no
    // number.
    double OriginalValue() const;
    void SetOriginalValue(double value);

private:
    std::string _originalValue;
};

// A button; its value is the caption.
class SketchItemButtonProperty : public SketchItemProperty {
public:
    SketchItemButtonProperty(std::string id, std::string label, std::string initialValue,
                             SketchItemPropertyType type);

    std::function<void(const std::string&)> OnClick;
    // The shown button's caption, set by the row that shows the entry.
    std::function<void(const std::string&)> ButtonLabel;
    void UpdateLabel() const {
        if (ButtonLabel) {
            ButtonLabel(Value());
        }
    }
};

template <class T>
struct SketchPropertyDropdownEntry {
    std::string Key;
    T Value;
};

template <class T>
class SketchItemDropdownProperty : public SketchItemProperty {
public:
    SketchItemDropdownProperty(std::string label, std::string initialValue, SketchItemPropertyType type,
                               std::vector<SketchPropertyDropdownEntry<T>> entries, int selectedIndex)
        : SketchItemProperty(std::move(label), std::move(initialValue), type),
          Entries(std::move(entries)),
          SelectedItem(selectedIndex) {}
    std::function<void(int)> OnValueChanged;
    std::vector<SketchPropertyDropdownEntry<T>> Entries;
    int SelectedItem;
};

class SketchItemDropdownObjectsProperty : public SketchItemProperty {
public:
    SketchItemDropdownObjectsProperty(std::string label, std::vector<std::string> objects, int selectedIndex)
        : SketchItemProperty(std::move(label), "", SketchItemPropertyType::DropdownObjectsList),
          Entries(std::move(objects)),
          SelectedIndex(selectedIndex) {}
    std::function<void(int)> OnValueChanged;
    std::vector<std::string> Entries;
    int SelectedIndex;
    const std::string* SelectedItem() const {
        return SelectedIndex < 0 || SelectedIndex >= static_cast<int>(Entries.size())
                   ? nullptr
                   : &Entries[SelectedIndex];
    }
};

// A paging list of choices (steel profiles by page); the sketch properties show no row for it, so it is
// never editable and keeps none of the choices.
class PropertyPagingList : public SketchItemProperty {
public:
    PropertyPagingList(std::string label, std::string initialValue, SketchItemPropertyType type,
                       const std::vector<std::string>& /*entries*/)
        : SketchItemProperty(std::move(label), std::move(initialValue), type) {
        SetEditable(false);
    }
};

// The entries of one item, in the order they are shown.
class SketchPropertiesList {
public:
    const std::vector<SketchItemProperty*>& List() const { return _list; }
    bool IsDirty = false;

    // False when an entry of the same identity is there already. The list does not own the entries.
    bool Add(SketchItemProperty* property);
    bool Remove(const SketchItemProperty* property);
    // The value of the first entry of that identity; none when there is none.
    std::optional<std::string> Get(const std::string& id) const;
    // Logs "Sketch property <id> not found" for an unknown identity.
    void Set(const std::string& id, const std::string& value);
    bool ContainsKey(const std::string& id) const;
    std::vector<SketchItemProperty*> GetVisibleItems() const;
    void Reset() { _list.clear(); }
    void SetAllVisible(bool visible);
    void SetAllEditable(bool editable);
    std::string ToString() const;

private:
    std::vector<SketchItemProperty*> _list;
};

// The attribute keys, entry identities and captions of the sketch item properties.
namespace SketchPropertyKeys {
inline constexpr const char* PositionX = "Position X";
inline constexpr const char* PositionY = "Position Y";
inline constexpr const char* PositionZ = "Position Z";
inline constexpr const char* ScaleX = "Scale X";
inline constexpr const char* ScaleY = "Scale Y";
inline constexpr const char* ScaleZ = "Scale Z";
inline constexpr const char* RotationX = "Rotation X";
inline constexpr const char* RotationY = "Rotation Y";
inline constexpr const char* RotationZ = "Rotation Z";
inline constexpr const char* Height = "Height";
inline constexpr const char* Length = "Length";
inline constexpr const char* Width = "Width";
inline constexpr const char* Diameter = "Diameter";
inline constexpr const char* Name = "Name";
inline constexpr const char* Deactivated = "Deactivated";
inline constexpr const char* Color = "Color";
inline constexpr const char* Task = "Task";
inline constexpr const char* Sketching = "Sketching";
inline constexpr const char* ClippingAttribute = "LaserscanClippingMode";
inline constexpr const char* Profile = "Profile";
inline constexpr const char* Columns = "Columns";
inline constexpr const char* Rows = "Rows";
inline constexpr const char* ReactivateItems = "Reactivate items";
inline constexpr const char* Objects = "Objects";
inline constexpr const char* Containers = "Containers";
inline constexpr const char* FileErrorMessage = "Unable to load file";
}  // namespace SketchPropertyKeys

}  // namespace qzr::sketches::properties
