/*
 * Lists the recent and saved projects as lines with marks and buttons, and checks each in the
 * background when there is a network. Refresh rebuilds the list from both sources and starts one
 * CheckModel routine per line; its result reaches the line as flags, from which UpdateFlags
 * derives the whole appearance. A line's buttons call back into the viewer, which passes most
 * requests on to the ModelSelector. _projects and _ongoingChecks are both searched by path
 * equality, and a check's entry must be gone before its routine is stopped.
 */
#include "shell/ui/ProjectsViewer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "core/logging/IDebugLogger.h"
#include "model/projects/CachedProjectManager.h"
#include "model/projects/ProjectListCheck.h"
#include "model/projects/RecentProjectManager.h"
#include "platform/http/NetworkReachability.h"
#include "qzr/Version.h"
#include "shared/uri/PathHelper.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/ModelSelector.h"
#include "shell/ui/StartScreenParts.h"
#include "shell/ui/TermBinding.h"

namespace qzr::shell {

using model::projects::HasFlag;
using model::projects::ProjectFlags;

namespace {

// Lines and checks are all looked up through this comparison, so two spellings that PathHelper
// treats as the same folder share one line and one check.
bool SamePath(const std::string& a, const std::string& b) {
    return shared::PathHelper::ArePathsEqual(a, b, shared::PathType::Folder);
}

template <typename Map>
auto Find(Map& map, const std::string& path) {
    return std::find_if(map.begin(), map.end(),
                        [&](const auto& entry) { return SamePath(entry.first, path); });
}

// True when at least one of the given flags is set. With Invalid | NotCompatible as the second
// argument, a project that is only NotCompatible already counts.
bool IsSet(ProjectFlags flags, ProjectFlags any) {
    return (flags & any) != ProjectFlags::None;
}

using Help = shell::ScriptLocalization::ModelSelection_Help;

QLabel* Mark(const char* name, const QString& text, shell::TermAccessor tip, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    shell::BindToolTip(label, tip);
    return label;
}

// A mark drawn from the style's icons, for signs that the common fonts have no glyph of.
QLabel* Mark(const char* name, QStyle::StandardPixmap icon, shell::TermAccessor tip, QWidget* parent) {
    QLabel* label = Mark(name, QString(), tip, parent);
    // The icon is a square as high as the label's text, so it lines up with the marks drawn as
    // characters.
    const int side = label->fontMetrics().height();
    label->setPixmap(label->style()->standardIcon(icon, nullptr, label).pixmap(side, side));
    return label;
}

QPushButton* Button(const char* name, shell::TermAccessor text, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    // The download button passes null here, because its text depends on the line's flags and is
    // set in UpdateFlags.
    if (text != nullptr) {
        shell::BindText(button, text);
    }
    return button;
}

}  // namespace

// Members are initialized in the order of their declaration, so ButtonsPanel must stay declared
// ahead of the buttons that take it as parent. The line starts collapsed and does nothing on a
// click until Initialize gives it a viewer.
ProjectLineItem::ProjectLineItem(QWidget* parent)
    : QFrame(parent),
      TextComponent(new DynamicTextWidth(this)),
      OnlineIcon(Mark("OnlineIcon", "\u2601", &Help::TXT_ModelThree, this)),
      FolderIcon(Mark("FolderIcon", QStyle::SP_DirIcon,
                      &shell::ScriptLocalization::App_ProjectsViewer::TXT_FolderOnDevice, this)),
      CachedIcon(Mark("CachedIcon", QStyle::SP_DriveHDIcon, &Help::TXT_ModelFour, this)),
      OutdatedIcon(Mark("OutdatedIcon", "\u26a0", &Help::TXT_ModelFive, this)),
      InvalidIcon(Mark("InvalidIcon", "\u2716", &Help::TXT_ModelOne, this)),
      LoadingIcon(Mark("LoadingIcon", QStyle::SP_BrowserReload,
                       &shell::ScriptLocalization::UIScripts_ModelSelection_ModelSelector::TXT_SearchingModel,
                       this)),
      AuthenticateIcon(
          Mark("AuthenticateIcon", QStyle::SP_MessageBoxQuestion,
               &shell::ScriptLocalization::ModelSelection_Authentication::TXT_AuthenticationRequired, this)),
      ButtonsPanel(new QWidget(this)),
      MenuButton(new QToolButton(this)),
      OpenButton(Button("OpenButton", &Help::TXT_Stream, ButtonsPanel)),
      DownloadButton(Button("DownloadButton", nullptr, ButtonsPanel)),
      ClearLocalButton(Button("ClearLocalButton", &Help::TXT_DeleteLocal, ButtonsPanel)),
      CloneButton(Button("CloneButton", &Help::TXT_Copy, ButtonsPanel)),
      DeleteButton(Button("DeleteButton", &Help::TXT_Delete, ButtonsPanel)),
      StatusText(new QLabel(this)) {
    setObjectName("ProjectLineItem");
    setFrameShape(QFrame::StyledPanel);
    TextComponent->setObjectName("TextComponent");
    TextComponent->setToolTip("");
    StatusText->setObjectName("StatusText");
    ButtonsPanel->setObjectName("ButtonsPanel");
    MenuButton->setObjectName("MenuButton");
    MenuButton->setText("\u2026");
    shell::BindToolTip(MenuButton, &Help::TXT_Options);
    // The download button's text follows the state of the line.
    shell::BindTerms(DownloadButton, [this] { UpdateFlags(_flags); });
    auto* buttons = new QHBoxLayout(ButtonsPanel);
    buttons->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* button : {OpenButton, DownloadButton, ClearLocalButton, CloneButton, DeleteButton}) {
        buttons->addWidget(button);
    }
    auto* row = new QHBoxLayout(this);
    for (QLabel* mark :
         {OnlineIcon, FolderIcon, CachedIcon, OutdatedIcon, InvalidIcon, LoadingIcon, AuthenticateIcon}) {
        row->addWidget(mark);
    }
    row->addWidget(TextComponent, 1);
    row->addWidget(StatusText);
    row->addWidget(ButtonsPanel);
    row->addWidget(MenuButton);
    SetToggleActive(false);

    connect(MenuButton, &QToolButton::clicked, this, [this] { SetToggleActive(true); });
    connect(OpenButton, &QPushButton::clicked, this, [this] { OnClick(); });
    connect(DownloadButton, &QPushButton::clicked, this, [this] { OnDownload(); });
    connect(ClearLocalButton, &QPushButton::clicked, this, [this] { OnClearLocal(); });
    connect(CloneButton, &QPushButton::clicked, this, [this] { OnClone(); });
    connect(DeleteButton, &QPushButton::clicked, this, [this] { OnDelete(); });
}

void ProjectLineItem::OnClick() {
    if (_projectsViewer != nullptr) {
        _projectsViewer->LoadModel(_path);
    }
}

void ProjectLineItem::OnDelete() {
    if (_projectsViewer != nullptr) {
        _projectsViewer->DeleteModel(_path);
    }
}

void ProjectLineItem::OnDownload() {
    if (_projectsViewer != nullptr) {
        _projectsViewer->CacheModel(_path);
    }
}

void ProjectLineItem::OnClearLocal() {
    if (_projectsViewer != nullptr) {
        _projectsViewer->DeleteCache(_path);
    }
}

void ProjectLineItem::OnClone() {
    if (_projectsViewer != nullptr) {
        _projectsViewer->CloneModel(_path);
    }
}

// The path must be stored before UpdateFlags runs, which reads it to tell a folder from a web
// address. The user sees the friendly form, while _path keeps the original for calls to the
// viewer.
void ProjectLineItem::Initialize(ProjectsViewer* projectsViewer, std::string path, ProjectFlags flags) {
    _projectsViewer = projectsViewer;
    _path = std::move(path);
    TextComponent->setText(QString::fromStdString(
        shared::PathHelper::ConvertPathToUserFriendlyPath(_path, shared::PathType::Folder)));
    // A narrow line shows only the path's end: the whole path is the tooltip.
    TextComponent->setToolTip(TextComponent->text());
    UpdateFlags(flags);
}

// Takes the complete set of flags, not a change to them, and derives all marks, buttons and texts
// anew, so calling it again with the same flags is harmless. Cached with Outdated offers a refresh
// of the saved copy; Outdated without Cached offers no download; no flags at all offer a plain
// download.
void ProjectLineItem::UpdateFlags(ProjectFlags flags) {
    _flags = flags;
    const bool cached = HasFlag(flags, ProjectFlags::Cached);
    const bool outdated = HasFlag(flags, ProjectFlags::Outdated);
    const bool invalid = IsSet(flags, ProjectFlags::Invalid | ProjectFlags::NotCompatible);
    const bool loading = HasFlag(flags, ProjectFlags::Loading);
    // A package in a folder of this device is read where it lies, not streamed.
    const bool folder = !_path.starts_with("http://") && !_path.starts_with("https://");
    LoadingIcon->setVisible(loading);
    // Once loading is over, exactly one of the online, folder and cached marks shows, with a saved
    // copy taking precedence over where the project came from. While loading, none of them does.
    OnlineIcon->setVisible(!loading && !cached && !folder);
    FolderIcon->setVisible(!loading && !cached && folder);
    CachedIcon->setVisible(!loading && cached);
    OutdatedIcon->setVisible(!loading && outdated);
    InvalidIcon->setVisible(!loading && invalid);
    // During a check the mark keeps its earlier state, since the flags do not yet say whether a
    // login is needed.
    if (!loading) {
        AuthenticateIcon->setVisible(HasFlag(flags, ProjectFlags::AuthenticationNeeded));
    }
    // Saving is offered to a project not saved yet that can be opened, and as a refresh of an outdated copy.
    DownloadButton->setVisible(cached ? (outdated && !invalid) : (!outdated && !invalid));
    DownloadButton->setText(
        QString::fromStdString(cached ? shell::ScriptLocalization::App_ProjectsViewer::TXT_RefreshSavedCopy()
                                      : Help::TXT_Download()));
    ClearLocalButton->setVisible(cached);
    CloneButton->setVisible(!invalid);
    using Texts = shell::ScriptLocalization::App_ProjectsViewer;
    // The first matching case wins. A saved project that is not compatible therefore reads as
    // invalid, although its cached mark still shows beside the text.
    StatusText->setText(QString::fromStdString(loading            ? Texts::TXT_StatusLoading()
                                               : invalid          ? Texts::TXT_StatusInvalid()
                                               : cached || folder ? Texts::TXT_StatusLocal()
                                                                  : Texts::TXT_StatusStream()));
}

// The panel and the menu button replace each other, so one of them is hidden at any time.
void ProjectLineItem::SetToggleActive(bool value) {
    ButtonsPanel->setVisible(value);
    MenuButton->setVisible(!value);
}

void ProjectLineItem::mouseDoubleClickEvent(QMouseEvent* event) {
    QFrame::mouseDoubleClickEvent(event);
    OnClick();
}

// The viewer keeps plain pointers to the selector and the text field and does not delete them, so
// both must stay valid while it can still call them. Lines are made through ProjectTemplate.
ProjectsViewer::ProjectsViewer(ModelSelector* modelSelector, QLineEdit* selectionTarget, QWidget* parent)
    : QWidget(parent),
      ProjectTemplate([](QWidget* owner) { return new ProjectLineItem(owner); }),
      _modelSelector(modelSelector),
      _selectionTarget(selectionTarget),
      _targetContainer(new QVBoxLayout(this)) {
    setObjectName("ProjectsViewer");
    _targetContainer->setContentsMargins(0, 0, 0, 0);
    // The stretch stays the last item and pushes the lines to the top; Refresh inserts in front of
    // it.
    _targetContainer->addStretch(1);
    core::Logger().Log(std::string("Viewer version: ") + qzr::ApplicationVersion);
}

// Running checks are stopped here, while the members still exist: a stopped check calls EndCheck
// on this viewer, which searches both lists.
ProjectsViewer::~ProjectsViewer() {
    while (!_projects.empty()) {
        RemoveProject(std::string(_projects.front().first));
    }
}

// Builds the list anew instead of merging, so old lines and their checks go first. If one source
// cannot be read, the failure is logged and the list is made from the other.
void ProjectsViewer::Refresh() {
    while (!_projects.empty()) {
        // The path is copied because RemoveProject erases the entry that holds it and still needs
        // the string afterwards to find the check.
        RemoveProject(std::string(_projects.front().first));
    }
    std::vector<model::projects::CachedProjectManager::CachedProject> saved;
    try {
        saved = _modelSelector->Services().SavedCopies().GetCachedProjects();
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("Reading the saved projects failed: ") + error.what());
    }
    std::vector<std::string> paths;
    try {
        paths = _modelSelector->Services().RecentProjects().GetRecentProjects();
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("Reading the recent projects failed: ") + error.what());
    }
    // Saved projects follow the recent ones, so the recent order leads and a saved copy missing
    // from the recent list still gets a line.
    for (const auto& project : saved) {
        paths.push_back(project.ProjectUrl);
    }
    // The first spelling of a path is kept and later equal ones are dropped. Recent projects A and
    // B with saved copies of B and C give the lines A, B, C.
    std::vector<std::string> listed;
    for (const std::string& path : paths) {
        if (std::any_of(listed.begin(), listed.end(),
                        [&](const std::string& p) { return SamePath(p, path); })) {
            continue;
        }
        listed.push_back(path);
    }
    // Asked once for the whole list. Without a network, or without an executor, the lines still
    // appear, with only what is known about saved copies.
    const bool network = platform::HasNetworkReachability();
    for (const std::string& path : listed) {
        const bool hasCopy = std::any_of(saved.begin(), saved.end(), [&](const auto& project) {
            return SamePath(project.ProjectUrl, path);
        });
        auto* line = ProjectTemplate(this);
        line->Initialize(this, path, hasCopy ? ProjectFlags::Cached : ProjectFlags::None);
        // Index count - 1 is the place just before the stretch: with two lines present the count
        // is 3, and the new line goes in at index 2.
        _targetContainer->insertWidget(_targetContainer->count() - 1, line);
        _projects.emplace_back(path, line);
        if (network && _modelSelector->Executor() != nullptr) {
            auto found = Find(_ongoingChecks, path);
            if (found != _ongoingChecks.end()) {
                // The handle is copied and the entry erased before the stop, because stopping ends
                // in EndCheck, which erases by the same path and would otherwise invalidate this
                // iterator.
                const core::RoutineHandle old = found->second;
                _ongoingChecks.erase(found);
                core::ExecutionController::StopRoutine(old);
            }
            // Listed before it starts: a check that ends at once takes its entry with it.
            _ongoingChecks.emplace_back(path, core::RoutineHandle());
            const core::RoutineHandle handle =
                core::ExecutionController::StartRoutine(CheckModel(path, hasCopy));
            // The entry is looked up again because the check may have finished inside
            // StartRoutine. Adding the handle regardless would leave IsChecking true for a check
            // that has ended.
            if (auto entry = Find(_ongoingChecks, path); entry != _ongoingChecks.end()) {
                entry->second = handle;
            }
        }
    }
}

// The arguments are taken by value because the routine outlives the call that started it. The line
// has to be in _projects already, or the check ends at once.
core::Routine ProjectsViewer::CheckModel(std::string url, bool hasSavedCopy) {
    if (Line(url) == nullptr) {
        co_return;
    }
    // On every end, also when the check is stopped: no entry stays, and the line stops loading.
    struct End {
        ProjectsViewer* viewer;
        std::string url;
        ~End() { viewer->EndCheck(url); }
    } end{this, url};
    SetProjectLoading(url, true);
    ProjectFlags flags = ProjectFlags::None;
    co_yield model::projects::CheckListedProject(_modelSelector->Requests(), url, hasSavedCopy, flags);
    // The line is searched again after the wait and not kept from before, as it may have been
    // removed in the meantime.
    if (ProjectLineItem* line = Line(url)) {
        // The result replaces the earlier flags, Cached included; only Loading is carried over,
        // and the End object clears that when the routine finishes.
        line->UpdateFlags(flags | (line->Flags() & ProjectFlags::Loading));
    }
}

// Called from the End object on completion as well as on a stop. Both steps tolerate a missing
// entry, so it does not matter that RemoveProject may have erased the check and the line before.
void ProjectsViewer::EndCheck(const std::string& url) {
    auto found = Find(_ongoingChecks, url);
    if (found != _ongoingChecks.end()) {
        _ongoingChecks.erase(found);
    }
    SetProjectLoading(url, false);
}

// Changes one flag and leaves the others: clearing Loading on a line with Cached and Loading
// leaves Cached. A path without a line is ignored.
void ProjectsViewer::SetFlag(const std::string& path, ProjectFlags flag, bool set) {
    if (ProjectLineItem* line = Line(path)) {
        line->UpdateFlags(set ? line->Flags() | flag : model::projects::Without(line->Flags(), flag));
    }
}

void ProjectsViewer::SetProjectCached(const std::string& path, bool cached) {
    SetFlag(path, ProjectFlags::Cached, cached);
}

void ProjectsViewer::SetProjectOutdated(const std::string& path, bool outdated) {
    SetFlag(path, ProjectFlags::Outdated, outdated);
}

void ProjectsViewer::SetProjectLoading(const std::string& path, bool loading) {
    SetFlag(path, ProjectFlags::Loading, loading);
}

// Takes the line out of the list, stops its check and deletes the widget, in this order. An
// unknown path changes nothing.
void ProjectsViewer::RemoveProject(const std::string& path) {
    auto found = Find(_projects, path);
    if (found == _projects.end()) {
        return;
    }
    ProjectLineItem* line = found->second;
    // With the line gone from the list first, the EndCheck set off by the stop below finds none
    // and does not redraw a line that is about to go.
    _projects.erase(found);
    auto check = Find(_ongoingChecks, path);
    if (check != _ongoingChecks.end()) {
        const core::RoutineHandle handle = check->second;
        _ongoingChecks.erase(check);
        core::ExecutionController::StopRoutine(handle);
    }
    line->hide();
    // Deletion waits for the event loop, so a removal that happens while one of the line's own
    // click handlers runs does not destroy the line beneath it.
    line->deleteLater();
}

void ProjectsViewer::LoadModel(const std::string& path) {
    _modelSelector->TryLoadModel(path);
}

// Returns at once with the question still open; the project is removed only when the box finishes
// with Yes.
void ProjectsViewer::DeleteModel(const std::string& path) {
    auto* box =
        new QMessageBox(QMessageBox::Question, "Confirmation", "Do you really want to remove this Project?",
                        QMessageBox::Yes | QMessageBox::No, this);
    box->setObjectName("Confirmation");
    box->setDefaultButton(QMessageBox::Yes);
    // Escape counts as No, although Yes is the default button for Enter.
    box->setEscapeButton(QMessageBox::No);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The path is captured as a copy, since the line it came from may be gone when the user
    // answers. Having the viewer as context drops the connection if the viewer is destroyed first.
    connect(box, &QMessageBox::finished, this, [this, path, box](int) {
        if (box->clickedButton() == box->button(QMessageBox::Yes)) {
            _modelSelector->DeleteProject(path);
        }
    });
    box->open();
}

void ProjectsViewer::CacheModel(const std::string& path) {
    _modelSelector->StartCacheProject(path, true);
}

void ProjectsViewer::DeleteCache(const std::string& path) {
    _modelSelector->DeleteLocalProject(path);
}

// Copies nothing itself: it puts the project's friendly path into the text field given to the
// constructor.
void ProjectsViewer::CloneModel(const std::string& path) {
    _selectionTarget->setText(QString::fromStdString(
        shared::PathHelper::ConvertPathToUserFriendlyPath(path, shared::PathType::Folder)));
}

// Returns null for a path that is not listed. The pointer should not be kept across a Refresh,
// which replaces all lines.
ProjectLineItem* ProjectsViewer::Line(const std::string& path) const {
    auto found = Find(_projects, path);
    return found == _projects.end() ? nullptr : found->second;
}

std::vector<std::string> ProjectsViewer::Paths() const {
    std::vector<std::string> paths;
    for (const auto& entry : _projects) {
        paths.push_back(entry.first);
    }
    return paths;
}

// True from just before the routine starts until EndCheck or a stop erases the entry, whatever the
// outcome of the check.
bool ProjectsViewer::IsChecking(const std::string& path) const {
    return Find(_ongoingChecks, path) != _ongoingChecks.end();
}

}  // namespace qzr::shell
