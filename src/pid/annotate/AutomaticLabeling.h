#pragma once

// Automatic labels on the sheet in front: for every element of the sheet and every selected attribute one
// comment (flagged IsAutoLabeling, AttributeName = the attribute) showing the element's value, 10 units right
// of and 30 units above the centre of the element, with a leader line to it. The switch is the GUI state key
// SorviPidAutoLabeling, kept per drawing and written back into the menu when a sheet comes to the front;
// turning it off hides the labels, turning it on removes the labels of attributes no longer selected,
// rewrites those whose values changed meanwhile and adds the missing ones. The rules of which elements get
// a label are those of AutoLabelFilter.h.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/messages/Lifetime.h"
#include "math/types/Vector2.h"
#include "pid/annotate/AutoLabelFilter.h"
#include "pid/repositories/ExtendedDrawingElement.h"

namespace qzr::attributes {
class AttributeKeyManager;
}
namespace qzr::core {
class ExecutionController;
class GuiStateHandler;
class MessageManager;
}  // namespace qzr::core
namespace qzr::pid {
class SorviPidView;
}

namespace qzr::pid::annotate {

class SvgComment;

class SorviPidAutomaticLabelingController {
public:
    using ElementValues = std::map<model::elements::ElementIdentifier, LabelAttributes>;
    // Loads the named attributes of the P&ID source for every element that has them; `done` hears the
    // values on the main thread, or never when the load fails.
    using Loader =
        std::function<void(const std::vector<std::string>& names, std::function<void(ElementValues)>)>;

    // Made on first use; lives as long as the program.
    static SorviPidAutomaticLabelingController& Instance();

    // Where the controller reaches the program; unset members use the running program's services.
    struct Services {
        std::function<SorviPidView*()> CurrentView;
        // The attribute keys of the P&ID source.
        std::function<std::vector<std::string>()> AttributeKeys;
        // Attribute name → filter text of the P&ID custom attributes that carry one.
        std::function<std::map<std::string, std::string>()> FilterTexts;
        Loader LoadAttributes;
        // Runs the loads of the program's loader, used without LoadAttributes (none: nothing is loaded); the
        // viewer's installer hands the core's executor and takes it back when the viewer goes.
        core::ExecutionController* Executor = nullptr;
        // The attribute keys whose P&ID source is read without AttributeKeys and FilterTexts, and the
        // messages that hear of changed labels; the viewer's installer hands them and takes them back.
        attributes::AttributeKeyManager* Keys = nullptr;
        core::MessageManager* Messages = nullptr;
        // The GUI state whose menu switch shows a drawing's status (none: the switch is left alone).
        core::GuiStateHandler* GuiState = nullptr;
    };
    Services& Seams() { return _services; }

    std::map<std::string, std::string> Filters() const;
    std::vector<SvgComment*> CurrentLabels() const;
    std::vector<std::string> CurrentAttributes() const;
    // The keys of the P&ID source that are not selected, by name.
    std::vector<std::string> AvailableAttributes() const;
    const std::vector<std::string>& SelectedAttributes();
    std::vector<std::string>& ReadyForUpdateAttributes() { return _readyForUpdateAttributes; }

    void SetSelectedAttributesToDefault();
    // The known names among `names` (the default selection when none is); the sheets keep their labels until
    // the switch is turned on again.
    void SetSelectedAttributes(const std::vector<std::string>& names);
    bool IsSeletecedAttribute(const std::string& name) const;

    // The menu switch shows the drawing's status (without relabelling).
    void CheckViewToggleStatus(const DrawingElement& drawing);
    bool ToggleStatus(const std::string& path) const;
    bool GetToggleStatus(const std::string& path) const { return ToggleStatus(path); }
    void RemoveViewStatus(const std::string& path);

    void CreateAndToggleLabels(const std::vector<std::string>& names, bool visible);
    static void ToggleLabels(const std::vector<SvgComment*>& labels, bool visible);
    // Deletes the labels of the names as one undo step.
    void ClearLabels(const std::vector<std::string>& names, const std::vector<SvgComment*>& labels);
    void CreateLabels(const std::vector<std::string>& names, bool visible);
    void UpdateLabels(std::vector<std::string>& names);
    void UpdateLabels(std::vector<std::string>& names, const std::vector<SvgComment*>& labels);
    // A changeable attribute of a sheet element was edited.
    void UpdateAutomaticLabel(const std::string& attributeName);

    // The switch of the sheet in front changed.
    void OnToggle(bool on);

    // The sheet position of a new label of the element: its centre plus (10, 30); none without a line path.
    static std::optional<math::types::Vector2> LabelPosition(SorviPidView& view,
                                                             const model::elements::ElementIdentifier& id);

private:
    SorviPidAutomaticLabelingController();
    SorviPidView* CurrentView() const;
    std::vector<std::string> AttributeKeys() const;
    void Load(const std::vector<std::string>& names, std::function<void(ElementValues)> done);
    void CreateLabel(SorviPidView& view, const LabelAttributes& attributes,
                     const model::elements::ElementIdentifier& element, const std::string& name,
                     const std::string& value, bool visible);

    Services _services;
    bool _toggleTrigger = true;
    std::map<std::string, bool> _viewToggleStatus;
    AutomaticLabelFilters _automaticLabelFilters;
    std::map<std::string, std::vector<std::string>> _automaticLabelFilterAttributeNames;
    std::vector<std::string> _selectedAttributes;
    std::vector<std::string> _readyForUpdateAttributes;
    core::Lifetime _lifetime;
};

}  // namespace qzr::pid::annotate
