#pragma once

// The start screen's list of the projects opened before and those saved on the device, one line each,
// with the marks online, saved, outdated, invalid, needs a login and loading, and the buttons to open,
// save or refresh, remove the saved copy, copy the path into the path field and remove the project.
// While the device has a network, each project is checked in the background and its marks follow.

#include <QFrame>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "model/projects/ProjectFlags.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace qzr::shell {

class ModelSelector;
class ProjectsViewer;

class ProjectLineItem final : public QFrame {
    Q_OBJECT
public:
    explicit ProjectLineItem(QWidget* parent);

    void Initialize(ProjectsViewer* projectsViewer, std::string path, model::projects::ProjectFlags flags);
    // Marks, then buttons, then the status text.
    void UpdateFlags(model::projects::ProjectFlags flags);
    // Shows the action buttons in place of the menu button, or the reverse.
    void SetToggleActive(bool value);

    // The line's buttons: open, remove the project (asked first), save to the device (or refresh the
    // saved copy), remove the saved copy, copy the path into the path field.
    void OnClick();
    void OnDelete();
    void OnDownload();
    void OnClearLocal();
    void OnClone();

    model::projects::ProjectFlags Flags() const { return _flags; }
    const std::string& Path() const { return _path; }

    QLabel* TextComponent;
    QLabel* OnlineIcon;
    // In place of the online mark for a package in a folder of this device.
    QLabel* FolderIcon;
    QLabel* CachedIcon;
    QLabel* OutdatedIcon;
    QLabel* InvalidIcon;
    QLabel* LoadingIcon;
    QLabel* AuthenticateIcon;
    QWidget* ButtonsPanel;
    QToolButton* MenuButton;
    QPushButton* OpenButton;
    QPushButton* DownloadButton;
    QPushButton* ClearLocalButton;
    QPushButton* CloneButton;
    QPushButton* DeleteButton;
    QLabel* StatusText;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    ProjectsViewer* _projectsViewer = nullptr;
    std::string _path;
    model::projects::ProjectFlags _flags = model::projects::ProjectFlags::None;
};

class ProjectsViewer final : public QWidget {
    Q_OBJECT
public:
    // `selectionTarget` receives copied paths.
    ProjectsViewer(ModelSelector* modelSelector, QLineEdit* selectionTarget, QWidget* parent);

    // Makes the line of one project; a plain line unless replaced before the list is filled.
    std::function<ProjectLineItem*(QWidget* parent)> ProjectTemplate;
    ~ProjectsViewer() override;

    void Refresh();
    void SetProjectCached(const std::string& path, bool cached);
    void SetProjectOutdated(const std::string& path, bool outdated);
    void SetProjectLoading(const std::string& path, bool loading);
    void RemoveProject(const std::string& path);
    void LoadModel(const std::string& path);
    // Asks first; only Yes removes the project.
    void DeleteModel(const std::string& path);
    void CacheModel(const std::string& path);
    void DeleteCache(const std::string& path);
    void CloneModel(const std::string& path);

    // The line of a project, or null.
    ProjectLineItem* Line(const std::string& path) const;
    std::vector<std::string> Paths() const;
    bool IsChecking(const std::string& path) const;

private:
    void SetFlag(const std::string& path, model::projects::ProjectFlags flag, bool set);
    core::Routine CheckModel(std::string url, bool hasSavedCopy);
    void EndCheck(const std::string& url);

    ModelSelector* _modelSelector;
    QLineEdit* _selectionTarget;
    QVBoxLayout* _targetContainer;
    // Both keyed by project path, compared as folders.
    std::vector<std::pair<std::string, ProjectLineItem*>> _projects;
    std::vector<std::pair<std::string, core::RoutineHandle>> _ongoingChecks;
};

}  // namespace qzr::shell
