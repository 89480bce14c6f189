#pragma once

// The animation editor as a dock below the 3D view: the button bar, the tree of sketches, items and
// attributes with a value field per attribute, and beside it the timeline (or the transition curves of
// the selected attribute). "Create animation" in the menu opens it on the open animation, or a new one.
// The items come from the animation service's scene: in the program the selected points of interest and
// sketch items, and the animated camera, whose values the view's camera follows.

#include <QDockWidget>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/messages/Lifetime.h"
#include "core/state/ConfigKey.h"
#include "interaction/selection/Selection.h"
#include "platform/access/RequestPath.h"
#include "tools/animation/AnimationEditorController.h"
#include "tools/ui/AnimationPanelServices.h"
#include "tools/ui/AnimationTimelineView.h"

class QComboBox;
class QLabel;
class QLayout;
class QLineEdit;
class QMainWindow;
class QMimeData;
class QPainter;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace qzr::engine {
class SceneObject;
}
namespace qzr::shell {
class CommandTable;
class ColorPickerManager;
class DoubleClickHandler;
}  // namespace qzr::shell

namespace qzr::tools {

class AnimationCurveView;
class AnimationEditorPanel;
class CameraPreview;
class TimestampDeleter;
class TimestampDragDropTrigger;

class AnimationEditorPanel final : public QDockWidget {
public:
    AnimationEditorPanel(QWidget* parent, AnimationPanelServices services);
    ~AnimationEditorPanel() override;

    // Edits the manager's open animation (a new one without): the scene gives the items. The manager
    // and the scene outlive the editing (Close ends it).
    void Open(std::shared_ptr<animation::AnimationPersistenceManager> manager,
              std::shared_ptr<animation::IAnimationScene> scene);
    // The service of the loaded model with the program's items; false (and said) without a model.
    bool OpenLoadedModel();
    void Close();
    void SaveFile(const std::string& path);
    // Asks where to save the animation (the file chooser), then saves it there.
    void AskSaveFile();
    // Sends the animation to a remote browser client as the download `target`.
    void SendFile(const platform::RequestPath& target);

    animation::AnimationEditorController* Controller() { return _controller.get(); }
    AnimationTimelineView* TimelineView() const { return _timeline; }
    QTreeWidget* Tree() const { return _tree; }
    QTreeWidgetItem* TreeItem(const animation::ItemTree* item) const;
    QLineEdit* ValueField(const animation::AnimationParameter* parameter) const;
    QPushButton* Button(const char* objectName) const;
    QComboBox* CalcMode() const { return _calcMode; }
    QLabel* NameText() const { return _name; }
    QLabel* Status() const { return _status; }
    AnimationCurveView* Curves() const { return _curves; }
    // The picture of the animated camera's view, shown while the camera takes part.
    CameraPreview* Preview() const { return _preview; }
    // The tree row heights and offset the timeline rows follow.
    int RowTop(const animation::ItemTree* item) const;
    int RowHeight() const;

    // The bar's time stamp buttons.
    TimestampDragDropTrigger* TimestampTrigger() const { return _timestampTrigger; }
    TimestampDeleter* Deleter() const { return _timestampDeleter; }
    // The timeline in place of the curves.
    void ShowTimeline();
    // "Add time stamp" let go on the timeline at `at`: a field there asks for the new time stamp's name
    // (only a name not yet taken), which makes it at the trigger's drop position.
    void DropTimestampTrigger(TimestampDragDropTrigger& trigger, const QPoint& at);

    // Redraws from the controller (buttons, texts, timeline); rebuilds the tree first with `rows`.
    void Refresh(bool rows);
    // An attribute row dragged from the attributes panel: whether it can be dropped, and its drop, which
    // adds that attribute of the first selected item as a row.
    static bool CanDrop(const QMimeData* data);
    bool Drop(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The constructor's steps: the name and status row, the bar of buttons and options, the tree beside
    // the timeline and curves (in a stack) and the camera preview; then the tree's, the bar's actions', the
    // options' and the closing and player buttons' connections.
    QLayout* BuildTitleRow(QWidget& content);
    void BuildButtonBar(QWidget& content);
    QWidget* BuildEditorArea(QWidget& content);
    void ConnectTree();
    void ConnectActions();
    void ConnectOptions();
    void ConnectDocking();
    // Refuses a save while another animation is the current one.
    void CheckStillCurrent() const;
    void RebuildTree();
    // A truth value is switched, a colour picked, while the playhead is on the row's key.
    void FieldDoubleClicked(animation::AnimationParameter& parameter);
    // The value field of an input: a drag slider on it, and a double-click handler its clicks go to.
    void EquipField(QLineEdit& field, animation::AnimationParameter& parameter);
    void DropFieldClicks();
    // The colour pickers a colour value is picked with (none without them).
    shell::ColorPickerManager* ColorPickers() const;
    // The animation's GUI state keys follow the editor.
    void SetState(core::ConfigKey key, bool value);

    AnimationPanelServices _services;
    std::shared_ptr<animation::AnimationPersistenceManager> _manager;
    std::shared_ptr<animation::IAnimationScene> _scene;
    std::unique_ptr<animation::AnimationEditorController> _controller;
    // The scene's selection: a point selected in the view selects its row.
    interaction::SelectionSubscription _sceneSelection;
    core::Event<>::Token _changedToken = 0;
    core::Event<>::Token _rowsToken = 0;
    QTreeWidget* _tree = nullptr;
    QStackedWidget* _stack = nullptr;
    AnimationTimelineView* _timeline = nullptr;
    AnimationCurveView* _curves = nullptr;
    CameraPreview* _preview = nullptr;
    QComboBox* _calcMode = nullptr;
    QLineEdit* _delay = nullptr;
    QLabel* _name = nullptr;
    QLabel* _status = nullptr;
    QWidget* _buttons = nullptr;
    TimestampDragDropTrigger* _timestampTrigger = nullptr;
    TimestampDeleter* _timestampDeleter = nullptr;
    std::map<const animation::ItemTree*, QTreeWidgetItem*> _items;
    std::map<const animation::AnimationParameter*, QLineEdit*> _fields;
    // Each value field's double-click handler, on a scene object of the panel's own.
    engine::SceneObject* _fieldClickObject = nullptr;
    core::OwnerToken _fieldClickObjectAlive;
    std::map<const QLineEdit*, shell::DoubleClickHandler*> _fieldClicks;
    bool _refreshing = false;
};

// Adds the editor to the window and the menu's "Create animation", a row of `commands`, which outlives
// the window. (Defined with the other window parts' installers in ToolsUiInstaller.cpp.)
AnimationEditorPanel* InstallAnimationEditor(QMainWindow& window, shell::CommandTable& commands);

}  // namespace qzr::tools
