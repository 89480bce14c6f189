#pragma once

// The property entries of a sketch item that have no place in its attribute store (labels and buttons
// such as "+1 Column" of a platform), the list of one item's entries, and the fixed keys, entry identities
// and captions of every sketch item property.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "math/types/Vector3.h"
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

// Drop-down entries with a whole number and with a vector.
struct IntEntry : SketchPropertyDropdownEntry<int> {
    IntEntry(std::string key, int value) : SketchPropertyDropdownEntry<int>{std::move(key), value} {}
};
struct VectorEntry : SketchPropertyDropdownEntry<math::types::Vector3> {
    VectorEntry(std::string key, const math::types::Vector3& value)
        : SketchPropertyDropdownEntry<math::types::Vector3>{std::move(key), value} {}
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

// A group of workflow buttons. It is no entry of an item's list, and the properties views show no row
// for it.
class SketchItemWorkflowButtonGroupProperty {};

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

// The attribute keys, entry identities and captions of the sketch item properties. Some texts keep the
// blank at their start or end that stored sketches carry.
namespace SketchPropertyKeys {
// Placement.
inline constexpr const char* Position = "Position";
inline constexpr const char* PositionX = "Position X";
inline constexpr const char* PositionY = "Position Y";
inline constexpr const char* PositionZ = "Position Z";
inline constexpr const char* Scale = "Scale";
inline constexpr const char* ScaleX = "Scale X";
inline constexpr const char* ScaleY = "Scale Y";
inline constexpr const char* ScaleZ = "Scale Z";
inline constexpr const char* Rotation = "Rotation";
inline constexpr const char* RotationX = "Rotation X";
inline constexpr const char* RotationY = "Rotation Y";
inline constexpr const char* RotationZ = "Rotation Z";
inline constexpr const char* LabelRoll = "Roll";
inline constexpr const char* LabelPitch = "Pitch";
inline constexpr const char* LabelYaw = "Yaw";
inline constexpr const char* Angle = "Angle";
// Dimensions.
inline constexpr const char* Radius = "Radius";
inline constexpr const char* Height = "Height";
inline constexpr const char* Length = "Length";
inline constexpr const char* Width = "Width";
inline constexpr const char* Thickness = "Thickness";
inline constexpr const char* Diameter = "Diameter";
inline constexpr const char* Depth = "Depth";
inline constexpr const char* Junior = "Corner1";
inline constexpr const char* Senior = "Corner2";
inline constexpr const char* JuniorX = "Corner1 X";
inline constexpr const char* JuniorY = "Corner1 Y";
inline constexpr const char* JuniorZ = "Corner1 Z";
inline constexpr const char* JuniorHeight = "Corner1 Height";
inline constexpr const char* SeniorX = "Corner2 X";
inline constexpr const char* SeniorY = "Corner2 Y";
inline constexpr const char* SeniorZ = "Corner2 Z";
inline constexpr const char* SeniorHeight = "Corner2 Height";
// Item state.
inline constexpr const char* Name = "Name";
inline constexpr const char* Deactivated = "Deactivated";
inline constexpr const char* Color = "Color";
inline constexpr const char* Opacity = "Opacity";
inline constexpr const char* ButtonToggleOpacity = "Toggle Opacity";
inline constexpr const char* Task = "Task";
inline constexpr const char* Sketching = "Sketching";
inline constexpr const char* ClippingAttributeDisplay = "LaserscanClipping";
inline constexpr const char* ClippingAttribute = "LaserscanClippingMode";
// Steel and platforms.
inline constexpr const char* Profile = "Profile";
inline constexpr const char* Columns = "Columns";
inline constexpr const char* Rows = "Rows";
inline constexpr const char* Levels = "Levels";
inline constexpr const char* Sections = "Sections";
inline constexpr const char* ReactivateItems = "Reactivate items";
inline constexpr const char* Platform = "Platform ";
// Piping.
inline constexpr const char* EndPreparation = "End Preparation";
inline constexpr const char* NodeType = "Node type";
inline constexpr const char* PipeClass = "Pipe class";
inline constexpr const char* PipeIsolationType = "Isolation type";
inline constexpr const char* PipeIsolationThickness = "Isolation thickness";
inline constexpr const char* FirstPipeDiameter = "FirstDiameter";
inline constexpr const char* SecondPipeDiameter = "SecondDiameter";
inline constexpr const char* PipeLength = "Pipe Length";
inline constexpr const char* PropertyPipeLength = "Pipe length";
inline constexpr const char* PropertyRun = "Run ID";
inline constexpr const char* ValveDirection = "Direction";
inline constexpr const char* OperatorLength = "Operator Length ";
inline constexpr const char* ValveLength = "Valve Length ";
inline constexpr const char* FilterLength = "Filter Length";
inline constexpr const char* ValveOperator = "Operator";
inline constexpr const char* FlangeVariant = "Flange";
inline constexpr const char* FlangeType = "Type";
inline constexpr const char* ElbowDirection = "Elbow Direction";
inline constexpr const char* LabelDeleteRun = "Delete Run";
inline constexpr const char* ButtonDeleteRun = "Delete";
// Workflow buttons.
inline constexpr const char* LabelFinishWorkflow = "Workflow";
inline constexpr const char* ButtonFinish = "Finish";
inline constexpr const char* LabelCancelWorkflow = "Workflow";
inline constexpr const char* ButtonCancel = "Cancel";
inline constexpr const char* LabelWorkflow = "";
inline constexpr const char* ButtonGroupWorkflow = "Workflow";
// Spheres, markers and images.
inline constexpr const char* LabelJump = "Jump";
inline constexpr const char* ButtonJumpIntoSphere = " into";
inline constexpr const char* ButtonJumpOutOfSphere = " out of";
inline constexpr const char* ButtonCreateMarker = "Create 3D Marker";
inline constexpr const char* LabelChooseImage = "Image";
inline constexpr const char* ButtonChooseImage = "...";
inline constexpr const char* ButtonCreatePanorama = "...";
inline constexpr const char* FileErrorMessage = "Unable to load file";
inline constexpr const char* ButtonJumpToNext3DMarker = "Jump to next 3D Marker";
inline constexpr const char* ButtonJumpToMainSphere = "Jump to main sphere";
inline constexpr const char* ButtonToggleViewMode = "Toggle sphere view";
inline constexpr const char* ButtonCalculateSpherePosition = "Calculate position";
// Captions of the sphere buttons.
inline constexpr const char* SetSphereByNameButton = "Sphere by filename";
inline constexpr const char* ButtonPlus10 = "+10";
inline constexpr const char* ButtonMinus10 = "-10";
// The counts of a container item.
inline constexpr const char* Objects = "Objects";
inline constexpr const char* Containers = "Containers";
}  // namespace SketchPropertyKeys

}  // namespace qzr::sketches::properties
