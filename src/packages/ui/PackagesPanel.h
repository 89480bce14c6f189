#pragma once

// The packages panel: the tree of package folders and packages with their object counts, the commands
// that load, save, create, delete and duplicate them, the commands that select, show, hide or highlight
// what a package finds, and the condition editor of the current package with its attribute condition
// pop-up. Both trees are `QTreeWidget`s: the packages tree (`PackagesTreeView`) shows a
// `BasePackageItem` of the `PackagesTree` in each row (`PackageTreeViewComponent`, a `QTreeWidgetItem`),
// the conditions tree (`ConditionsTreeView`) the current package's conditions; files are read and written
// through the `PackagesIOManager`.

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "core/jobs/ExecutionController.h"
#include "packages/PackageExecutor.h"
#include "packages/PackagesTree.h"
#include "platform/access/RequestPath.h"

namespace qzr::attributes {
class AttributeKeyManager;
}
namespace qzr::model::elements {
class MasterElementStorage;
}
namespace qzr::model::render {
class BackgroundColorController;
}
namespace qzr::platform {
class IFileDownloaderFactory;
class IMessageBoxService;
}  // namespace qzr::platform
namespace qzr::shell {
class FileChooserManager;
}

class QTreeWidget;
class QTreeWidgetItem;
class QPushButton;
class QMainWindow;

namespace qzr::packages {

class AttributeConditionItem;
class AttributeConditionUIHandler;
class ConditionsTreeView;
class PackageVolumeManager;
class VolumeConditionItem;

// What the panel works with beside its packages, each asked when it is used (null while it is not there:
// the command then does what it can without it).
struct PackagesPanelServices {
    // Runs the panel's jobs (none: the packages are not counted or run).
    std::function<core::ExecutionController*()> Executor;
    // The window's boxes (none: messages are logged, questions answered yes) and file chooser.
    std::function<platform::IMessageBoxService*()> Boxes;
    std::function<shell::FileChooserManager*()> FileChooser;
    // The 3D view's box of a volume condition, and its highlight of a package.
    std::function<PackageVolumeManager*()> Volumes;
    std::function<model::render::BackgroundColorController*()> Background;
    // The loaded model's elements and attribute keys.
    std::function<model::elements::MasterElementStorage*()> Elements;
    std::function<attributes::AttributeKeyManager*()> Keys;
};

class PackagesPanel final : public QWidget {
    Q_OBJECT

public:
    // Its packages select in `selection` and new conditions start from it; the selection outlives the panel.
    PackagesPanel(interaction::Selection& selection, PackagesPanelServices services,
                  QWidget* parent = nullptr);
    ~PackagesPanel() override;

    const std::shared_ptr<PackagesTree>& Tree() const { return _tree; }

    // Asks for a package file ("xlsx|json") and loads it.
    void LoadPackages();
    // Reads a package file and adds its packages; the messages of a faulty file are shown and nothing
    // of it is taken. False when nothing was added.
    bool LoadFile(const std::string& path, std::string* error = nullptr);
    // Asks for a file and writes every folder and package to it.
    void SavePackages();
    bool SaveFile(const std::string& path, std::string* error = nullptr);
    // Reads the bytes of a package file named by `url` (".json" or ".xlsx"); as LoadFile.
    bool LoadContent(const std::string& url, const std::string& bytes, std::string* error = nullptr);
    // Fetches package files (the model's default ones) and adds the packages of each that exists.
    void TryLoadDefaultPackageFiles(std::shared_ptr<platform::IFileDownloaderFactory> downloaders,
                                    std::vector<platform::RequestPath> files);

    void CreatePackage();
    void CreateFolder();
    void DeleteItem();
    void DuplicatePackage();
    void StartPackageExecutor(PackageExecutor::Mode mode);
    void HighlightPackage(bool on);
    void ShowOnlyPackage(bool backupCurrentStatus);
    void RestoreVisibility();

    // The row's item; none for no row.
    BasePackageItem* CurrentPackageItem() const;
    void SelectTreeNode(const BasePackageItem* item);

    // Opens the package's row with its conditions and lets the package and condition buttons act (a
    // package object of the object tree is edited here).
    void SelectPackage(const BasePackageItem* item);
    // Every package and condition button can act, or none.
    void EnableButtons(bool enabled);
    // The buttons for what the row `item` (none: no row) is: a folder, a proxy (the Unassigned row) or a
    // package; those that need a package act while the tree holds one, and the condition buttons wait
    // for a condition.
    void EnablePackageSelectionButtons(const BasePackageItem* item);
    void EnableConditionSelectionButtons(const IPackageCondition* condition);

    // The attribute condition pop-up: opened on the item's condition, or (none) for a new condition.
    void OpenAttributeConditionPopup(AttributeConditionItem* item);
    // A new attribute condition: the pop-up opens on the Uid (of the one selected object).
    void OnCreateAttributeCondition();
    QWidget* AttributeConditionPopup() const;
    void AddGroupCondition();
    void AddNearnessCondition();
    void AddVolumeCondition();
    void DeleteCondition();
    void SelectCondition(const IPackageCondition* condition);
    // The panel closes: the attribute pop-up, the condition selection and the highlight end.
    void ResetTestingState();

private:
    void Rebuild();
    // What the panel's package evaluations read of the program.
    PackageServices Evaluation() const;
    // Queues a job the panel stops when it goes.
    void EnqueueJob(std::shared_ptr<core::IExecutable> job);
    void RefreshTexts();
    // Chooses the row of a new folder or package and starts its renaming.
    void StartRenaming(BasePackageItem& created);
    void ShowConditions();
    // The window's file chooser; none without a window.
    shell::FileChooserManager* FileChooser() const;
    void ShowMessage(const std::string& text, const std::string& title);
    // Under the error title.
    void ShowError(const std::string& text);
    PackageDefinition* CurrentPackage() const;
    IPackageCondition* CurrentCondition() const;
    void ConditionChanged();
    // Shows the box of the volume condition in the 3D view; none hides it.
    void ShowVolume(VolumeConditionItem* item);
    // A dragged row dropped onto `target` (none: the tree's empty area).
    void DropPackageRow(QTreeWidgetItem* target);

    PackagesPanelServices _services;
    std::shared_ptr<PackagesTree> _tree;
    std::shared_ptr<PackageExecutor> _packageExecutor;
    std::vector<std::weak_ptr<core::IExecutable>> _jobs;
    QTreeWidget* _packages = nullptr;
    ConditionsTreeView* _conditions = nullptr;
    AttributeConditionUIHandler* _popup = nullptr;
    bool _rebuilding = false;
    std::vector<core::RoutineHandle> _fetches;
    std::vector<QPushButton*> _packageButtons;
    std::vector<QPushButton*> _folderButtons;
    std::vector<QPushButton*> _proxyButtons;
    std::vector<QPushButton*> _anyPackagesButtons;
    std::vector<QPushButton*> _conditionButtons;
};

}  // namespace qzr::packages
