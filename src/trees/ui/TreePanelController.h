#pragma once

// The object tree panel: the user object tree in its view, with the main button row (add object,
// remove, undo, redo, save, open) and the save row (save the ticked objects, cancel), the quick actions of
// the row under the pointer and the add-object button. It connects the tree manager's events to the view,
// turns the user's requests into the tree manager's actions, and asks before the program closes while
// anything of the tree has unsaved changes.

#include <QIcon>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "core/jobs/Routine.h"
#include "core/messages/Event.h"
#include "platform/access/RequestPath.h"
#include "trees/IBaseQZRObject.h"
#include "trees/ui/TreePanelServices.h"

class QToolButton;

namespace qzr::shell {
struct ApplicationWantsToQuitEventArgs;
}

namespace qzr::trees {

class AddObjectButton;
class ObjectsTreeView;
class QuickActionsPanel;
class TreeManager;
class SaveLoadManager;

// An offered kind: its icon and the term of its name in the add-object menu.
struct ImageMapping {
    ObjectTypes Type = ObjectTypes::None;
    QIcon Image;
    std::string Text;
};

// The kinds with their icons and names, in the add-object menu's order.
std::vector<ImageMapping> DefaultImageMappings();

class TreePanelController final : public QWidget {
    Q_OBJECT
public:
    // Asks for a file to save to (`save`, extension "qzrf") or to open (extensions joined by "|"); none
    // when the user cancels. Without one set, the shell's file chooser asks.
    using FileChooser =
        std::function<std::optional<std::string>(QWidget* parent, bool save, const std::string& extensions)>;

    // Works with `services` (RegisteredTreePanelServices gives the registered ones). A duplicate kind in
    // `imageMappings` is an argument error.
    explicit TreePanelController(TreePanelServices services,
                                 std::vector<ImageMapping> imageMappings = DefaultImageMappings(),
                                 QWidget* parent = nullptr);
    ~TreePanelController() override;

    ObjectsTreeView* TreeView = nullptr;
    QuickActionsPanel* QuickActions = nullptr;
    AddObjectButton* AddButton = nullptr;
    QToolButton* RemoveButton = nullptr;
    QToolButton* UndoButton = nullptr;
    QToolButton* RedoButton = nullptr;
    QToolButton* SaveButton = nullptr;
    QToolButton* LoadButton = nullptr;
    QToolButton* ConfirmSaveButton = nullptr;
    QToolButton* CancelSaveButton = nullptr;
    QWidget* MainButtonPanel = nullptr;
    QWidget* SaveButtonPanel = nullptr;
    const TreePanelServices& Services() const { return _services; }
    const std::vector<ImageMapping>& ImageMappings() const { return _imageMappings; }
    const std::map<ObjectTypes, ImageMapping>& Images() const { return _images; }
    QIcon IconOf(ObjectTypes type) const;

    core::Event<ObjectPtr, ObjectTypes> OnAddObject;
    core::Event<ObjectPtr> OnRemoveObject;
    core::Event<ObjectPtr, std::string> OnRenameObject;
    core::Event<ObjectPtr, ObjectPtr, int> OnMoveObject;
    core::Event<> OnUndo;
    core::Event<> OnRedo;
    core::Event<ObjectPtr, ObjectPtr, int> OnCopyObject;
    core::Event<ObjectPtr, ObjectPtr, int> OnReferenceObject;

    // Shows the tree of `manager`, follows its events and sends it the requests; registers the panel.
    // The manager must stay registered while bound; a panel whose manager left the locator lets go of it.
    void Bind(TreeManager& manager);
    void Unbind();
    // The bound manager while it is still the registered one, else null.
    TreeManager* Manager() const;
    // The manager it was bound to, registered or not (compared, never used).
    const TreeManager* BoundManager() const { return _treeManager; }

    void AddObject(ObjectTypes type);
    void RemoveObject();
    void RenameObject(const ObjectPtr& obj, const std::string& newName);
    void Undo() { OnUndo.Invoke(); }
    void Redo() { OnRedo.Invoke(); }
    void UndoEnabled(bool enabled);
    void RedoEnabled(bool enabled);
    void Save();
    void SetSaveMode(bool active);
    void ConfirmSave();
    void CancelSave();
    void Load();
    void UpdateSelectionState();
    void UpdateAddButton();
    void OnEditNode(const ObjectPtr& obj);
    // The workflow root's row ("TAV - " and the server) is shown exactly while the configuration names a
    // workflow server connection.
    void SynchronizeTavNode();
    // The exit guard: asks to save, close without saving or stay when something is unsaved.
    core::Routine ApplicationWantsToQuit(shell::ApplicationWantsToQuitEventArgs& args);

    void SetFileChooser(FileChooser chooser) { _chooser = std::move(chooser); }

private:
    void BindTreeViewToManager();
    void UnbindTreeViewToManager();
    void AddRecursive(const ObjectPtr& parent, const ObjectPtr& obj);
    // Runs a request of the panel against the manager; an error is logged and shown.
    void Guarded(const std::function<void(TreeManager&)>& request);

    TreePanelServices _services;
    std::vector<ImageMapping> _imageMappings;
    std::map<ObjectTypes, ImageMapping> _images;
    TreeManager* _treeManager = nullptr;
    bool _registered = false;
    std::vector<std::uint64_t> _managerTokens;
    std::vector<std::uint64_t> _panelTokens;
    int _quitToken = -1;
    std::uint64_t _settingsToken = 0;
    bool _settingsSubscribed = false;
    std::uint64_t _tabToken = 0;
    FileChooser _chooser;
    // `share`, for a save, is the dialog's share action: it gets the path the user chose to share. While a
    // remote browser client holds control its own dialog answers and `forClient` gets its file (an upload,
    // or the download to send).
    void AskForFile(bool save, const std::string& extensions, std::function<void(std::string path)> chosen,
                    std::function<void(const std::string& path)> share,
                    std::function<void(platform::RequestPath file)> forClient);
};

}  // namespace qzr::trees
