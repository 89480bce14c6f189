#pragma once

// The sketch panel, a dock beside the 3D view that is shown exactly while a sketch tab is in front: the
// create toggles of the item kinds (on, the next click into the view creates that kind there; dragged into
// the view, a preview follows the pointer and the drop creates the item there), the edit
// mode toggles (usable while the selection allows their mode), the multi-select and touch input toggles,
// the buttons that hide the selected model objects, show or hide again what the sketch hides, and copy the
// selected items in place, the sketch item catalogue, and below them the sketch tree with the properties
// of the selected item. The panel follows the tab bar through the sketch views: SketchViewsController opens
// a sketch in a new tab, renames its tab (RenameTab), and switches sketch mode as the tabs change and close.

#include <functional>
#include <memory>
#include <vector>

#include <QDockWidget>
#include <QPointer>
#include <QToolButton>

#include "core/messages/Lifetime.h"
#include "core/messages/MessageManager.h"
#include "shell/SketchItemSelectionChangeData.h"
#include "sketches/items/SketchItemType.h"

class QAbstractButton;
class QMainWindow;
class QVBoxLayout;

namespace qzr::core {
class ExecutionController;
}
namespace qzr::platform {
class IMessageBoxService;
}
namespace qzr::engine {
class EngineView;
}
namespace qzr::model {
class ModelFilePathProvider;
}

namespace qzr::sketches {

class SketchCatalogueView;
class SketchPanel;
class SketchViewsController;

// An edit-mode toggle of the panel (a checkable QToolButton does the work): on while its mode is the edit
// mode, and a click switches the mode.
struct SketchEditModesToggleGroupButton {
    items::SketchEditMode Mode;
    QToolButton* toggle;
};

// How a conditional toggle looks while its mode is not allowed: greyed out, or gone from the panel.
enum class NonActiveBehaviour { Disabled = 0, Deactivated = 1 };

// An edit-mode toggle usable only while the selected sketch item allows its mode; with no item selected
// it is usable when VisibleByDefault.
struct SketchConditionalToggleGroupButton : SketchEditModesToggleGroupButton {
    qzr::sketches::NonActiveBehaviour NonActiveBehaviour = qzr::sketches::NonActiveBehaviour::Disabled;
    bool VisibleByDefault = true;
    // Usable or not: greyed out (Disabled) or hidden (Deactivated).
    void ShowButton(bool show) const;
};

// A create toggle of one item kind (a checkable QToolButton does the work): on, the next click into the
// view creates that kind there; with ShowPreviewItem it can also be dragged into the view, where a
// half-transparent preview follows the pointer and the drop creates the item.
struct CreateSketchToggle {
    items::SketchItemType Type;
    bool ShowPreviewItem = true;
    QToolButton* Button = nullptr;
};

// The multi-select toggle (a checkable QToolButton does the work): shows whether clicks add to the
// selection, and a click switches that.
class SelectModeToggle final : public QToolButton {
public:
    using QToolButton::QToolButton;
    void ChangeSelectMode();
    // Shows the flag in force.
    void Sync();
};

// The touch input toggle (a checkable QToolButton does the work): usable only on a device with both a
// touch screen and a mouse; a click makes the sketch treat the device as a touch device or not.
class SketchInputModeToggle final : public QToolButton {
public:
    using QToolButton::QToolButton;
    void ChangeInputMode();
    void Sync();
};

// A button that shows or hides again (ShouldShow) the model objects the sketch in front hides or stands in
// for with its items (a QToolButton does the work).
class SketchItemDeletedVisibilityButton final : public QToolButton {
public:
    SketchItemDeletedVisibilityButton(bool shouldShow, QWidget* parent)
        : QToolButton(parent), ShouldShow(shouldShow) {}
    const bool ShouldShow;
};

// The button that makes the selected model pipes and fittings sketch pipes of the sketch in front, hiding
// them, as one undo step (a QToolButton does the work).
class SketchItemPipeConverterButton final : public QToolButton {
public:
    SketchItemPipeConverterButton(std::function<SketchViewsController*()> views, QWidget* parent);
    void Convert();

private:
    std::function<SketchViewsController*()> _views;
};

// The button that makes the selected model objects one sketch item standing for them (asking whether it
// refers to them or copies them), or with only sketch items selected copies those in place (a QToolButton
// does the work). ShowSource: the objects stay shown beside the new item.
class SketchItemConverterButton final : public QToolButton {
public:
    SketchItemConverterButton(std::function<SketchViewsController*()> views, QWidget* parent);
    void Convert();
    // The selected sketch items copied and pasted where they are.
    void CopySketchItem();
    bool ShowSource = false;

private:
    std::function<SketchViewsController*()> _views;
};

class SketchTabController final : public QDockWidget {
public:
    using PathsSource = std::function<std::shared_ptr<const model::ModelFilePathProvider>()>;

    // `views` gives the sketch workspace while it is there; `paths` the open package's files (none before
    // one is open); `messages` the message bus the panel hears the sketch modes on (none: it hears none);
    // `jobs` the job executor the catalogue reads the package's files with; `boxes` the message boxes.
    SketchTabController(QMainWindow& window, std::function<SketchViewsController*()> views, PathsSource paths,
                        std::function<core::MessageManager*()> messages,
                        std::function<core::ExecutionController*()> jobs,
                        std::function<platform::IMessageBoxService*()> boxes);
    ~SketchTabController() override;

    // Shows the panel and lets it be used, or hides it.
    void SetActive(bool on);
    // Follows the sketch in front, the create and edit modes and what the selection allows; loads the
    // catalogue once a package is open. Called once a frame.
    void Update();

    SketchCatalogueView& CatalogueView() { return *_catalogue; }
    // Where the sketch tree and the property view of the selected item stand.
    QWidget* TreeSlot() const { return _treeSlot; }
    // The tree and the property view, made once the sketch workspace is there (none before).
    SketchPanel* Panel() const;

    // The create mode announced on the message bus: the toggle of that kind is on, every other off, and
    // none of them acts on its change.
    void OnSketchMode(items::SketchItemType type);
    void OnSketchEditModeChange(items::SketchEditMode mode);
    // The conditional edit toggles follow the selected item: usable while it allows their mode, or by
    // their default with nothing selected.
    void OnSketchItemSelectionChange(const shell::SketchItemSelectionChangeData& data);

private:
    // Opens the package's sketch item catalogue once one is open (a sketch in front, or a sketch being
    // loaded asks for its symbol workbooks).
    void LoadCatalogue();
    // A button whose text and tooltip are the terms `textTerm` and `tipTerm` (its "{0}" the text).
    QToolButton* AddButton(QWidget* parent, const char* name, const char* textTerm, const char* tipTerm,
                           bool checkable);
    static void Dress(QToolButton& button, const char* name, const char* textTerm, const char* tipTerm,
                      bool checkable);
    void Listen();
    void FollowSelection(bool selected);
    // Makes the tree and property view for the workspace, a new one for each workspace.
    void FollowWorkspace(SketchViewsController* views);

    std::function<SketchViewsController*()> _views;
    PathsSource _paths;
    std::function<core::MessageManager*()> _messages;
    std::function<core::ExecutionController*()> _jobs;
    std::vector<CreateSketchToggle> _createToggles;
    std::vector<SketchConditionalToggleGroupButton> _editToggles;
    SelectModeToggle* _selectMode = nullptr;
    SketchInputModeToggle* _inputMode = nullptr;
    QToolButton* _hide = nullptr;
    SketchItemDeletedVisibilityButton* _showHidden = nullptr;
    SketchItemDeletedVisibilityButton* _hideHidden = nullptr;
    SketchItemConverterButton* _copy = nullptr;
    SketchItemPipeConverterButton* _toPipes = nullptr;
    SketchCatalogueView* _catalogue = nullptr;
    QWidget* _treeSlot = nullptr;
    QPointer<SketchPanel> _panel;
    SketchViewsController* _panelFor = nullptr;
    core::OwnerToken _panelForAlive;
    bool _silent = false;
    bool _listening = false;
    std::shared_ptr<int> _owner = std::make_shared<int>(0);
    std::vector<core::ListenerHandle> _listeners;
};

}  // namespace qzr::sketches
