/*
 * Builds the settings page as a widget laid over the canvas and shows it while its tab is the
 * active one. Start registers the menu command and builds the hidden page; Update then waits for
 * the tab bar and subscribes to its tab changes, and from there OnTabChanged drives visibility,
 * the width taken from the docks and the refresh of the grids. Export and import run as chains of
 * callbacks through the area dialog, the file chooser and the open model's settings controller.
 * Their answers can arrive much later, so the steps ask for the controller again instead of
 * keeping a pointer to it. File and client routes meet in shared steps: one text builder for
 * export, ImportConfigurationText for import.
 */
#include "shell/ui/SettingsPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/DeviceSpecificSettingsController.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/units/UnitSystemConverter.h"
#include "model/files/ProjectInfoRepository.h"
#include "model/ui/RenderQualityLevelSettings.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/settings/StoredSettings.h"
#include "shared/colors/ColorHelper.h"
#include "shell/CommandTable.h"
#include "shell/MenuItemManager.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/localization/TranslationManager.h"
#include "shell/settings/SettingsController.h"
#include "shell/settings/SettingsTargets.h"
#include "shell/settings/UserConfiguration.h"
#include "shell/ui/ConfigAreaSelection.h"
#include "shell/ui/DynamicGridController.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/GridLayoutGroup.h"
#include "shell/ui/MainMenu.h"
#include "shell/ui/SetLanguageDropdown.h"
#include "shell/ui/SettingsRows.h"
#include "shell/ui/TabButtonController.h"
#include "shell/ui/TermBinding.h"
#include "shell/ui/TwoLineButton.h"
#include "shell/ui/WheelScrollsPage.h"
#include "shell/ui/WrappingRowLayout.h"

namespace qzr::shell {

namespace {

using namespace settingsrows;

// Keeps a child as large as its parent.
class FillParent final : public QObject {
public:
    // The filter is owned by the child it resizes, so _child cannot dangle while the filter
    // exists, and Qt drops a destroyed filter from the parent. The geometry is set here once as
    // well, because no resize event comes for the size the parent already has.
    FillParent(QWidget* parent, QWidget* child) : QObject(child), _child(child) {
        parent->installEventFilter(this);
        child->setGeometry(parent->rect());
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            // The filter is installed on the parent only, so the watched object is a widget and
            // the cast holds.
            _child->setGeometry(static_cast<QWidget*>(watched)->rect());
        }
        // The event is only observed; returning true would keep the parent from handling its own
        // resize.
        return false;
    }

private:
    QWidget* _child;
};

// Calls `act` once after the watched widget was resized while shown, when the events of the resize
// have run (the call may resize the watched widget again).
class AfterResize final : public QObject {
public:
    // Owned by the watched widget. The queued call below uses this object as its context, so it is
    // dropped when the widget is destroyed first.
    AfterResize(QWidget* watched, std::function<void()> act) : QObject(watched), _act(std::move(act)) {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A burst of resizes leads to one call: while one is pending, further events are ignored.
        // Resizes of a hidden widget are ignored too, since OnTabChanged makes room itself when
        // the page is shown.
        if (event->type() == QEvent::Resize && static_cast<QWidget*>(watched)->isVisible() && !_pending) {
            _pending = true;
            QTimer::singleShot(0, this, [this] {
                // Cleared before the call, not after it: when the action resizes the watched
                // widget again, that resize must be able to queue another pass.
                _pending = false;
                _act();
            });
        }
        return false;
    }

private:
    std::function<void()> _act;
    bool _pending = false;
};

// Returns the bytes of the file unchanged, as binary mode does no line end conversion. Failures
// are thrown as runtime_error, which ImportConfigurationFile turns into a message.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("The file " + path + " cannot be read");
    }
    in.seekg(0, std::ios::end);
    const auto size = static_cast<std::streamoff>(in.tellg());
    // 64 << 20 is 67,108,864 bytes (64 MiB); a file of exactly that size is still read. The check
    // comes before the content is loaded into memory.
    if (size > (64 << 20)) {
        throw std::runtime_error("The file " + path + " is too large for a configuration");
    }
    in.seekg(0);
    std::ostringstream text;
    // For an empty file this inserts nothing and only sets the fail state of the string stream, so
    // the result is an empty text and it is left to the parser to judge it.
    text << in.rdbuf();
    return text.str();
}

}  // namespace

void ChooseConfigurationFile(FileChooserManager* files, bool save,
                             std::function<void(std::string path)> chosen,
                             std::function<void(platform::RequestPath file)> forClient) {
    if (files == nullptr) {
        return;
    }
    try {
        files->ShowWithClientRoute(
            save ? OpenSaveEnum::Save : OpenSaveEnum::Open, "qzr",
            FileChooserManager::StringCallback([save, chosen](const std::string& path) {
                // Only saving completes the name: "plant" becomes "plant.qzr", while "plant.qzr"
                // stays as it is. When opening, the path is passed on untouched, because it must
                // name the file that was picked.
                chosen(save && !path.ends_with(".qzr") ? path + ".qzr" : path);
            }),
            FileChooserManager::PathCallback(std::move(forClient)));
    } catch (const base::InvalidOperationError& error) {
        // Another file dialog is open: it keeps the user's attention.
        core::Logger().LogWarning(error.what());
    }
}

// Only stores its arguments. Widgets and registrations wait for Start, because Register, AddRows
// and TabText are virtual and a call from this constructor would not reach a derived panel's
// versions.
SettingsPanelController::SettingsPanelController(QWidget* canvas, const ShellServices& services)
    : _canvas(canvas), _services(services) {}

SettingsPanelController::~SettingsPanelController() {
    // The canvas is the panel's parent and may have deleted it already; the QPointer is null then
    // and the delete does nothing.
    delete _panel;
}

void SettingsPanelController::Start() {
    Register();
    Build();
}

void SettingsPanelController::Register() {
    core::InstanceLocator::RegisterInstance(this, true);
    // The command holds a bare pointer to this object, so Unregister has to remove it before the
    // object goes away.
    Commands().Set(interaction::UIID::SettingsButton, [this] { Show(); });
    // Kiosk mode puts this window full screen.
    core::InstanceLocator::RegisterInstance<settings::IKioskWindow>(this, false);
}

void SettingsPanelController::ShowFullScreen(bool fullScreen) {
    // The main window full screen, or back to a window.
    if (_canvas) {
        QWidget* window = _canvas->window();
        fullScreen ? window->showFullScreen() : window->showNormal();
    }
}

void SettingsPanelController::Update() {
    // The tab bar may not exist yet when the panel starts, so each update looks for it until one
    // is found. The flag then keeps the handler from being subscribed a second time.
    if (!_subscribed) {
        if (TabButtonController* tabs = _services.Tabs()) {
            _tabToken =
                tabs->OnTabChanged.Subscribe([this](const TabChangedEventArgs& args) { OnTabChanged(args); });
            // Remembered so that OnDestroy can tell whether the window still has the same tab bar;
            // the token is valid only for that one.
            _tabs = tabs;
            _subscribed = true;
        }
    }
}

void SettingsPanelController::OnDestroy() {
    // The tab bar it subscribed to, while it is still the window's.
    if (_subscribed && _services.Tabs() == _tabs && _tabs != nullptr) {
        _tabs->OnTabChanged.Unsubscribe(_tabToken);
    }
    _tabs = nullptr;
    _subscribed = false;
    Unregister();
}

void SettingsPanelController::Unregister() {
    Commands().Remove(interaction::UIID::SettingsButton);
    core::InstanceLocator::UnregisterInstance<settings::IKioskWindow>(this);
    core::InstanceLocator::UnregisterInstance(this);
}

void SettingsPanelController::OnTabChanged(const TabChangedEventArgs& args) {
    // No new tab (null) counts as inactive, so the page hides when the last tab is closed as well
    // as when another tab is chosen.
    _isActive = args.NewValue != nullptr && args.NewValue->TabIdentifier == Tab();
    if (_panel) {
        _panel->setVisible(_isActive);
        if (_isActive) {
            // The page shares the canvas with other widgets and has to lie above its siblings to
            // be seen.
            _panel->raise();
            // The docks give up width before the grids are refreshed, so that the grids are laid
            // out for the width the page ends up with.
            MakeRoomForThePage();
            RefreshLayout();
        }
    }
}

void SettingsPanelController::RefreshLayout() {
    // Deleting the waiting timer cancels its refresh. The QPointer is null when there was none or
    // when the last one has finished, and deleting null does nothing.
    delete _currentTask;
    if (_scroll) {
        _scroll->verticalScrollBar()->setValue(_scroll->verticalScrollBar()->minimum());
    }
    // A child of the panel, so the timer cannot fire after the panel is gone and the handler may
    // use _panel without a check.
    auto* task = new QTimer(_panel);
    task->setSingleShot(true);
    QObject::connect(task, &QTimer::timeout, task, [this, task] {
        for (DynamicGridController* grid : _panel->findChildren<DynamicGridController*>()) {
            // Grids that are not shown are left out; their width is not settled yet.
            if (grid->Grid()->isVisible()) {
                grid->UpdateLayout();
            }
        }
        // The timer is still emitting its signal here, so it must not be deleted directly.
        task->deleteLater();
    });
    _currentTask = task;
    task->start(0);
}

void SettingsPanelController::MakeRoomForThePage() {
    // Only a QMainWindow has docks that can give up width; in any other window the page keeps the
    // size it has.
    auto* window = _canvas ? qobject_cast<QMainWindow*>(_canvas->window()) : nullptr;
    if (window == nullptr || !_scroll || _scroll->widget() == nullptr) {
        return;
    }
    // The page's least width with the scroll area's frame, the margins around it and a vertical scroll bar.
    const int frame = _panel->width() - _scroll->viewport()->width();
    // The frame already includes a visible vertical scroll bar, so its width is added only while
    // it is hidden. Example: panel 600, viewport 560, content at least 700 and a hidden bar of 16
    // give 700 + 40 + 16 = 756. A negative frame, possible before the layout has run, counts as 0.
    const int need =
        _scroll->widget()->minimumSizeHint().width() + std::max(frame, 0) +
        (_scroll->verticalScrollBar()->isVisible() ? 0 : _scroll->verticalScrollBar()->sizeHint().width());
    // With a need of 756 and a canvas of 600 the shortfall is 156. Zero or less means that the
    // page fits, which also ends the repeated passes started by AfterResize once the docks have
    // made enough room.
    int shortfall = need - _canvas->width();
    if (shortfall <= 0) {
        return;
    }
    QList<QDockWidget*> docks;
    QList<int> widths;
    for (QDockWidget* dock : window->findChildren<QDockWidget*>()) {
        if (shortfall <= 0) {
            break;
        }
        const Qt::DockWidgetArea area = window->dockWidgetArea(dock);
        // Only shown docks at the left or right edge take width from the view. Floating ones lie
        // outside the layout, and those at the top or bottom would give height.
        if (!dock->isVisible() || dock->isFloating() ||
            (area != Qt::LeftDockWidgetArea && area != Qt::RightDockWidgetArea)) {
            continue;
        }
        const int least = std::max(dock->minimumSizeHint().width(), dock->minimumWidth());
        // A dock gives no more than is still missing and never goes below its least width.
        // Example: with 156 missing, a dock of 300 with a least width of 200 gives 100 and is set
        // to 200; the next one is asked for the remaining 56.
        const int give = std::min(shortfall, dock->width() - least);
        // Already at its least width: the dock stays out of the lists.
        if (give <= 0) {
            continue;
        }
        docks.append(dock);
        widths.append(dock->width() - give);
        shortfall -= give;
    }
    if (!docks.isEmpty()) {
        // All docks are resized in one call, the two lists being matched by position. A shortfall
        // the docks could not cover simply remains, and the page then wraps or scrolls.
        window->resizeDocks(docks, widths, Qt::Horizontal);
    }
}

void SettingsPanelController::Show() {
    TabButtonController* tabs = _services.Tabs();
    if (tabs == nullptr) {
        return;
    }
    // An open tab is only brought to the front. The about block is filled just when the tab is
    // opened anew, so it shows the project information of that moment.
    if (tabs->IsTabOpen(Tab())) {
        tabs->SwitchTo(Tab());
        return;
    }
    FillAbout();
    tabs->AddTab(Tab(), true, false);
    // Has to follow AddTab, because the caption is set on the tab button that Find returns by its
    // key.
    ShowTabName();
}

// The tab reads "Settings" in the user's language; its key stays the same.
void SettingsPanelController::ShowTabName() const {
    TabButtonController* tabs = _services.Tabs();
    if (TabButtonBehaviour* tab = tabs != nullptr ? tabs->Find(Tab()) : nullptr) {
        tab->SetText(TabText());
    }
}

std::string SettingsPanelController::TabText() const {
    return Panel::TXT_Settings();
}

void SettingsPanelController::FillAbout() {
    // The label pointers are null until Build has made them, and Build makes none without a
    // canvas.
    if (_viewerVersion) {
        _viewerVersion->setText(QString::fromStdString(
            About::TXT_ViewerVersion() + ": " + model::ProjectInfoRepository::GetApplicationVersion()));
    }
    const model::ProjectInfoRepository* repository = _services.ProjectInfo();
    // Without project information only the viewer's own version can be shown.
    if (repository == nullptr || !repository->ProjectInfo()) {
        return;
    }
    const auto& info = *repository->ProjectInfo();
    if (_modelVersion) {
        // Major and minor are joined by a dot: 3 and 12 read "3.12".
        _modelVersion->setText(QString::fromStdString(About::TXT_ModelVersion() + ": " +
                                                      std::to_string(info.DataModelMajorVersion) + "." +
                                                      std::to_string(info.DataModelMinorVersion)));
    }
    if (_converterVersion) {
        _converterVersion->setText(
            QString::fromStdString(About::TXT_BuilderVersion() + ": " + info.ConverterVersion.value_or("")));
    }
    if (_companyInfo) {
        // Both a missing and an empty company text hide the label, so the page shows no bare
        // caption.
        _companyInfo->setVisible(info.CompanyInfo && !info.CompanyInfo->empty());
        _companyInfo->setText(
            QString::fromStdString(About::TXT_CompanyInfo() + ": \n" + info.CompanyInfo.value_or("")));
    }
}

void SettingsPanelController::Build() {
    if (!_canvas) {
        return;
    }
    // Handlers that can outlive this controller keep this token and test it before they touch the
    // panel's widgets.
    const core::OwnerToken owner = lifetimeToken();
    _panel = new QWidget(_canvas);
    _panel->setObjectName(QString::fromStdString(SettingsKey + "Panel"));
    _panel->setAutoFillBackground(true);
    // ShowTabName looks the tab up each time, so a call made while the tab is not open has no
    // effect.
    BindTerms(_panel, [this] { ShowTabName(); });
    new FillParent(_canvas, _panel);
    // The window narrowed while the page is shown: the docks give up width again.
    new AfterResize(_panel, [this] {
        // A resize while another tab is active must not take width from the docks.
        if (_isActive) {
            MakeRoomForThePage();
        }
    });
    auto* outer = new QVBoxLayout(_panel);
    auto* scroll = new QScrollArea(_panel);
    _scroll = scroll;
    // Each settings page names its own scroll area (the 3D one "SettingsScrollRect").
    scroll->setObjectName(QString::fromStdString(SettingsKey + "ScrollRect"));
    // The content follows the width of the viewport, which is what lets rows wrap; without this it
    // would keep its own size.
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    scroll->setWidget(content);
    // Virtual: a derived panel puts its own rows here. It runs before the wrapping loops below, so
    // they reach those rows too.
    AddRows(content, layout, owner);

    // About.
    auto* about = new QGroupBox(content);
    BindTerms(about, [about] { about->setTitle(QString::fromStdString(Panel::TXT_About())); });
    auto* aboutLayout = new QVBoxLayout(about);
    _viewerVersion = new QLabel(about);
    _viewerVersion->setObjectName("ViewerVersionLabel");
    _modelVersion = new QLabel(about);
    _modelVersion->setObjectName("ModelVersionLabel");
    _converterVersion = new QLabel(about);
    _converterVersion->setObjectName("ConverterVersionLabel");
    _companyInfo = new QLabel(about);
    _companyInfo->setObjectName("CompanyInfoLabel");
    // Stays hidden until FillAbout finds a company text.
    _companyInfo->hide();
    for (QLabel* label :
         {_viewerVersion.data(), _modelVersion.data(), _converterVersion.data(), _companyInfo.data()}) {
        aboutLayout->addWidget(label);
    }
    layout->addWidget(about);
    layout->addStretch(1);
    // A narrow page puts each label above its field and breaks long labels, instead of scrolling sideways.
    for (QFormLayout* form : content->findChildren<QFormLayout*>()) {
        form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    }
    for (QLabel* label : content->findChildren<QLabel*>()) {
        label->setWordWrap(true);
    }
    WheelScrollsPage::Guard(content);
    // Only OnTabChanged shows the page, when its tab becomes active.
    _panel->hide();
}

void SettingsPanelController::AddRows(QWidget* content, QVBoxLayout* layout, core::OwnerToken owner) {
    AddViewRows(content, layout, owner);
    AddAttributeRows(content, layout, owner);
    AddPerformanceRows(content, layout, owner, _services.ModelSettingsTargets, _services.Quality);
    AddInterfaceRows(content, layout, owner, _services.MenuItems);
    AddSiteCameraRows(content, layout);
    AddFileRows(content, layout, owner);
}

void SettingsPanelController::AddFileRows(QWidget* content, QVBoxLayout* layout, core::OwnerToken owner) {
    auto* files = new QGroupBox(content);
    BindTerms(files, [files] { files->setTitle(QString::fromStdString(Own::TXT_ConfigurationFiles())); });
    // The buttons go to a second line when the page is narrow.
    auto* filesLayout = new WrappingRowLayout(files);
    auto* exportButton = new QPushButton(files);
    exportButton->setObjectName("ExportConfiguration");
    BindText(exportButton, &Own::TXT_ExportConfiguration);
    auto* importButton = new QPushButton(files);
    importButton->setObjectName("ImportConfiguration");
    BindText(importButton, &Own::TXT_ImportConfiguration);
    auto* saveView = new QPushButton(files);
    saveView->setObjectName("SaveView");
    BindText(saveView, &ScriptLocalization::Resources_Prefabs_UI_ViewModelAreaSelection::TXT_SaveView);
    auto* views = new QComboBox(files);
    views->setObjectName("Views");
    filesLayout->addWidget(exportButton);
    filesLayout->addWidget(importButton);
    filesLayout->addWidget(saveView);
    filesLayout->addWidget(views);
    QObject::connect(exportButton, &QPushButton::clicked, exportButton, [this] { ExportConfiguration(); });
    QObject::connect(importButton, &QPushButton::clicked, importButton, [this] { ImportConfiguration(); });
    // Rebuilds the list from the open model and leaves it empty when there is none. The getter is
    // copied instead of a controller pointer, as the model can change between two refreshes.
    // Signals are blocked so that the rebuild is not announced as a change of selection.
    const auto refreshViews = [views, settingsOf = _services.ModelSettings] {
        const QSignalBlocker block(views);
        views->clear();
        if (const settings::SettingsController* controller = settingsOf()) {
            for (const auto& view : controller->GetViewList()) {
                views->addItem(QString::fromStdString(view->Name));
            }
        }
        // Adding the first item to an empty combo box selects it. Clearing the selection keeps the
        // box from naming a view that nobody picked.
        views->setCurrentIndex(-1);
    };
    QObject::connect(saveView, &QPushButton::clicked, saveView, [this, refreshViews] {
        settings::SettingsController* controller = _services.ModelSettings();
        if (controller == nullptr) {
            return;
        }
        ViewModelAreaSelectionHandler::ShowSave(
            _panel, controller->GetDefaultViewName(),
            [refreshViews, settingsOf = _services.ModelSettings](
                std::optional<settings::ViewModelAreaSettings> areas, std::optional<std::string> name) {
                // The dialog is answered later, so the controller is asked for again and the model
                // may be closed by then. A view is created only when both the areas and a name
                // were given.
                if (settings::SettingsController* settings = settingsOf(); settings && areas && name) {
                    settings->CreateView(areas, *name, {});
                    refreshViews();
                }
            });
    });
    // The activated signal comes only from a choice by the user, so refilling the list never
    // switches the view. It also comes when the same entry is picked again, which applies that
    // view once more.
    QObject::connect(views, &QComboBox::activated, views, [views, settingsOf = _services.ModelSettings](int) {
        if (settings::SettingsController* controller = settingsOf()) {
            controller->ChangeView(views->currentText().toStdString());
        }
    });
    // The signal belongs to the class and not to this panel, so the handler tests the owner's
    // token before it uses the combo box.
    settings::SettingsController::OnSettingsChanged().Subscribe([refreshViews, alive = owner] {
        if (!alive.expired()) {
            refreshViews();
        }
    });
    layout->addWidget(files);
}

void SettingsPanelController::ShowError(const std::string& text) {
    // Logged first, so the failure is recorded even when there are no message boxes to show it.
    core::Logger().LogError(text);
    if (_services.Boxes != nullptr) {
        _services.Boxes->ShowError(text);
    }
}

void SettingsPanelController::ExportConfiguration() {
    ConfigAreaSelectionHandler::ShowSave(_panel, [this, alive = lifetimeToken()](
                                                     const settings::ConfigAreaSettings& areas) {
        settings::SettingsController* controller = _services.ModelSettings();
        if (alive.expired() || controller == nullptr) {
            return;
        }
        // When the current view is among the chosen areas, it becomes the default view before
        // GetCurrentConfig below collects the configuration.
        if (areas[settings::ConfigAreas::CurrentViewSettings]) {
            controller->SetDefaultViewToCurrent();
        }
        // The chosen areas as the file's text, handed to `write`.
        const auto withText = [alive, areas, settingsOf = _services.ModelSettings](
                                  std::function<void(const std::string& text)> write) {
            settings::SettingsController* controller = settingsOf();
            if (alive.expired() || controller == nullptr) {
                return;
            }
            // The configuration arrives through a callback that may run after this function has
            // returned, so everything it needs is captured by value.
            controller->GetCurrentConfig([areas, write](std::shared_ptr<settings::GlobalConfigModel> config) {
                write(config->ToJson(areas));
            });
        };
        ChooseConfigurationFile(
            _services.Files(), true,
            [this, alive, withText](const std::string& path) {
                withText([this, alive, path](const std::string& text) {
                    // Written beside the target first, "plant.qzr" by way of "plant.qzr.tmp", and
                    // then renamed over it. When writing fails, an existing configuration file
                    // keeps its old content.
                    const std::string temporary = path + ".tmp";
                    try {
                        {
                            // The inner block closes the stream before the rename; Windows does
                            // not rename a file that is still open for writing.
                            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
                            out << text;
                            // Buffered output can fail as late as here, for example on a full
                            // disk, so the state is tested only after the flush.
                            out.flush();
                            if (!out) {
                                throw std::runtime_error("the file cannot be written");
                            }
                        }
                        std::filesystem::rename(temporary, path);
                    } catch (const std::exception& error) {
                        std::error_code ignored;
                        // The overload with an error code does not throw, so a failed cleanup
                        // cannot replace the error being reported.
                        std::filesystem::remove(temporary, ignored);
                        // The writing itself does not need the panel and completes without it;
                        // only the message does.
                        if (!alive.expired()) {
                            ShowError(Files::TXT_CantSaveFile() + " " + path + ": " + error.what());
                        }
                    }
                });
            },
            [this, alive, withText](const platform::RequestPath& target) {
                // The browser client in control gets the file as a download; nothing is written here.
                withText([this, alive, target](const std::string& text) {
                    // The text is sent as its plain bytes. The callback receives a message on
                    // failure and an empty optional on success.
                    SendToClient(target, std::vector<std::uint8_t>(text.begin(), text.end()),
                                 [this, alive](const std::optional<std::string>& failure) {
                                     if (failure && !alive.expired()) {
                                         ShowError(*failure);
                                     }
                                 });
                });
            });
    });
}

void SettingsPanelController::ImportConfiguration() {
    ChooseConfigurationFile(
        _services.Files(), false,
        [this, alive = lifetimeToken()](const std::string& path) {
            if (!alive.expired()) {
                ImportConfigurationFile(path);
            }
        },
        [this, alive = lifetimeToken()](const platform::RequestPath& upload) {
            // The browser client's upload carries the file: nothing is read from this computer.
            if (!alive.expired()) {
                const auto bytes = ClientUploadBytes(upload);
                // There is no local path for an upload; the chosen name only serves to identify
                // the file in error messages.
                ImportConfigurationText(ChosenFileName(upload), std::string(bytes.begin(), bytes.end()));
            }
        });
}

void SettingsPanelController::ImportConfigurationFile(const std::string& path) {
    std::string text;
    try {
        // Read errors are reported here and end the import, so the shared text step deals only
        // with parsing and loading.
        text = ReadFile(path);
    } catch (const std::exception& error) {
        ShowError(Files::TXT_CantOpenFile() + " " + path + ": " + error.what());
        return;
    }
    ImportConfigurationText(path, text);
}

void SettingsPanelController::ImportConfigurationText(const std::string& path, const std::string& text) {
    std::shared_ptr<settings::GlobalConfigModel> config;
    std::string cause;
    try {
        // Parsing can fail in two ways, by returning null with the cause filled in or by throwing.
        // Both leave `config` null and the reason in `cause`, so one message below serves them
        // both.
        config = settings::GlobalConfigModel::FromJson(text, &cause);
    } catch (const std::exception& error) {
        cause = error.what();
    }
    if (!config) {
        ShowError(Files::TXT_CantOpenFile() + " " + path + ": " + cause);
        return;
    }
    // The dialog is offered the areas found in the file. The callback shares ownership of the
    // parsed configuration, which keeps it alive until the user has answered.
    ConfigAreaSelectionHandler::ShowLoad(
        _panel, config->ExtractedAreas,
        [this, alive = lifetimeToken(), config, path](const settings::ConfigAreaSettings& areas,
                                                      bool replace) {
            settings::SettingsController* controller = _services.ModelSettings();
            if (alive.expired() || controller == nullptr) {
                return;
            }
            controller->LoadSettings(
                config, replace, areas, settings::SettingsController::ConfigSource::ManualLoad,
                [this, alive, path](std::exception_ptr error) {
                    // A null exception pointer means that loading succeeded.
                    if (!error || alive.expired()) {
                        return;
                    }
                    try {
                        // An exception_ptr gives no access to its message; rethrowing and catching
                        // it is the way to read the text.
                        std::rethrow_exception(error);
                    } catch (const std::exception& e) {
                        ShowError(Files::TXT_CantOpenFile() + " " + path + ": " + e.what());
                    }
                });
        });
}

}  // namespace qzr::shell
