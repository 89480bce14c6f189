/*
 * Builds the custom attributes panel in Qt and ties it to the open model's services. The services
 * are reached through getters called at the moment of use, so an action finds its service then or
 * quietly does nothing. ConnectServices binds the longer-lived links, to the colour controller,
 * the definition log and the store, whose signals refresh the log, the pending merges and the row
 * colours. The rows follow the edit controller instead and are rebuilt whole whenever it reports a
 * change. Work that ends later, such as file choosing, mail export and sending the log, holds the
 * panel through a QPointer, because the panel may be gone by then.
 */
#include "attributes/ui/CustomAttributesPanel.h"

#include <QComboBox>
#include <QDateTime>
#include <QDoubleValidator>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "attributes/customattributes/ChangeableCustomAttribute.h"
#include "attributes/customattributes/CustomAttributeColorController.h"
#include "attributes/customattributes/CustomAttributeController.h"
#include "attributes/customattributes/CustomAttributeDefinitions.h"
#include "attributes/customattributes/CustomAttributePersistence.h"
#include "attributes/customattributes/PendingMerges.h"
#include "attributes/panel/LinkHandler.h"
#include "attributes/ui/AttributesPanel.h"
#include "attributes/ui/ChangeableAttributeListItem.h"
#include "attributes/ui/CustomAttributeWidgetSupport.h"
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Utf8.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "platform/Clipboard.h"
#include "platform/access/IStatusBar.h"
#include "shell/PagingList.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/PagingDropdown.h"
#include "shell/ui/PagingListView.h"
#include "shell/ui/TriStateToggle.h"

namespace qzr::attributes {

using namespace custom_panel;

// Members are initialised in the order of their declaration, so `_services` is filled before
// `_editor` and `_desktopOpener` read from it. The parameter `services` has been moved from by
// then, which is why the later initialisers use the member and not the parameter.
CustomAttributesPanel::CustomAttributesPanel(AttributeSource source, interaction::Selection* selection,
                                             CustomAttributesPanelServices services, QWidget* parent)
    : QWidget(parent),
      _source(source),
      _services(std::move(services)),
      _editor(std::make_unique<CustomAttributeEditController>(source, selection, _services.Edits)),
      _desktopOpener(std::make_unique<QtUrlOpener>(_services.BrowserClient)),
      _opener(_desktopOpener.get()) {
    setObjectName("CustomAttributesPanel");
    auto* layout = new QVBoxLayout(this);
    auto* title =
        new QLabel(Term("RightMenu/CustomAttributes/TXT_CustomAttributes", "Custom attributes"), this);
    title->setObjectName("CustomAttributesTitle");
    layout->addWidget(title);

    // Makes one button whose text and tooltip are the same translated term, and connects its click
    // to a member function of the panel. The object name does not depend on the language, so the
    // button can be found by it whatever text it shows.
    const auto button = [this](const char* name, std::string_view term, const char* fallback,
                               void (CustomAttributesPanel::*action)()) {
        auto* b = new QPushButton(Term(term, fallback), this);
        b->setObjectName(name);
        b->setToolTip(b->text());
        connect(b, &QPushButton::clicked, this, action);
        return b;
    };
    auto* buttons = new QGridLayout;
    buttons->addWidget(button("LoadConfigurationButton", "RightMenu/CustomAttributes/Buttons/TT_LoadConfig",
                              "Load configuration", &CustomAttributesPanel::LoadConfigurationFile),
                       0, 0);
    buttons->addWidget(button("LoadValuesButton", "RightMenu/CustomAttributes/Buttons/TT_LoadValues",
                              "Load values", &CustomAttributesPanel::LoadDataFile),
                       0, 1);
    buttons->addWidget(button("ExportValuesButton", "RightMenu/CustomAttributes/Buttons/TT_ExportAllChanges",
                              "Export all changes", &CustomAttributesPanel::ExportChanges),
                       1, 0);
    buttons->addWidget(button("LoadChangesetButton", "RightMenu/CustomAttributes/Buttons/TT_LoadChangeset",
                              "Load changeset", &CustomAttributesPanel::LoadChangeSet),
                       1, 1);
    buttons->addWidget(
        button("ExportChangesetButton", "RightMenu/CustomAttributes/Buttons/TT_ExportChangeset",
               "Export changeset", &CustomAttributesPanel::ExportChangeset),
        2, 0);
    buttons->addWidget(
        button("LoadChangesetFromClipboardButton",
               "RightMenu/CustomAttributes/Buttons/TT_LoadChangesetFromClipboard",
               "Load changeset from clipboard", &CustomAttributesPanel::LoadChangesetFromClipboard),
        2, 1);
    buttons->addWidget(button("SendChangesetMailButton", "RightMenu/CustomAttributes/Buttons/TT_SendEmail",
                              "Send by e-mail", &CustomAttributesPanel::SendChangesetMail),
                       3, 0);
    buttons->addWidget(
        button("SendTextChangesetMailButton", "App/CustomAttributes/TXT_SendTextChangeset",
               "Send changes as text by e-mail", &CustomAttributesPanel::SendTextChangesetMail),
        4, 0);
    // Stays hidden until OnDefinitionChanged finds error lines in the definition log.
    _saveLogButton = button("SaveConfigLogButton", "RightMenu/CustomAttributes/Buttons/TT_SaveErrorLog",
                            "Save error log", &CustomAttributesPanel::SaveConfigLog);
    _saveLogButton->hide();
    buttons->addWidget(_saveLogButton, 3, 1);
    layout->addLayout(buttons);

    _progressText = new QLabel(this);
    _progressText->setObjectName("CustomAttributesProgressText");
    _progress = new QProgressBar(this);
    _progress->setObjectName("CustomAttributesProgress");
    // The Progress hook scales its fraction to this range of 0 to 100.
    _progress->setRange(0, 100);
    _progressText->hide();
    _progress->hide();
    layout->addWidget(_progressText);
    layout->addWidget(_progress);

    _colorModePicker = new CustomAttributeColorModePicker(this);
    layout->addWidget(_colorModePicker);

    auto* rowsTitle = new QLabel(
        Term("Attributes/CustomAttributesPanel/TXT_SelectedObjects", "Values of the selected objects"), this);
    layout->addWidget(rowsTitle);
    _rowsMessage = new QLabel(this);
    _rowsMessage->setObjectName("CustomAttributeRowsMessage");
    _rowsMessage->setWordWrap(true);
    layout->addWidget(_rowsMessage);
    _rowsWidget = new QWidget(this);
    _rowsWidget->setObjectName("CustomAttributeRows");
    _rows = new QGridLayout(_rowsWidget);
    _rows->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_rowsWidget);

    // Hidden as a whole, title included, until RefreshPendingMerges finds at least one undecided
    // merge.
    _pendingMerges = new QWidget(this);
    _pendingMerges->setObjectName("PendingMerges");
    auto* pendingLayout = new QVBoxLayout(_pendingMerges);
    pendingLayout->setContentsMargins(0, 0, 0, 0);
    pendingLayout->addWidget(new QLabel(
        Term("App/CustomAttributes/TXT_PendingMerges", "Incoming changes to decide"), _pendingMerges));
    _pendingRows = new QGridLayout;
    pendingLayout->addLayout(_pendingRows);
    _pendingMerges->hide();
    layout->addWidget(_pendingMerges);

    layout->addWidget(new QLabel(Term("Attributes/CustomAttributesPanel/TXT_Log", "Load log"), this));
    _log = new QPlainTextEdit(this);
    _log->setObjectName("ConfigurationLog");
    _log->setReadOnly(true);
    // The stretch of 1 gives the log the spare height; the other parts are added without a
    // stretch.
    layout->addWidget(_log, 1);

    // The message boxes and the loading display belong to the model's panel; the sheets' panel takes them
    // only where there is none.
    if (source == AttributeSource::Default || _services.UserInterface() == nullptr) {
        // Has to come after the progress label and bar are made, because the Progress hook uses
        // both without a null check.
        InstallHooks();
    }

    // No token is kept, since the editor belongs to the panel and goes with it. The signal only
    // reports later changes, so the rows are built once by hand, and ConnectServices comes last
    // because it writes to widgets made above.
    _editor->RowsChanged.Subscribe([this] { RebuildRows(); });
    RebuildRows();
    ConnectServices();
}

// Fills a set of callbacks and offers it to the services. A non-null `_ui` marks this panel as
// having installed hooks: the chooser setters do nothing without it. The callbacks that show
// something capture `this` as a plain pointer, so the destructor has to withdraw them.
void CustomAttributesPanel::InstallHooks() {
    _ui = std::make_shared<CustomAttributeUserInterface>();
    CustomAttributeUserInterface& hooks = *_ui;
    hooks.ShowInformation = [this](const std::string& text) {
        ShowBox(this, QMessageBox::Information,
                Term("RightMenu/CustomAttributes/TXT_CustomAttributes", "Custom attributes"), ToQt(text));
    };
    // The second text handed to this hook is dropped; the box shows only the first.
    hooks.ShowError = [this](const std::string& text, const std::string&) {
        ShowBox(this, QMessageBox::Critical, Term("Attributes/CustomAttributesPanel/TXT_Error", "Error"),
                ToQt(text));
    };
    hooks.ShowWarning = [this](const std::string& text) {
        ShowBox(this, QMessageBox::Warning,
                Term("RightMenu/CustomAttributes/TXT_CustomAttributes", "Custom attributes"), ToQt(text));
    };
    hooks.Progress = [this](bool shown, const std::string& text, float progress) {
        _progressText->setVisible(shown);
        _progress->setVisible(shown);
        _progressText->setText(ToQt(text));
        // Clamps before scaling, so a fraction outside 0 to 1 cannot leave the bar's range: 0.456
        // gives 46 and 1.2 gives 100.
        _progress->setValue(static_cast<int>(std::lround(std::clamp(progress, 0.0F, 1.0F) * 100.0F)));
    };
    hooks.Localize = [](const std::string& key) {
        // The fallback is the part of the key after its last slash:
        // "Attributes/CustomAttributesPanel/TXT_Error" falls back to "TXT_Error". For a key
        // without a slash, rfind gives npos, and adding 1 wraps to 0, so the whole key is used.
        return Term(key, key.substr(key.rfind('/') + 1).c_str()).toStdString();
    };
    // The sheets' panel made before the model's gives way to it.
    _services.OfferUserInterface(_ui);
}

// Has no effect on a panel that installed no hooks, as the chooser is stored in them.
void CustomAttributesPanel::SetFileChooser(FileChooser chooser) {
    if (_ui) {
        _ui->ChooseFile = std::move(chooser);
    }
}

// Sets the chooser and the sender together: a chooser that can answer with a browser client needs
// a way to deliver the file there. SendConfigLog gives up when SendFile is not set.
void CustomAttributesPanel::SetClientAwareFileChooser(ClientAwareFileChooser chooser) {
    if (_ui) {
        _ui->ChooseFileOrClient = std::move(chooser);
        _ui->SendFile = [](const platform::RequestPath& file, std::vector<std::uint8_t> bytes,
                           std::function<void(std::optional<std::string> failure)> done) {
            shell::SendToClient(file, std::move(bytes), std::move(done));
        };
    }
}

CustomAttributesPanel::~CustomAttributesPanel() {
    // The message boxes and the loading display were this panel's.
    if (_ui) {
        // Withdrawn by address, so the services can tell this panel's hooks from those another
        // panel may have offered since.
        _services.WithdrawUserInterface(_ui.get());
    }
    DisconnectColors();
    // The panel keeps no pointer to the controller between calls, so it asks again here and skips
    // the step when there is none. The store below needs no such check, as the panel's shared
    // pointer keeps it alive.
    if (auto* controller = _services.Controller()) {
        controller->Logs(_source).ConfigurationLog.OnMergedTextChanged.Unsubscribe(_logToken);
    }
    if (_store) {
        _store->DefinitionChanged.Unsubscribe(_definitionToken);
        _store->AttributeValueChanged.Unsubscribe(_valueToken);
    }
}

// The panel does not own `opener`; it must stay valid until it is replaced or the panel is gone.
void CustomAttributesPanel::SetUrlOpener(IUrlOpener* opener) {
    _opener = opener != nullptr ? opener : _desktopOpener.get();
}

// May be called again at any time. Each link is either left alone when its object is unchanged or
// unsubscribed before it is made anew, so a second call does not make a handler run twice.
void CustomAttributesPanel::ConnectServices() {
    _editor->FollowStore();
    auto* colors = _services.Colors(_source);
    // A controller that answers for another source counts as none, so this panel never colours by
    // the other source's attributes.
    if (colors != nullptr && colors->Source() != _source) {
        colors = nullptr;
    }
    // Comparing addresses is not enough: a new controller may be allocated where a destroyed one
    // lay. The expired lifetime reveals that case and forces a new subscription.
    if (colors != _colors || _colorsLifetime.expired()) {
        DisconnectColors();
        _colors = colors;
        if (_colors != nullptr) {
            // The controller must be owned by a shared_ptr. Otherwise weak_from_this gives an
            // empty pointer, the lifetime counts as expired and the panel treats the colouring as
            // absent.
            _colorsLifetime = _colors->weak_from_this();
            _optionsToken = _colors->ColorOptionsChanged.Subscribe([this] { OnColorOptionsChanged(); });
            _selectedToken = _colors->SelectedCustomAttributeChanged.Subscribe(
                [this] { OnSelectedCustomAttributeChanged(); });
        }
    }
    // Called directly because the subscriptions only report later changes; the picker has to show
    // the present state, or its absence, at once.
    OnColorOptionsChanged();
    OnSelectedCustomAttributeChanged();
    if (auto* controller = _services.Controller()) {
        auto& log = controller->Logs(_source).ConfigurationLog;
        // Drops the earlier subscription first, so that connecting twice to the same log leaves
        // one handler.
        log.OnMergedTextChanged.Unsubscribe(_logToken);
        _logToken = log.OnMergedTextChanged.Subscribe([this] { OnDefinitionChanged(); });
    }
    std::shared_ptr<CustomAttributeStore> store = _services.Store(_source);
    // Here comparing the pointers is enough: the panel shares ownership of the old store, so its
    // address cannot be reused while it is compared.
    if (store != _store) {
        if (_store) {
            _store->DefinitionChanged.Unsubscribe(_definitionToken);
            _store->AttributeValueChanged.Unsubscribe(_valueToken);
        }
        _store = store;
        if (_store) {
            _definitionToken = _store->DefinitionChanged.Subscribe([this] { OnDefinitionChanged(); });
            // Value changes are only queued, not handled on the spot, since one load can change
            // many values in a row.
            _valueToken = _store->AttributeValueChanged.Subscribe(
                [this](const std::string&, const std::optional<std::string>&) {
                    QueuePendingMergesRefresh();
                });
        }
    }
    OnDefinitionChanged();
}

// Merges a burst of changes into one refresh. If 500 values change before control returns to the
// event loop, the first call posts the refresh and the other 499 return at the flag. With `this`
// as the context object, Qt drops the posted call when the panel is destroyed first.
void CustomAttributesPanel::QueuePendingMergesRefresh() {
    if (_pendingRefreshQueued) {
        return;
    }
    _pendingRefreshQueued = true;
    QMetaObject::invokeMethod(
        this, [this] { RefreshPendingMerges(); }, Qt::QueuedConnection);
}

void CustomAttributesPanel::RefreshPendingMerges() {
    // Cleared before the work starts, so a change reported during the refresh queues another one
    // instead of being lost.
    _pendingRefreshQueued = false;
    // takeAt hands over the layout item but not its widget, which still belongs to
    // `_pendingMerges`. Both have to be disposed of, the item by delete and the widget by
    // deleteLater.
    while (QLayoutItem* item = _pendingRows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->deleteLater();
        }
        delete item;
    }
    const auto merges = _store ? PendingMerges::Find(*_store) : std::vector<PendingMerge>();
    // A missing value is shown as a marker, which keeps it apart from an empty text.
    const auto text = [](const std::optional<std::string>& value) {
        return value ? ToQt(*value) : QStringLiteral("-n.a.-");
    };
    int row = 0;
    for (const PendingMerge& merge : merges) {
        // Key and source value together name the row's parts: the key "Status" with the source
        // value "42" gives "PendingTake_Status:42".
        const QString name = ToQt(merge.Attribute->Key() + ":" + merge.SourceValue);
        auto* label = new QLabel(ToQt(merge.Attribute->Key() + " \u00b7 " + merge.SourceValue + ": ") +
                                     text(merge.Current) + " \u2192",
                                 _pendingMerges);
        label->setObjectName("PendingLabel_" + name);
        auto* choice = new QComboBox(_pendingMerges);
        choice->setObjectName("PendingChoice_" + name);
        // Items are added in the order of `merge.Incoming`, so the combo box index is also the
        // index that Take expects.
        for (const auto& incoming : merge.Incoming) {
            choice->addItem(text(incoming));
        }
        // An empty QComboBox selects its first added item by itself. Without a proposal the index
        // is therefore set back to -1, so that the user has to choose before Take can be used.
        choice->setCurrentIndex(merge.Proposed ? static_cast<int>(*merge.Proposed) : -1);
        auto* take = new QPushButton(Term("App/CustomAttributes/TXT_TakeIncoming", "Take"), _pendingMerges);
        take->setObjectName("PendingTake_" + name);
        // Set by hand because the handler that follows the index is connected only below, after
        // the index was set.
        take->setEnabled(choice->currentIndex() >= 0);
        auto* keep = new QPushButton(Term("App/CustomAttributes/TXT_KeepCurrent", "Keep"), _pendingMerges);
        keep->setObjectName("PendingKeep_" + name);
        connect(choice, &QComboBox::currentIndexChanged, take,
                [take](int index) { take->setEnabled(index >= 0); });
        // The merge is captured as a copy, since the list it comes from ends with this function.
        // The rows are rebuilt too, because the decided value may belong to a selected object.
        connect(take, &QPushButton::clicked, this, [this, merge, choice] {
            if (choice->currentIndex() >= 0) {
                PendingMerges::Take(merge, static_cast<std::size_t>(choice->currentIndex()));
            }
            QueuePendingMergesRefresh();
            RebuildRows();
        });
        // Needs no chosen entry, so Keep works even while Take is disabled.
        connect(keep, &QPushButton::clicked, this, [this, merge] {
            PendingMerges::Keep(merge);
            QueuePendingMergesRefresh();
            RebuildRows();
        });
        _pendingRows->addWidget(label, row, 0);
        _pendingRows->addWidget(choice, row, 1);
        _pendingRows->addWidget(take, row, 2);
        _pendingRows->addWidget(keep, row, 3);
        ++row;
    }
    _pendingMerges->setVisible(!merges.empty());
}

// Locking keeps the controller alive while it is unsubscribed from. If it is already gone, its
// signals went with it and only the pointers are cleared, so calling this repeatedly does no harm.
void CustomAttributesPanel::DisconnectColors() {
    if (const auto colors = _colorsLifetime.lock()) {
        colors->ColorOptionsChanged.Unsubscribe(_optionsToken);
        colors->SelectedCustomAttributeChanged.Unsubscribe(_selectedToken);
    }
    _colorsLifetime.reset();
    _colors = nullptr;
}

void CustomAttributesPanel::OnColorOptionsChanged() {
    // The picker gets the lifetime again before each refresh, so it never works on the controller
    // of an earlier connection. An expired or empty one tells it that there is no controller.
    _colorModePicker->SetColorController(_colorsLifetime);
    _colorModePicker->OnColorOptionsChanged();
}

void CustomAttributesPanel::OnSelectedCustomAttributeChanged() {
    _colorModePicker->SetColorController(_colorsLifetime);
    _colorModePicker->OnSelectedCustomAttributeChanged();
    UpdateCustomAttributeLabelColor();
}

void CustomAttributesPanel::UpdateCustomAttributeLabelColor() {
    // The raw pointer may be used only while the lifetime has not expired, hence both tests.
    const std::shared_ptr<ChangeableCustomAttribute> colouring =
        _colors != nullptr && !_colorsLifetime.expired() ? _colors->CurrentAttribute() : nullptr;
    // Only direct children are searched, as the rows are placed straight under this widget.
    // Replaced rows that await deletion may be found as well; they are hidden, so recolouring them
    // shows nothing.
    for (auto* row : _rowsWidget->findChildren<ChangeableAttributeListItem*>(Qt::FindDirectChildrenOnly)) {
        // The null test on `colouring` matters: without it, a row with no custom attribute would
        // equal a missing colouring attribute and be marked as the one that colours.
        row->SetKeyLabelColor(ChangeableAttributeListItem::LabelColor(
            palette(), row->Interactable(), row->IsCustomAttribute(),
            colouring != nullptr && row->CustomAttribute() == colouring));
    }
}

// Runs both for a changed definition and for a changed log text. Without a controller there is no
// log to save, so the button is hidden.
void CustomAttributesPanel::OnDefinitionChanged() {
    auto* controller = _services.Controller();
    if (controller == nullptr) {
        _saveLogButton->hide();
        return;
    }
    auto& log = controller->Logs(_source).ConfigurationLog;
    _saveLogButton->setVisible(!log.ErrorLines.empty());
    _log->setPlainText(ToQt(log.MergedText()));
}

void CustomAttributesPanel::RebuildRows() {
    // A row's editor may be the sender of the commit that rebuilds the rows: it goes once its signal ends.
    // The row being edited stays in edit mode: its new editor takes the focus of the old one.
    const std::optional<std::size_t> edited = _editor->EditedRow();
    // The old rows go completely before new ones are made; no row is reused or compared with its
    // successor.
    while (QLayoutItem* item = _rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // The filters must come off before the row is hidden. Hiding takes the focus from the
            // editor inside, and a filter still in place would receive that focus loss although
            // the edit is meant to go on in the new row.
            for (auto* focus : widget->findChildren<EditedRowFocus*>()) {
                focus->parent()->removeEventFilter(focus);
            }
            // Deletion waits for the event loop, so without this the old row would stay visible
            // among the new ones until then.
            widget->hide();
            // A going row is never found by the names of its parts.
            widget->setObjectName(QString());
            for (auto* part : widget->findChildren<QWidget*>()) {
                part->setObjectName(QString());
            }
            widget->deleteLater();
        }
        delete item;
    }
    const auto& rows = _editor->Rows();
    // Tells two empty cases apart: nothing is selected, or something is selected but no attribute
    // applies to it.
    if (_editor->Selection().empty()) {
        _rowsMessage->setText(Term("Attributes/CustomAttributesPanel/TXT_NoSelection",
                                   "Select objects to edit their custom values."));
    } else if (rows.empty()) {
        _rowsMessage->setText(Term("Attributes/CustomAttributesPanel/TXT_NoCustomAttributes",
                                   "No custom attribute applies to the selected objects."));
    } else {
        _rowsMessage->clear();
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        ChangeableAttributeListItem* item = ChangeableAttributeListItemFactory::Create(
            _rowsWidget, *_editor, i, row, ToQt(row.Attribute->Key()));
        // The note goes on both the value and its label, so it shows wherever the user points. A
        // missing time leaves the place of {1} empty.
        if (row.ClaimedUser) {
            // Imported values name their author and time as the file claims them; nothing proves it.
            const QString claim = Term("Attributes/CustomAttributesPanel/TXT_ClaimedBy",
                                       "Set by {0} at {1} (UTC), as the loaded file claims")
                                      .replace("{0}", ToQt(*row.ClaimedUser))
                                      .replace("{1}", ToQt(row.ClaimedTimestamp.value_or("")));
            item->ValueInput()->setToolTip(claim);
            item->KeyLabel()->setToolTip(claim);
        }
        _rows->addWidget(item, static_cast<int>(i), 0);
        // An empty `edited` equals no index, so without a running edit the focus is not moved.
        // With `edited` at 2, only the third row's input takes it.
        if (edited == i) {
            item->ValueInput()->setFocus(Qt::OtherFocusReason);
        }
        // A double click on a row colours the objects by its attribute, or ends that colouring.
        item->OnDoubleClick = [this, attribute = row.Attribute] {
            // Checked at each double click and not when the row is made, because the model's
            // colour controller may have gone in the meantime.
            if (_colors == nullptr || _colorsLifetime.expired() || attribute == nullptr) {
                return;
            }
            _colors->ColorBy(attribute);
            UpdateCustomAttributeLabelColor();
        };
    }
    UpdateCustomAttributeLabelColor();
}

// Like the four file actions that follow, it asks for its repository at the moment of the click
// and does nothing if there is none. The source passed along decides whose attributes are
// affected.
void CustomAttributesPanel::LoadConfigurationFile() {
    if (auto* repository = _services.Definitions()) {
        repository->OpenLoadDialog(_source);
    }
}

void CustomAttributesPanel::LoadDataFile() {
    if (auto* repository = _services.Persistence()) {
        repository->StartLoadAttributeState(_source);
    }
}

void CustomAttributesPanel::ExportChanges() {
    if (auto* repository = _services.Persistence()) {
        repository->StartExportAttributeState(_source);
    }
}

void CustomAttributesPanel::LoadChangeSet() {
    if (auto* repository = _services.Persistence()) {
        repository->StartImportChangeset(_source);
    }
}

void CustomAttributesPanel::ExportChangeset() {
    if (auto* repository = _services.Persistence()) {
        repository->StartExportChangeset(_source);
    }
}

// Takes a changeset in its encoded text form. White space around the text is trimmed, as copying
// from a mail easily adds line breaks.
void CustomAttributesPanel::LoadChangesetFromClipboard() {
    auto* repository = _services.Persistence();
    if (repository == nullptr) {
        return;
    }
    const QString text = ToQt(platform::Clipboard::FromClipboard()).trimmed();
    // Only its length: the clipboard may hold anything the user copied before.
    core::Logger().Log("Reading changeset from clipboard: " + std::to_string(text.size()) + " characters");
    // Argument and format errors, from the parsing or from starting the integration, are logged
    // and shown to the user. Other exceptions pass on to the caller.
    try {
        repository->StartIntegratingJson(ChangesetEmailProvider::ParseEncodedJson(text.toStdString()),
                                         _source);
    } catch (const base::ArgumentError& error) {
        core::Logger().LogError(error.what());
        ShowBox(this, QMessageBox::Critical, Term("Attributes/CustomAttributesPanel/TXT_Error", "Error"),
                ToQt(error.what()));
    } catch (const base::FormatError& error) {
        core::Logger().LogError(error.what());
        ShowBox(this, QMessageBox::Critical, Term("Attributes/CustomAttributesPanel/TXT_Error", "Error"),
                ToQt(error.what()));
    }
}

// The JSON arrives through a callback, possibly after the panel has been closed; the QPointer is
// then null and no mail is opened.
void CustomAttributesPanel::SendChangesetMail() {
    auto* repository = _services.Persistence();
    if (repository == nullptr) {
        return;
    }
    QPointer<CustomAttributesPanel> self(this);
    repository->GetChangesetJson(
        [self](std::string json) {
            if (self) {
                self->SendMail(json);
            }
        },
        _source);
}

void CustomAttributesPanel::SendTextChangesetMail() {
    // Gives an empty text when there is no store or the key is not configured. The mail then still
    // opens, with that field left blank.
    const auto meta = [this](const char* key) {
        if (_store) {
            if (const auto it = _store->MetaConfiguration.find(key); it != _store->MetaConfiguration.end()) {
                return it->second;
            }
        }
        return std::string();
    };
    // The configured body is put directly before the changes with no separator, so any line break
    // between them must be part of the configured text.
    const std::string body =
        meta("WorkcardMail_Body") + CustomAttributePersistenceRepository::GetChangesetText(_source);
    // Copied before the box appears, so the text is already there when the user is told to paste
    // it.
    platform::Clipboard::ToClipboard(body);
    ShowBox(this, QMessageBox::Information,
            Term("RightMenu/CustomAttributes/TXT_CustomAttributes", "Custom attributes"),
            Term("UIScripts/Workcard/WorkcardViewConrtoller/TXT_PasteBodyFromClipboard",
                 "Paste text from clipboard"));
    // The subject and body are encoded because a raw "&" in a mailto link starts a new field: a
    // subject "A & B" would otherwise be cut after "A". The body only holds the hint to paste,
    // which keeps the link short however many changes there are.
    const std::string url = "mailto:" + LinkHandler::EscapeMailRecipients(meta("WorkcardMail_To")) +
                            "?Subject=" + LinkHandler::PercentEncode(meta("WorkcardMail_Subject")) +
                            "&Body=" + LinkHandler::PercentEncode("--- Please paste body from clipboard ---");
    if (!_opener->OpenUrl(url)) {
        ShowBox(
            this, QMessageBox::Warning, Term("Attributes/CustomAttributesPanel/TXT_Error", "Error"),
            Term("Attributes/CustomAttributesPanel/TXT_NoMailProgram", "No mail program could be opened."));
    }
}

void CustomAttributesPanel::SendMail(const std::string& json) {
    const std::string body = ChangesetEmailProvider::BuildEmailBody(json);
    std::string mailBody;
    // The length is counted in bytes before escaping. A body of exactly 1800 still goes into the
    // link, while 1801 goes to the clipboard and the link carries the hint.
    if (body.size() > MaxMailBodyLength) {
        ShowBox(
            this, QMessageBox::Warning,
            Term("RightMenu/CustomAttributes/TXT_CustomAttributes", "Custom attributes"),
            Term("UIScripts/Menu/CustomAttributes/CustomAttributesPanelController/TXT_EmailSizeExceededLimit",
                 "The changes are too large for an e-mail."));
        platform::Clipboard::ToClipboard(body);
        mailBody = "--- Please paste body from clipboard ---";
    } else {
        mailBody = ChangesetEmailProvider::EscapeDataString(body);
    }
    std::string to;
    std::string subject;
    // Uses its own pair of settings, separate from those of the text mail. Without a store or an
    // entry, the recipient and subject stay empty.
    if (_store) {
        if (const auto it = _store->MetaConfiguration.find("Email_To");
            it != _store->MetaConfiguration.end()) {
            to = it->second;
        }
        if (const auto it = _store->MetaConfiguration.find("Email_Subject");
            it != _store->MetaConfiguration.end()) {
            subject = it->second;
        }
    }
    const std::string url = "mailto:" + LinkHandler::EscapeMailRecipients(to) +
                            "?Subject=" + LinkHandler::PercentEncode(subject) + "&Body=" + mailBody;
    if (!_opener->OpenUrl(url)) {
        ShowBox(
            this, QMessageBox::Warning, Term("Attributes/CustomAttributesPanel/TXT_Error", "Error"),
            Term("Attributes/CustomAttributesPanel/TXT_NoMailProgram", "No mail program could be opened."));
    }
}

void CustomAttributesPanel::SaveConfigLog() {
    auto* controller = _services.Controller();
    if (controller == nullptr) {
        return;
    }
    // The time is written with hyphens because Windows does not allow colons in file names. The
    // seconds keep names suggested in quick succession apart.
    const std::string suggested = "configurationLog_" +
                                  QDateTime::currentDateTime().toString("yyyy-MM-dd HH-mm-ss").toStdString() +
                                  ".txt";
    const auto* ui = _services.UserInterface();
    if (ui == nullptr) {
        return;
    }
    // The answer may come after the panel is gone, so the callback checks its QPointer first. An
    // answer with a client sends the log to the browser; otherwise the name is a path on this
    // computer.
    ChooseAttributeFile(*ui, true, "txt", suggested,
                        [panel = QPointer<CustomAttributesPanel>(this)](const ChosenAttributeFile& file) {
                            if (!panel) {
                                return;
                            }
                            if (file.Client) {
                                panel->SendConfigLog(*file.Client);
                            } else {
                                panel->SaveConfigLogTo(file.Name);
                            }
                        });
}

void CustomAttributesPanel::SendConfigLog(const platform::RequestPath& target) {
    auto* controller = _services.Controller();
    const auto* ui = _services.UserInterface();
    if (controller == nullptr || ui == nullptr || !ui->SendFile) {
        return;
    }
    // The browser client gets the log as a download; nothing is written on this computer.
    auto& log = controller->Logs(_source).ConfigurationLog;
    // Refreshed before the text is read, so the download holds the log's current state.
    log.RefreshMergedText();
    const std::string& text = log.MergedText();
    // The text is copied into a byte vector that is moved along with the transfer, so later
    // changes to the log cannot alter what is being sent. An empty `failure` means success; a
    // failure is logged even when the panel no longer exists to show it.
    ui->SendFile(target, std::vector<std::uint8_t>(text.begin(), text.end()),
                 [panel = QPointer<CustomAttributesPanel>(this)](const std::optional<std::string>& failure) {
                     if (!failure) {
                         return;
                     }
                     core::Logger().LogError(*failure);
                     if (panel) {
                         ShowBox(panel, QMessageBox::Critical,
                                 Term("Attributes/CustomAttributesPanel/TXT_Error", "Error"), ToQt(*failure));
                     }
                 });
}

void CustomAttributesPanel::SaveConfigLogTo(const std::string& path) {
    auto* controller = _services.Controller();
    if (controller == nullptr) {
        return;
    }
    auto& log = controller->Logs(_source).ConfigurationLog;
    log.RefreshMergedText();
    // Binary mode writes the line ends just as the log holds them, and trunc replaces the contents
    // of an existing file.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << log.MergedText();
    // Closed before the check because buffered text may reach the disk only now. The one test then
    // covers a failed opening, writing or closing.
    file.close();
    if (file.fail()) {
        ShowBox(this, QMessageBox::Critical, Term("Attributes/CustomAttributesPanel/TXT_Error", "Error"),
                Term("UIScripts/Menu/Views/SettingsViewController/TXT_CantSaveFile",
                     "The file cannot be saved."));
        return;
    }
    // Reached only after a complete write. fromLocalFile turns the path into a file URL, which the
    // opener expects instead of a bare path.
    _opener->OpenUrl(QUrl::fromLocalFile(ToQt(path)).toString().toStdString());
}

}  // namespace qzr::attributes
