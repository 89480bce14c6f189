/*
 * Builds the screen on which a model is chosen and hands the work to a ModelSelector. The
 * constructor makes the widgets, lays them out, gives the selector pointers to them and only then
 * starts it; the public methods mostly pass their arguments on to it. Checks run on an executor
 * that comes with the services or is made here, and a timer steps it while the screen is visible.
 * The destructor takes the parts down in a fixed order, because they refer to each other and to
 * that executor.
 */
#include "shell/ui/StartScreen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/jobs/ExecutionController.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/CacheProjectOptionsViewer.h"
#include "shell/ui/ModelSelector.h"
#include "shell/ui/ProjectsViewer.h"
#include "shell/ui/SetLanguageDropdown.h"
#include "shell/ui/StartScreenParts.h"
#include "shell/ui/TermBinding.h"

namespace qzr::shell {

namespace {

using Texts = shell::ScriptLocalization::App_StartScreen;
using Help = shell::ScriptLocalization::ModelSelection_Help;

// The checks run as step routines on the executor the screen is handed; handed none that lives, the screen
// makes one of its own, which the checks then run on.
std::unique_ptr<core::ExecutionController> OwnExecutorUnlessHanded(ModelSelectorServices& services) {
    // Calling an empty std::function throws, so it is tested before it is called. A function that
    // returns null counts as no executor too.
    if (services.Executor && services.Executor() != nullptr) {
        return nullptr;
    }
    auto own = std::make_unique<core::ExecutionController>();
    // The function keeps a bare pointer. It stays valid when the unique_ptr is returned, since a
    // move changes the owner and not the object's address, but it must not be called once the
    // owner is gone.
    services.Executor = [executor = own.get()] { return executor; };
    return own;
}

}  // namespace

// Members are initialised in the order the class declares them, so `_executor` has to be declared
// before `_selector`: its initialiser may still write into `services`, which the selector's then
// moves away. `_projects` starts as null because it needs the selector and the path field, and is
// made in the body.
StartScreen::StartScreen(std::function<bool(const std::string&)> open,
                         platform::RequestHandlerFactory requests, ModelSelectorServices services,
                         QWidget* parent)
    : QWidget(parent),
      _executor(OwnExecutorUnlessHanded(services)),
      _selector(new ModelSelector(std::move(open), std::move(requests), std::move(services), this)),
      _pathInput(new QLineEdit(this)),
      _browse(new QPushButton(this)),
      _loadOnline(new QPushButton(this)),
      _loadOffline(new QPushButton(this)),
      _projects(nullptr),
      _cacheOptions(new shell::CacheProjectOptionsViewer(this)),
      _localModelPrompt(new LocalModelPrompt(this)),
      _help(new HelpViewController(this)),
      _status(new QLabel(this)) {
    setObjectName("StartScreen");
    _pathInput->setObjectName("PathInput");
    shell::BindPlaceholder(_pathInput, &Help::TXT_TypeAddressOfModelHere);
    // A narrow window cuts the hint: it shows whole as the tooltip.
    shell::BindToolTip(_pathInput, &Help::TXT_TypeAddressOfModelHere);
    shell::BindText(_browse, &Texts::TXT_Browse);
    shell::BindText(_loadOnline, &Help::TXT_Stream);
    shell::BindText(_loadOffline, &Texts::TXT_SaveAndOpen);
    _browse->setObjectName("BrowseButton");
    shell::BindToolTip(_browse, &Texts::TXT_BrowseTip);
    _loadOnline->setObjectName("LoadOnlineButton");
    _loadOffline->setObjectName("LoadOfflineButton");
    _status->setObjectName("StatusText");
    _status->setWordWrap(true);
    _projects = new ProjectsViewer(_selector, _pathInput, this);

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QHBoxLayout();
    auto* title = new QLabel(this);
    shell::BindTerms(title, [title] {
        // The h2 tags make the label read its text as HTML, so the translated words are escaped: a
        // "&" or "<" in them shows as itself.
        title->setText("<h2>" + QString::fromStdString(Texts::TXT_OpenAModel()).toHtmlEscaped() + "</h2>");
    });
    heading->addWidget(title, 1);
    // The user picks the language of the texts here.
    auto* languages = new shell::SetLanguageDropdown(this);
    shell::BindToolTip(languages, &Texts::TXT_Language);
    heading->addWidget(languages);
    auto* helpButton = new QPushButton("?", this);
    helpButton->setObjectName("HelpButton");
    shell::BindToolTip(helpButton, &Help::TXT_Help);
    heading->addWidget(helpButton);
    layout->addLayout(heading);
    connect(helpButton, &QPushButton::clicked, this, [this] { _help->Open(); });
    auto* row = new QHBoxLayout();
    row->addWidget(_pathInput, 1);
    row->addWidget(_browse);
    row->addWidget(_loadOnline);
    row->addWidget(_loadOffline);
    layout->addLayout(row);
    layout->addWidget(_status);
    auto* recent = new QLabel(this);
    shell::BindText(recent, &shell::ScriptLocalization::ModelSelection::TXT_RecentProjects);
    layout->addWidget(recent);
    auto* scroll = new QScrollArea(this);
    // Lets the list follow the width of the scroll area instead of keeping its own size.
    scroll->setWidgetResizable(true);
    // The scroll area becomes the list's parent here, in place of the screen.
    scroll->setWidget(_projects);
    layout->addWidget(scroll, 1);

    _selector->PathInput = _pathInput;
    _selector->StatusText = _status;
    _selector->BrowseButton = _browse;
    _selector->LoadOnlineButton = _loadOnline;
    _selector->LoadOfflineButton = _loadOffline;
    _selector->Projects = _projects;
    _selector->LocalModelViewer = _localModelPrompt;
    _selector->CacheProjectOptionsViewer = _cacheOptions;
    // The language list and the help button are left out of this group.
    _selector->ControlGroup = {_pathInput, _browse, _loadOnline, _loadOffline, _projects};
    // Comes after the assignments above, so the selector finds its widgets in place when it
    // starts.
    _selector->Start();
    // The 3D view, which runs the frames, is hidden behind this screen and starts only when a model opens,
    // so while the screen shows, it steps the checks' executor itself.
    auto* frames = new QTimer(this);
    // About 60 steps a second (1000 / 16 = 62.5).
    frames->setInterval(16);
    connect(frames, &QTimer::timeout, this, [this] {
        // The executor is asked for at each tick and not kept, so a null one is skipped for that
        // tick only.
        if (core::ExecutionController* executor = _selector->Executor(); isVisible() && executor != nullptr) {
            executor->Step();
        }
    });
    frames->start();
    RefreshProjects();
    _pathInput->setFocus();
}

// Left to Qt, child widgets are deleted in the QWidget destructor, which runs after this class's
// members are destroyed. An executor owned by the screen would then be gone before the parts that
// use it, hence the explicit deletes.
StartScreen::~StartScreen() {
    // The selector's roads and the list's background checks refer to the screen's parts; they end
    // first, before the executor goes.
    delete _selector;
    // Deleting a child also takes it out of its parent, so the scroll area does not delete the
    // list a second time.
    delete _projects;
    _projects = nullptr;
}

void StartScreen::ShowStatus(const std::string& text, bool isError) {
    _selector->StatusBarAction(text, isError);
}

// Brings the screen back to use after a model failed to open. The message comes last, so that
// neither re-enabling the controls nor refreshing the list can replace it.
void StartScreen::ShowOpenFailure(const std::string& text) {
    _selector->SetUiState(true);
    RefreshProjects();
    ShowStatus(text, true);
}

// Needs the list to exist, so the constructor calls it only after the list is made.
void StartScreen::RefreshProjects() {
    _projects->Refresh();
}

// This and the calls below only forward: the selector decides what happens with the path and
// reports through the widgets it was given.
void StartScreen::TryLoadModel(const std::string& path, bool forceOnline) {
    _selector->TryLoadModel(path, forceOnline);
}

void StartScreen::CacheAndOpen(const std::string& path) {
    _selector->CacheAndOpen(path);
}

void StartScreen::StartCacheProject(const std::string& path, bool forceOverride) {
    _selector->StartCacheProject(path, forceOverride);
}

void StartScreen::DeleteLocalProject(const std::string& path) {
    _selector->DeleteLocalProject(path);
}

void StartScreen::DeleteProject(const std::string& path) {
    _selector->DeleteProject(path);
}

}  // namespace qzr::shell
