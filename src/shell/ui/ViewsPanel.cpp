/*
 * Runs the list of saved views and the saving and loading of settings files. The views panel keeps
 * no model of its own: user actions go to the settings controller, and Refresh then rebuilds the
 * rows from its answers. Settings files travel through a chain of callbacks, from the file chooser
 * to the text or download, then to the choice of areas and the load. These callbacks hold the
 * settings weakly and lock them again at each stage, since they may be gone by then. The message
 * box service is held by plain reference and must outlive the whole chain.
 */
#include "shell/ui/ViewsPanel.h"
#include "shell/ui/WrappingRowLayout.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/jobs/Routine.h"
#include "core/logging/IDebugLogger.h"
#include "platform/access/FileDownload.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/files/FileUtils.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/InputBoxManager.h"
#include "shell/ui/TermBinding.h"

namespace qzr::shell {

namespace {

using ViewTerms = ScriptLocalization::UIScripts_Menu_Views_ViewsViewController;
using FileTerms = ScriptLocalization::UIScripts_Menu_Views_SettingsViewController;

// "Top" and "TOP" count as the same view name. The conversion to QString makes this work for
// letters beyond ASCII too.
bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

void ShowError(platform::IMessageBoxService& errors, const std::string& text) {
    core::Logger().LogError(text);
    errors.ShowError(text);
}

// A missing chooser ends the request silently. An InvalidOperationError from Show is logged as a
// warning and not shown to the user; other exceptions pass through to the caller.
template <class Callback>
void OpenChooser(FileChooserManager* chooser, OpenSaveEnum mode, Callback chosen) {
    if (chooser == nullptr) {
        return;
    }
    try {
        // Decided at compile time, because the longer argument list is meant for a path callback
        // alone.
        if constexpr (std::is_same_v<Callback, FileChooserManager::PathCallback>) {
            // Written through the save routines: the file may also go into an open workflow ticket.
            chooser->Show(mode, SettingsViewController::Extension, std::move(chosen), {}, std::nullopt, false,
                          true);
        } else {
            chooser->Show(mode, SettingsViewController::Extension, std::move(chosen));
        }
    } catch (const base::InvalidOperationError& error) {
        core::Logger().LogWarning(error.what());
    }
}

// Writes the file and shows a failure (of the write or of starting it) with the file's name and the cause.
core::Routine SaveAndReport(platform::RequestPath target, std::string text,
                            platform::IMessageBoxService& errors) {
    // The path and text are taken by value and so live in the coroutine's frame while it is
    // suspended; `errors` is a reference and has to stay valid until the routine ends. The path is
    // copied out here for the message below.
    auto request = std::make_shared<platform::RequestPath>(std::move(target));
    const std::string path = request->Url;
    std::optional<std::string> failure;
    bool answered = false;
    try {
        // The callback may write to the two locals by reference because they stay in the
        // coroutine's frame across the suspension. An exception thrown while the save is being
        // started lands in the handler below.
        co_yield platform::FileUtils::Save(
            request, text,
            [&failure, &answered](const std::shared_ptr<platform::IFileDownloader>& downloader) {
                answered = true;
                failure = downloader ? downloader->ErrorMessage() : std::optional<std::string>("no answer");
            });
    } catch (const std::exception& error) {
        failure = error.what();
    }
    // A save that ends without calling back must not pass for a success, so it gets a failure text
    // of its own.
    if (!failure && !answered) {
        failure = "no answer";
    }
    // The user's own "no" to overwriting is no failure.
    if (failure && *failure != "Save canceled by user") {
        // An empty cause leaves out the last colon, so the message then ends with the path.
        ShowError(errors,
                  FileTerms::TXT_CantSaveFile() + ": " + path + (failure->empty() ? "" : ": " + *failure));
    }
}

}  // namespace

ViewListItem::ViewListItem(QWidget* parent, ViewsViewController* controller) : ViewController(controller) {
    NameElement = new QPushButton(parent);
    NameElement->setObjectName("ViewListItem");
    NameElement->setFlat(true);
    // A flat button does not paint its background, so without this the palette colour set by
    // SetSelected would not show.
    NameElement->setAutoFillBackground(true);
    // Read before a selection changes the palette, so that SetSelected can restore it.
    NormalColor = NameElement->palette().color(QPalette::Button);
    // The handler uses this item, while the button belongs to its Qt parent. Refresh therefore
    // hides the button before it drops the item.
    QObject::connect(NameElement, &QPushButton::clicked, NameElement, [this] { Select(); });
}

void ViewListItem::SetSelected(bool selected) {
    _selected = selected;
    QPalette palette = NameElement->palette();
    palette.setColor(QPalette::Button, selected ? SelectedColor : NormalColor);
    NameElement->setPalette(palette);
    NameElement->setProperty("selected", selected);
}

// The button's text is the only place the name is kept.
std::string ViewListItem::Name() const {
    return NameElement->text().toStdString();
}

void ViewListItem::SetName(const std::string& name) {
    NameElement->setText(QString::fromStdString(name));
}

void ViewListItem::Select() {
    if (ViewController != nullptr) {
        // Name() returns a copy, which matters because SelectView can lead to Refresh, and that
        // destroys this item. Nothing here may touch a member after the call.
        ViewController->SelectView(Name());
    }
}

ViewsViewController::ViewsViewController(QWidget* parent, std::shared_ptr<ISettingsController> settings)
    : _settings(std::move(settings)) {
    auto* root = new QWidget(parent);
    root->setObjectName("ViewsPanel");
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    ListPanel = new QWidget(root);
    ListPanel->setObjectName("ViewsList");
    _listLayout = new QVBoxLayout(ListPanel);
    _listLayout->setContentsMargins(0, 0, 0, 0);
    _listLayout->setSpacing(0);
    CreateButton = new QPushButton(root);
    CreateButton->setObjectName("CreateView");
    BindText(CreateButton, &ViewTerms::TXT_NewView);
    RenameButton = new QPushButton(root);
    RenameButton->setObjectName("RenameView");
    BindText(RenameButton, &ViewTerms::TXT_RenameView);
    RemoveButton = new QPushButton(root);
    RemoveButton->setObjectName("RemoveView");
    BindText(RemoveButton, &ScriptLocalization::App_ViewsPanel::TXT_RemoveView);
    QObject::connect(CreateButton, &QPushButton::clicked, CreateButton, [this] { CreateView(); });
    QObject::connect(RenameButton, &QPushButton::clicked, RenameButton, [this] { RenameView(); });
    QObject::connect(RemoveButton, &QPushButton::clicked, RemoveButton, [this] { RemoveView(); });
    // The buttons wrap onto more rows rather than cut their captions in a narrow menu.
    auto* buttonRow = new QWidget(root);
    buttonRow->setObjectName("ViewsButtons");
    auto* buttons = new WrappingRowLayout(buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* button : {CreateButton, RenameButton, RemoveButton}) {
        button->setParent(buttonRow);
        buttons->addWidget(button);
    }
    layout->addWidget(ListPanel);
    layout->addWidget(buttonRow);
    // Without a box layout in the parent, the panel is just its child and the caller has to place
    // it.
    if (auto* box = qobject_cast<QBoxLayout*>(parent != nullptr ? parent->layout() : nullptr)) {
        box->addWidget(root);
    }
    SetWidget(root, false);
}

ViewsViewController::~ViewsViewController() = default;

void ViewsViewController::Awake() {
    _stateToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& args) {
            // Only a change to visible counts. HasNewValue comes first, so the value is not read
            // from an event without one. The handler just sets a flag, so several events before
            // the next Update cause one rebuild.
            if (args.Key == core::ConfigKey::ViewsVisible && args.HasNewValue() && args.GetNewValue<bool>()) {
                _needRefresh = true;
            }
        },
        lifetimeToken());
}

void ViewsViewController::OnDestroy() {
    core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(_stateToken);
    {
        // This drops the row objects; their buttons remain children of ListPanel and go with it.
        const std::lock_guard lock(_viewObjectsLock);
        _viewObjects.clear();
    }
    WidgetComponent::OnDestroy();
}

void ViewsViewController::Update() {
    if (_needRefresh) {
        // Cleared before the rebuild, so a request made during Refresh is kept for the next
        // Update.
        _needRefresh = false;
        Refresh();
    }
}

void ViewsViewController::Refresh() {
    {
        // The lock ends with this block, so it is not held while the settings are asked for the
        // active view, and it can be taken again below.
        const std::lock_guard lock(_viewObjectsLock);
        for (const auto& item : _viewObjects) {
            item->NameElement->hide();
            // Refresh can run from a click on one of these very buttons, so deleting it at once
            // would pull it away under its own signal. Hiding it first takes it out of the list
            // immediately.
            item->NameElement->deleteLater();
        }
        _viewObjects.clear();
    }
    auto* settings = Settings();
    // Without settings the list stays empty, as the old rows are already gone.
    if (settings == nullptr) {
        return;
    }
    const std::optional<std::string> active = settings->GetActiveViewName();
    const std::lock_guard lock(_viewObjectsLock);
    for (const std::string& name : settings->GetViewList()) {
        auto item = std::make_unique<ViewListItem>(ListPanel, this);
        item->SetName(name);
        // With no active view, no row is marked.
        item->SetSelected(active && EqualsIgnoreCase(name, *active));
        _listLayout->addWidget(item->NameElement);
        _viewObjects.push_back(std::move(item));
    }
}

void ViewsViewController::SelectView(const std::string& viewName) {
    if (auto* settings = Settings()) {
        // The list is rebuilt from the callback, once the settings report back, so that the marked
        // row matches the new view. The token keeps a late answer from reaching a destroyed panel.
        settings->ChangeView(viewName, [this, alive = lifetimeToken()] {
            if (!alive.expired()) {
                Refresh();
            }
        });
    }
}

void ViewsViewController::CreateView() {
    if (auto* settings = Settings()) {
        // The settings' default name is passed as the suggestion for the new view; the rebuild
        // again waits for the callback.
        settings->NewView(settings->GetDefaultViewName(), [this, alive = lifetimeToken()] {
            if (!alive.expired()) {
                Refresh();
            }
        });
    }
}

void ViewsViewController::RenameView() {
    auto* settings = Settings();
    if (settings == nullptr) {
        return;
    }
    const std::optional<std::string> active = settings->GetActiveViewName();
    if (!active) {
        return;
    }
    std::string message = ViewTerms::TXT_InsertNameOfNewView();
    // Only the first placeholder is replaced, and a translation without one is shown unchanged.
    // With the active view "Top", "Rename {ACTIVE_VIEW}" would read "Rename Top".
    if (const auto at = message.find("{ACTIVE_VIEW}"); at != std::string::npos) {
        message.replace(at, std::string("{ACTIVE_VIEW}").size(), *active);
    }
    // The old name is captured when the box opens, so the answer renames that view even if another
    // has become active meanwhile.
    InputBoxManager().Show(
        message, ViewTerms::TXT_RenameView(), *active,
        [this, alive = lifetimeToken(), renamed = *active](const std::string& text,
                                                           InputBoxManager::ButtonType button) {
            // The token is tested first, because everything after it uses this panel.
            if (alive.expired() || button != InputBoxManager::ButtonType::OK) {
                return;
            }
            if (auto* current = Settings()) {
                current->RenameView(renamed, text);
            }
            // Runs whether or not the settings accepted the name, so the list shows what they
            // actually hold.
            Refresh();
        },
        true);
}

void ViewsViewController::RemoveView() {
    if (auto* settings = Settings()) {
        if (const auto active = settings->GetActiveViewName()) {
            settings->DeleteView(*active);
        }
    }
    // The list is rebuilt even when there was no active view to delete.
    Refresh();
}

// The chooser and the executor come as functions that are called at the time of use, so they need
// not exist yet when this object is made.
SettingsViewController::SettingsViewController(std::weak_ptr<ISettingsController> settings,
                                               std::function<FileChooserManager*()> files,
                                               std::function<core::ExecutionController*()> executor)
    : _settings(std::move(settings)), _files(std::move(files)), _executor(std::move(executor)) {}

void SettingsViewController::SaveConfig(const ConfigAreaSettings& configAreaSettings,
                                        platform::IMessageBoxService& errors) const {
    const std::shared_ptr<ISettingsController> settings = _settings.lock();
    if (settings == nullptr) {
        return;
    }
    // This happens before the chooser opens, so it holds even if the user then picks no file.
    if (configAreaSettings.Has(ConfigAreas::CurrentViewSettings)) {
        settings->SetDefaultViewToCurrent();
    }
    OpenChooser(_files ? _files() : nullptr, OpenSaveEnum::Save,
                FileChooserManager::PathCallback([configAreaSettings, &errors,
                                                  weak = _settings](platform::RequestPath path) {
                    // The settings may have gone while the chooser was open; nothing is written
                    // then.
                    const std::shared_ptr<ISettingsController> current = weak.lock();
                    if (current == nullptr) {
                        return;
                    }
                    current->GetCurrentConfigText(configAreaSettings, [path, &errors](std::string text) {
                        // The write is waited for: a settings file that could not be written is told, not
                        // lost quietly.
                        core::ExecutionController::StartRoutine(SaveAndReport(path, std::move(text), errors));
                    });
                }));
}

void SettingsViewController::LoadConfig(platform::IMessageBoxService& errors) const {
    // A browser client in control answers with its upload, which the request carries.
    OpenChooser(
        _files ? _files() : nullptr, OpenSaveEnum::Open,
        FileChooserManager::PathCallback([&errors, weak = _settings,
                                          jobs = _executor](platform::RequestPath chosen) {
            // Looked up when the file has been chosen, not when the chooser opens. Without an
            // executor or settings the choice is dropped.
            core::ExecutionController* executor = jobs ? jobs() : nullptr;
            if (executor == nullptr || weak.expired()) {
                return;
            }
            // The name has to be read before `chosen` is moved into the request below; the later
            // messages use this copy.
            const std::string path = ChosenFileName(chosen);
            try {
                auto request = std::make_shared<platform::RequestPath>(std::move(chosen));
                executor->EnqueueJob(std::make_shared<platform::FileDownload>(
                    request,
                    platform::FileDownload::DownloaderCallback(
                        [path, &errors, weak](const std::shared_ptr<platform::IFileDownloader>& downloader) {
                            const std::shared_ptr<ISettingsController> settings = weak.lock();
                            if (settings == nullptr) {
                                return;
                            }
                            // A failed download stops here, so its text is never examined as a
                            // configuration.
                            if (const auto error = downloader->ErrorMessage()) {
                                ShowError(errors,
                                          FileTerms::TXT_CantOpenFile() + ": " + path + ": " + *error);
                                return;
                            }
                            const std::string text = downloader->Text();
                            const auto areas = settings->AreasOf(text);
                            if (!areas) {
                                // No configuration: nothing to choose from, nothing loaded.
                                ShowError(errors, FileTerms::TXT_CantOpenFile() + ": " + path);
                                return;
                            }
                            // The user picks from the areas found in the file. The text is
                            // captured by value, so what gets loaded is exactly what was examined,
                            // even though the downloader may be gone by the time of the answer.
                            settings->AskLoadAreas(
                                *areas, [text, path, &errors, weak](ConfigAreaSettings chosen, bool replace) {
                                    if (const auto current = weak.lock()) {
                                        current->LoadSettings(
                                            text, replace, chosen, SettingsSource::ManualLoad,
                                            [path, &errors](std::optional<std::string> error) {
                                                if (error) {
                                                    ShowError(errors, FileTerms::TXT_CantOpenFile() + ": " +
                                                                          path + ": " + *error);
                                                }
                                            });
                                    }
                                });
                        })));
            } catch (const std::exception& error) {
                // Covers building the request and queueing the job; a download that fails later is
                // reported through its ErrorMessage above.
                ShowError(errors, FileTerms::TXT_CantOpenFile() + ": " + path + ": " + error.what());
            }
        }));
}

}  // namespace qzr::shell
