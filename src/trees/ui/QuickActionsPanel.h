#pragma once

// The controls of the object tree panel that depend on a row's kind: the quick actions strip that
// attaches to the row under the pointer (or the selected row on a touch screen) and offers the actions the
// row's object declares, the four-way show toggle of objects that show or hide their content as a whole,
// and the add-object button, whose menu offers the kinds the selected object may hold in the current tab.

#include <QIcon>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/messages/Event.h"
#include "trees/IBaseQZRObject.h"

class QMenu;

namespace qzr::trees {

class ObjectsTreeView;
struct ObjectsTreeNode;
class TreePanelController;
class ObjectAvailabilityMapping;
struct ImageMapping;

// Shows a subtree's shown state (all, none, partly) and switches it: all becomes none, none all, partly
// the state of the layout's choice.
class FourWayShowToggle final : public QToolButton {
    Q_OBJECT
public:
    explicit FourWayShowToggle(QWidget* parent = nullptr);

    ShownStatuses Status() const { return _status; }
    // Hidden for None; otherwise the icon shows the state.
    void SetStatus(ShownStatuses status);
    ShownStatuses StatusOnPartialClick = ShownStatuses::Shown;
    // Raised on a click with true when the new state is Shown.
    core::Event<bool> OnClicked;

private:
    void Click();

    ShownStatuses _status = ShownStatuses::None;
};

class QuickActionsPanel final : public QWidget {
    Q_OBJECT
public:
    QuickActionsPanel(ObjectsTreeView& view, QWidget* parent);
    ~QuickActionsPanel() override;

    QToolButton* Save;
    QToolButton* Edit;
    QToolButton* View;
    QToolButton* Show;
    QToolButton* Select;
    FourWayShowToggle* ShowProxy;
    QToolButton* CommentSpecificShow;
    QToolButton* TavRootSpecificLogin;
    QToolButton* TavRootSpecificSetView;
    QToolButton* TavRootSpecificSaveAll;

    bool Active() const { return _active; }
    void SetActive(bool value);
    // Attaches to the row and sets the controls up for its object.
    void Assign(const ObjectsTreeNode& row);
    // Detaches when attached to that row.
    void DeAssign(const ObjectsTreeNode* row);
    const ObjectsTreeNode* CurrentRow() const { return _currentAssignedComponent; }
    // Follows the row's place after the view scrolled or changed.
    void Place();
    QWidget* Control(ActionTypes action) const;

private:
    void Clear();

    ObjectsTreeView& _view;
    std::map<ActionTypes, QWidget*> _buttons;
    const ObjectsTreeNode* _currentAssignedComponent = nullptr;
    ObjectPtr _object;
    std::uint64_t _statusToken = 0;
    std::uint64_t _proxyToken = 0;
    bool _active = true;
};

// One choice of the add-object menu: the kind's localised name and icon, and the kind.
struct AddObjectOption {
    std::string Text;
    QIcon Image;
    ObjectTypes Type = ObjectTypes::None;

    static AddObjectOption FromMapping(const ImageMapping& mapping);
};

// The add-object button: a click adds the kind it shows, its menu offers every kind the selected object
// may hold here and adds the chosen one.
class AddObjectButton final : public QToolButton {
    Q_OBJECT
public:
    explicit AddObjectButton(TreePanelController& controller, QWidget* parent = nullptr);

    ObjectTypes CurrentType() const { return _currentType; }
    QMenu* Dropdown() const { return _menu; }
    // The kinds the menu offers, in its order.
    std::vector<ObjectTypes> Offered() const;
    const std::vector<AddObjectOption>& Options() const { return _offered; }
    core::Event<ObjectTypes> OnCreateObject;

    void Refresh();
    void OnObjectSelected(int index);
    void CreateObject();
    void SetInteractable(bool active);

private:
    TreePanelController& _controller;
    QMenu* _menu;
    std::vector<AddObjectOption> _offered;
    ObjectTypes _currentType = ObjectTypes::Folder;
};

}  // namespace qzr::trees
