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
#include "attributes/keys_and_sets/AttributeServices.h"
#include "attributes/panel/LinkHandler.h"
#include "attributes/ui/AttributesPanel.h"
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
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

namespace {

QString Term(std::string_view key, const char* fallback) {
    const auto* localizer = core::InstanceLocator::Resolve<platform::ITermLocalizer>();
    const std::string text = localizer != nullptr ? localizer->Localize(key) : std::string();
    return QString::fromStdString(text.empty() || text == key ? std::string(fallback) : text);
}

QString ToQt(const std::string& text) {
    return QString::fromStdString(text);
}

void ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    auto* box = new QMessageBox(icon, title, text, QMessageBox::Ok, parent);
    box->setObjectName("CustomAttributesMessage");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// The caption of a drop-down's button and its arrow, which leave the clicks to the button.
QLabel* AddDropdownCaption(QPushButton& button, QHBoxLayout& layout) {
    auto* caption = new QLabel(&button);
    caption->setObjectName("CaptionText");
    caption->setTextFormat(Qt::PlainText);
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout.addWidget(caption, 1);
    auto* arrow = new QLabel(QStringLiteral("\u25BE"), &button);
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout.addWidget(arrow);
    return caption;
}

// The coloured block and the value of a code-list entry, as rich text.
QString LegendText(const CodeListEntry& entry) {
    if (!entry.Color) {
        return "&nbsp;&nbsp;" + ToQt(entry.Value).toHtmlEscaped();
    }
    const QColor color = QColor::fromRgbF(entry.Color->r, entry.Color->g, entry.Color->b);
    return QString("<span style=\"color:%1\">\u2589</span> %2")
        .arg(color.name(), ToQt(entry.Value).toHtmlEscaped());
}

// A row is edited while its editor has the keyboard focus: its elements are shown as the edited ones
// (boxes in the 3D view, the others greyed on a sheet). Return or the focus moving on ends it; the
// list of a code-list editor opening does not.
class EditedRowFocus final : public QObject {
public:
    EditedRowFocus(QWidget* editor, CustomAttributeEditController& edits, std::size_t index)
        : QObject(editor), _edits(&edits), _index(index) {
        editor->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::FocusIn:
                _edits->SetEditedRow(_index);
                break;
            case QEvent::FocusOut:
                if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
                    End();
                }
                break;
            case QEvent::KeyRelease: {
                const int key = static_cast<QKeyEvent*>(event)->key();
                if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                    End();
                }
                break;
            }
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void End() {
        if (_edits->EditedRow() == _index) {
            _edits->SetEditedRow(std::nullopt);
        }
    }

    CustomAttributeEditController* _edits;
    std::size_t _index;
};

}  // namespace

CustomAttributesPanel::CustomAttributesPanel(AttributeSource source, interaction::Selection* selection,
                                             QWidget* parent)
    : QWidget(parent),
      _source(source),
      _editor(std::make_unique<CustomAttributeEditController>(source, selection)),
      _desktopOpener(std::make_unique<QtUrlOpener>()),
      _opener(_desktopOpener.get()) {
    setObjectName("CustomAttributesPanel");
    auto* layout = new QVBoxLayout(this);
    auto* title =
        new QLabel(Term("RightMenu/CustomAttributes/TXT_CustomAttributes", "Custom attributes"), this);
    title->setObjectName("CustomAttributesTitle");
    layout->addWidget(title);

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
    _saveLogButton = button("SaveConfigLogButton", "RightMenu/CustomAttributes/Buttons/TT_SaveErrorLog",
                            "Save error log", &CustomAttributesPanel::SaveConfigLog);
    _saveLogButton->hide();
    buttons->addWidget(_saveLogButton, 3, 1);
    layout->addLayout(buttons);

    _progressText = new QLabel(this);
    _progressText->setObjectName("CustomAttributesProgressText");
    _progress = new QProgressBar(this);
    _progress->setObjectName("CustomAttributesProgress");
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
    layout->addWidget(_log, 1);

    // The message boxes and the loading display belong to the model's panel; the sheets' panel takes them
    // only where there is none.
    if (source == AttributeSource::Default ||
        core::InstanceLocator::Resolve<CustomAttributeUserInterface>() == nullptr) {
        InstallHooks();
    }

    _editor->RowsChanged.Subscribe([this] { RebuildRows(); });
    RebuildRows();
    ConnectServices();
}

void CustomAttributesPanel::InstallHooks() {
    _ui = std::make_shared<CustomAttributeUserInterface>();
    CustomAttributeUserInterface& hooks = *_ui;
    hooks.ShowInformation = [this](const std::string& text) {
        ShowBox(this, QMessageBox::Information,
                Term("RightMenu/CustomAttributes/TXT_CustomAttributes", "Custom attributes"), ToQt(text));
    };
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
        _progress->setValue(static_cast<int>(std::lround(std::clamp(progress, 0.0F, 1.0F) * 100.0F)));
    };
    hooks.Localize = [](const std::string& key) {
        return Term(key, key.substr(key.rfind('/') + 1).c_str()).toStdString();
    };
    // The sheets' panel made before the model's gives way to it.
    if (auto* other = core::InstanceLocator::Resolve<CustomAttributeUserInterface>()) {
        core::InstanceLocator::UnregisterInstance(other);
    }
    core::InstanceLocator::RegisterInstance<CustomAttributeUserInterface>(_ui, false);
    core::InstanceLocator::MarkLongLived<CustomAttributeUserInterface>();
}

void CustomAttributesPanel::SetFileChooser(FileChooser chooser) {
    if (_ui) {
        _ui->ChooseFile = std::move(chooser);
    }
}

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
    if (_ui && core::InstanceLocator::Resolve<CustomAttributeUserInterface>() == _ui.get()) {
        core::InstanceLocator::UnregisterInstance(_ui.get());
    }
    DisconnectColors();
    if (auto* controller = core::InstanceLocator::Resolve<CustomAttributeController>()) {
        controller->Logs(_source).ConfigurationLog.OnMergedTextChanged.Unsubscribe(_logToken);
    }
    if (_store) {
        _store->DefinitionChanged.Unsubscribe(_definitionToken);
        _store->AttributeValueChanged.Unsubscribe(_valueToken);
    }
}

void CustomAttributesPanel::SetUrlOpener(IUrlOpener* opener) {
    _opener = opener != nullptr ? opener : _desktopOpener.get();
}

void CustomAttributesPanel::ConnectServices() {
    _editor->FollowStore();
    // The sheets' colour controller is registered as the locator's colour controller by the P&ID viewer.
    auto* colors =
        _source == AttributeSource::Default
            ? static_cast<AbstractColorController*>(core::InstanceLocator::Resolve<DefaultColorController>())
            : core::InstanceLocator::Resolve<AbstractColorController>();
    if (colors != nullptr && colors->Source() != _source) {
        colors = nullptr;
    }
    if (colors != _colors || _colorsLifetime.expired()) {
        DisconnectColors();
        _colors = colors;
        if (_colors != nullptr) {
            _colorsLifetime = _colors->weak_from_this();
            _optionsToken = _colors->ColorOptionsChanged.Subscribe([this] { OnColorOptionsChanged(); });
            _selectedToken = _colors->SelectedCustomAttributeChanged.Subscribe(
                [this] { OnSelectedCustomAttributeChanged(); });
        }
    }
    OnColorOptionsChanged();
    OnSelectedCustomAttributeChanged();
    if (auto* controller = core::InstanceLocator::Resolve<CustomAttributeController>()) {
        auto& log = controller->Logs(_source).ConfigurationLog;
        log.OnMergedTextChanged.Unsubscribe(_logToken);
        _logToken = log.OnMergedTextChanged.Subscribe([this] { OnDefinitionChanged(); });
    }
    std::shared_ptr<CustomAttributeStore> store;
    try {
        store = AttributeServices::CustomAttributes()[_source];
    } catch (const std::exception&) {
    }
    if (store != _store) {
        if (_store) {
            _store->DefinitionChanged.Unsubscribe(_definitionToken);
            _store->AttributeValueChanged.Unsubscribe(_valueToken);
        }
        _store = store;
        if (_store) {
            _definitionToken = _store->DefinitionChanged.Subscribe([this] { OnDefinitionChanged(); });
            _valueToken = _store->AttributeValueChanged.Subscribe(
                [this](const std::string&, const std::optional<std::string>&) {
                    QueuePendingMergesRefresh();
                });
        }
    }
    OnDefinitionChanged();
}

void CustomAttributesPanel::QueuePendingMergesRefresh() {
    if (_pendingRefreshQueued) {
        return;
    }
    _pendingRefreshQueued = true;
    QMetaObject::invokeMethod(
        this, [this] { RefreshPendingMerges(); }, Qt::QueuedConnection);
}

void CustomAttributesPanel::RefreshPendingMerges() {
    _pendingRefreshQueued = false;
    while (QLayoutItem* item = _pendingRows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->deleteLater();
        }
        delete item;
    }
    const auto merges = _store ? PendingMerges::Find(*_store) : std::vector<PendingMerge>();
    const auto text = [](const std::optional<std::string>& value) {
        return value ? ToQt(*value) : QStringLiteral("-n.a.-");
    };
    int row = 0;
    for (const PendingMerge& merge : merges) {
        const QString name = ToQt(merge.Attribute->Key() + ":" + merge.SourceValue);
        auto* label = new QLabel(ToQt(merge.Attribute->Key() + " \u00b7 " + merge.SourceValue + ": ") +
                                     text(merge.Current) + " \u2192",
                                 _pendingMerges);
        label->setObjectName("PendingLabel_" + name);
        auto* choice = new QComboBox(_pendingMerges);
        choice->setObjectName("PendingChoice_" + name);
        for (const auto& incoming : merge.Incoming) {
            choice->addItem(text(incoming));
        }
        choice->setCurrentIndex(merge.Proposed ? static_cast<int>(*merge.Proposed) : -1);
        auto* take = new QPushButton(Term("App/CustomAttributes/TXT_TakeIncoming", "Take"), _pendingMerges);
        take->setObjectName("PendingTake_" + name);
        take->setEnabled(choice->currentIndex() >= 0);
        auto* keep = new QPushButton(Term("App/CustomAttributes/TXT_KeepCurrent", "Keep"), _pendingMerges);
        keep->setObjectName("PendingKeep_" + name);
        connect(choice, &QComboBox::currentIndexChanged, take,
                [take](int index) { take->setEnabled(index >= 0); });
        connect(take, &QPushButton::clicked, this, [this, merge, choice] {
            if (choice->currentIndex() >= 0) {
                PendingMerges::Take(merge, static_cast<std::size_t>(choice->currentIndex()));
            }
            QueuePendingMergesRefresh();
            RebuildRows();
        });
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

void CustomAttributesPanel::DisconnectColors() {
    if (const auto colors = _colorsLifetime.lock()) {
        colors->ColorOptionsChanged.Unsubscribe(_optionsToken);
        colors->SelectedCustomAttributeChanged.Unsubscribe(_selectedToken);
    }
    _colorsLifetime.reset();
    _colors = nullptr;
}

void CustomAttributesPanel::OnColorOptionsChanged() {
    _colorModePicker->SetColorController(_colorsLifetime);
    _colorModePicker->OnColorOptionsChanged();
}

void CustomAttributesPanel::OnSelectedCustomAttributeChanged() {
    _colorModePicker->SetColorController(_colorsLifetime);
    _colorModePicker->OnSelectedCustomAttributeChanged();
    UpdateCustomAttributeLabelColor();
}

void CustomAttributesPanel::UpdateCustomAttributeLabelColor() {
    const std::shared_ptr<ChangeableCustomAttribute> colouring =
        _colors != nullptr && !_colorsLifetime.expired() ? _colors->CurrentAttribute() : nullptr;
    for (auto* row : _rowsWidget->findChildren<ChangeableAttributeListItem*>(Qt::FindDirectChildrenOnly)) {
        row->SetKeyLabelColor(ChangeableAttributeListItem::LabelColor(
            palette(), row->Interactable(), row->IsCustomAttribute(),
            colouring != nullptr && row->CustomAttribute() == colouring));
    }
}

CustomAttributeColorModePicker::CustomAttributeColorModePicker(QWidget* parent) : QWidget(parent) {
    setObjectName("ColorModePickerPanel");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _container = new QWidget(this);
    _container->setObjectName("ColorPickerContainer");
    auto* pickerLayout = new QHBoxLayout(_container);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    pickerLayout->addWidget(
        new QLabel(Term("Attributes/CustomAttributesPanel/TXT_ColourBy", "Colour by"), _container));
    _button = new QPushButton(_container);
    _button->setObjectName("ColorModePicker");
    _button->setToolTip(Term("RightMenu/CustomAttributes/TT_ColorPicker", "Colour picker"));
    auto* buttonLayout = new QHBoxLayout(_button);
    buttonLayout->setContentsMargins(6, 2, 6, 2);
    _caption = AddDropdownCaption(*_button, *buttonLayout);
    _button->setMinimumWidth(120);
    pickerLayout->addWidget(_button, 1);
    _container->hide();
    layout->addWidget(_container);
    _legendContainer = new QWidget(this);
    _legendContainer->setObjectName("Legend");
    _legend = new QVBoxLayout(_legendContainer);
    _legend->setContentsMargins(0, 0, 0, 0);
    _legend->setSpacing(0);
    layout->addWidget(_legendContainer);

    _object = engine::SceneObject::Create("ColorAttributePagingDropdown");
    shell::PagingDropdown* dropdown = _object->AddComponent<shell::PagingDropdown>(_button);
    dropdown->SetTemplate(shell::PagingListTemplate{});
    dropdown->ShowOnSubmit = true;
    dropdown->SetCaptionText(_caption);
    _dropdown = dropdown;
    dropdown->onValueChanged.Subscribe(
        [this](std::optional<std::int32_t> at) { OnDropdownValueChanged(at); });
}

CustomAttributeColorModePicker::~CustomAttributeColorModePicker() {
    // The drop-down goes at the end of the frame; its options call back into this picker, which goes now.
    if (shell::PagingDropdown* dropdown = _dropdown.Get()) {
        if (dropdown->IsDropdownShown()) {
            dropdown->Hide();
        }
        dropdown->onValueChanged.Clear();
        dropdown->SetItems(nullptr);
    }
    if (engine::SceneObject* object = _object.Get(); object != nullptr && !object->isDestroyed()) {
        engine::Destroy(object);
    }
}

void CustomAttributeColorModePicker::SetColorController(std::weak_ptr<AbstractColorController> controller) {
    _colorController = std::move(controller);
}

void CustomAttributeColorModePicker::OnDropdownValueChanged(std::optional<std::int32_t> at) {
    if (_isSynchronizingDropdownValue || !at || !_options || *at < 0 ||
        static_cast<std::size_t>(*at) >= _options->Count()) {
        return;
    }
    _options->Item(static_cast<std::size_t>(*at)).Select();
}

void CustomAttributeColorModePicker::OnColorOptionsChanged() {
    shell::PagingDropdown* dropdown = _dropdown.Get();
    const std::shared_ptr<AbstractColorController> colors = _colorController.lock();
    auto options = std::make_shared<shell::BasicPagingList>();
    if (colors != nullptr) {
        const auto& offered = colors->ColorOptions();
        for (std::size_t i = 0; i < offered.size(); ++i) {
            const std::string text =
                i == 0 ? Term("Attributes/CustomAttributesPanel/TXT_None", "None").toStdString()
                       : offered[i].Text;
            // The option is looked up when it is picked: the controller may have changed its list since.
            options->Add(std::make_shared<shell::ActionListViewItem<std::size_t>>(
                text,
                [this](const std::size_t& index) {
                    const std::shared_ptr<AbstractColorController> current = _colorController.lock();
                    if (current != nullptr && index < current->ColorOptions().size()) {
                        const auto action = current->ColorOptions()[index].Action;
                        action();
                    }
                },
                i));
        }
    }
    // Showing the controller's own choice selects nothing again (choosing the coloured attribute once more
    // would end its colouring).
    _isSynchronizingDropdownValue = true;
    _options = options;
    dropdown->SetItems(_options);
    dropdown->SetValue(colors != nullptr ? std::optional<std::int32_t>(colors->SelectedColorIndex())
                                         : std::nullopt);
    dropdown->RefreshShownValue();
    _isSynchronizingDropdownValue = false;
    _container->setVisible(colors != nullptr && options->Count() > 1);
}

void CustomAttributeColorModePicker::OnSelectedCustomAttributeChanged() {
    const std::shared_ptr<AbstractColorController> colors = _colorController.lock();
    _isSynchronizingDropdownValue = true;
    std::vector<std::string> labels;
    if (colors != nullptr) {
        _dropdown->SetValue(colors->SelectedColorIndex());
        if (const auto& attribute = colors->CurrentAttribute();
            attribute && attribute->Definition().CodeList) {
            for (const auto& entry : attribute->Definition().CodeList->Entries) {
                labels.push_back(LegendText(*entry).toStdString());
            }
        }
    }
    UpdateLegend(labels);
    _isSynchronizingDropdownValue = false;
}

void CustomAttributeColorModePicker::UpdateLegend(const std::vector<std::string>& labels) {
    // The lines are plain labels that no event of theirs is delivering: they go at once.
    while (QLayoutItem* item = _legend->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    _legendItems.clear();
    for (const auto& label : labels) {
        auto* line = new QLabel(ToQt(label), _legendContainer);
        line->setObjectName("LegendItem");
        line->setTextFormat(Qt::RichText);
        _legend->addWidget(line);
        _legendItems.push_back(line);
    }
}

void CustomAttributesPanel::OnDefinitionChanged() {
    auto* controller = core::InstanceLocator::Resolve<CustomAttributeController>();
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
    while (QLayoutItem* item = _rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            for (auto* focus : widget->findChildren<EditedRowFocus*>()) {
                focus->parent()->removeEventFilter(focus);
            }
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
        if (edited == i) {
            item->ValueInput()->setFocus(Qt::OtherFocusReason);
        }
        // A double click on a row colours the objects by its attribute, or ends that colouring.
        item->OnDoubleClick = [this, attribute = row.Attribute] {
            if (_colors == nullptr || _colorsLifetime.expired() || attribute == nullptr) {
                return;
            }
            _colors->ColorBy(attribute);
            UpdateCustomAttributeLabelColor();
        };
    }
    UpdateCustomAttributeLabelColor();
}

ChangeableAttributeListItem::ChangeableAttributeListItem(QWidget* parent, const QString& displayName,
                                                         QWidget* valueInput,
                                                         std::shared_ptr<ChangeableCustomAttribute> attribute)
    : QWidget(parent), _valueInput(valueInput), _attribute(std::move(attribute)) {
    setObjectName("Row_" + displayName);
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    _keyLabel = new QLabel(displayName, this);
    _keyLabel->setObjectName("Key_" + displayName);
    layout->addWidget(_keyLabel, 2);
    _valueInput->setParent(this);
    layout->addWidget(_valueInput, 3);
    _buttonReset = new QPushButton(Term("Resources/Prefabs/UI/ColorPicker/TXT_Reset", "Reset"), this);
    _buttonReset->setObjectName("Reset_" + displayName);
    layout->addWidget(_buttonReset);
    // The editor is a child of the row and goes with it, so its events never outlive the row.
    if (auto* input = dynamic_cast<CustomAttributeBaseInputItem*>(_valueInput)) {
        input->OnValidityChanged.Subscribe([this] { RefreshValidityColor(); });
    } else if (auto* codeList = dynamic_cast<CodeListInputItem*>(_valueInput)) {
        codeList->OnValidityChanged.Subscribe([this] { RefreshValidityColor(); });
    }
    RefreshValidityColor();
}

QColor ChangeableAttributeListItem::LabelColor(const QPalette& palette, bool interactable,
                                               bool isCustomAttribute, bool isColouring) {
    if (!interactable) {
        return palette.color(QPalette::Disabled, QPalette::WindowText);
    }
    if (isCustomAttribute && isColouring) {
        return QColor::fromRgbF(1, 0, 0, 1);
    }
    if (isCustomAttribute) {
        const auto& c = CustomAttributeController::EditModeColor;
        return QColor::fromRgbF(c.r, c.g, c.b, c.a);
    }
    return QColor::fromRgbF(0.96F, 1, 0.68F, 1);
}

bool ChangeableAttributeListItem::Interactable() const {
    if (!_valueInput->isEnabled()) {
        return false;
    }
    const auto* field = qobject_cast<const QLineEdit*>(_valueInput);
    return field == nullptr || !field->isReadOnly();
}

void ChangeableAttributeListItem::SetKeyLabelColor(const QColor& color) {
    QPalette colors = _keyLabel->palette();
    colors.setColor(QPalette::WindowText, color);
    _keyLabel->setPalette(colors);
}

void ChangeableAttributeListItem::mouseDoubleClickEvent(QMouseEvent* event) {
    QWidget::mouseDoubleClickEvent(event);
    if (OnDoubleClick) {
        OnDoubleClick();
    }
}

bool ChangeableAttributeListItem::InputIsValid() const {
    if (const auto* input = dynamic_cast<const CustomAttributeBaseInputItem*>(_valueInput)) {
        return input->IsValid();
    }
    if (const auto* codeList = dynamic_cast<const CodeListInputItem*>(_valueInput)) {
        return codeList->IsValid();
    }
    return true;
}

void ChangeableAttributeListItem::RefreshValidityColor() {
    QPalette colors = palette();
    colors.setColor(QPalette::Window, InputIsValid() ? QColor(0, 0, 0, 0) : ErrorBackgroundColor());
    setPalette(colors);
}

ChangeableAttributeListItem* ChangeableAttributeListItemFactory::Create(QWidget* parent,
                                                                        CustomAttributeEditController& editor,
                                                                        std::size_t index,
                                                                        const CustomAttributeEditRow& row,
                                                                        const QString& displayName) {
    const QString name = displayName.isEmpty() ? ToQt(row.Attribute->Definition().Name) : displayName;
    QWidget* input = MakeCustomValueEditor(parent, editor, index, row);
    auto* item = new ChangeableAttributeListItem(parent, name, input, row.Attribute);
    item->ButtonReset()->setEnabled(!row.Attribute->Definition().ReadOnly);
    CustomAttributeEditController* const edits = &editor;
    QObject::connect(item->ButtonReset(), &QPushButton::clicked, item,
                     [edits, attribute = row.Attribute, groups = row.SourceValueGroups] {
                         for (const auto& [sourceValue, elements] : groups) {
                             attribute->SetToDefault(sourceValue);
                         }
                         attribute->NotifyForBulkChanges(nullptr);
                         CustomAttributeValuesDirty = true;
                         edits->Refresh();
                     });
    return item;
}

namespace {

// Values that stand for several values or none, which no code list offers.
bool IsPlaceholderValue(const std::string& value) {
    return value == "*" || value == "-n.a.-" || value == "<does not exist>";
}

bool EqualsIgnoringCase(const std::string& left, const std::string& right) {
    return core::Utf8::ToLowerInvariant(left) == core::Utf8::ToLowerInvariant(right);
}

void ShowPreviewColor(QWidget* preview, const QColor& color) {
    QPalette palette = preview->palette();
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Button, color);
    preview->setPalette(palette);
}

QColor PreviewColor(const CodeListEntry* entry) {
    if (entry == nullptr || !entry->Color) {
        return QColor::fromRgbF(1, 1, 1, 0);
    }
    return QColor::fromRgbF(entry->Color->r, entry->Color->g, entry->Color->b, entry->Color->a);
}

}  // namespace

CodeListSearchFilter::CodeListSearchFilter(CodeListInputItem& item, shell::PagingDropdown& dropdown,
                                           SearchFilterType filter)
    : QObject(&item), _item(&item), _dropdown(&dropdown), _searchFilter(filter) {
    _openToken = dropdown.onDropdownOpen.Subscribe([this](std::optional<std::int32_t>) { OnOpen(); });
    // The field goes with the list it stands on.
    _hideToken = dropdown.onDropdownHide.Subscribe(
        [this](std::optional<std::int32_t>) { m_searchInputField = nullptr; });
}

CodeListSearchFilter::~CodeListSearchFilter() {
    _dropdown->onDropdownOpen.Unsubscribe(_openToken);
    _dropdown->onDropdownHide.Unsubscribe(_hideToken);
}

void CodeListSearchFilter::OnOpen() {
    shell::PagingListView* list = _dropdown->GetPagingListView();
    if (list == nullptr || _searchFilter == SearchFilterType::None) {
        return;
    }
    QScrollArea* area = list->scrollArea();
    auto* field = new QLineEdit(area->widget());
    field->setObjectName("CodeListSearchField");
    field->setPlaceholderText(Term("Attributes/CustomAttributesPanel/TXT_Search", "Search"));
    field->setClearButtonEnabled(true);
    field->setText(_searchExpression);
    field->setGeometry(0, 0, area->viewport()->width(), field->sizeHint().height());
    field->show();
    m_searchInputField = field;
    list->SearchFilter = field;
    list->UpdateView();
    QObject::connect(field, &QLineEdit::textChanged, field,
                     [this](const QString& text) { OnTextChanged(text); });
    QObject::connect(field, &QLineEdit::returnPressed, field, [this] { _item->ApplyChange(); });
    field->setFocus(Qt::PopupFocusReason);
}

void CodeListSearchFilter::OnTextChanged(const QString& text) {
    if (text == _searchExpression) {
        return;
    }
    _searchExpression = text;
    UpdateSearchFilter();
}

void CodeListSearchFilter::UpdateSearchFilter() {
    const std::vector<CodeListInputItem::Entry>& available = _item->AvailableEntries();
    const std::string expression = core::Utf8::ToLowerInvariant(_searchExpression.toStdString());
    if (_searchExpression.trimmed().isEmpty()) {
        _item->ChangeList(available);
    } else if (_searchFilter == SearchFilterType::StartsWith || _searchFilter == SearchFilterType::Contains) {
        const std::string caption = _item->CaptionText()->text().toStdString();
        std::vector<CodeListInputItem::Entry> kept;
        for (const auto& entry : available) {
            const std::string value = core::Utf8::ToLowerInvariant(entry->Value);
            const bool matches = _searchFilter == SearchFilterType::StartsWith
                                     ? value.starts_with(expression)
                                     : value.find(expression) != std::string::npos;
            if (matches || EqualsIgnoringCase(entry->Value, caption)) {
                kept.push_back(entry);
            }
        }
        _item->ChangeList(kept);
    } else {
        core::Logger().LogWarning("Cant filter for SearchInputField, SearchFilterType '" +
                                  std::to_string(static_cast<int>(_searchFilter)) +
                                  "' has not logic implemented");
        return;
    }
    // The open list shows the new rows at once; the field keeps its place and the focus.
    if (shell::PagingListView* list = _dropdown->GetPagingListView()) {
        list->SetItems(_dropdown->Items());
    }
}

CodeListInputItem::CodeListInputItem(QWidget* parent, CustomAttributeEditController& editor,
                                     std::size_t index, const CustomAttributeEditRow& row)
    : QPushButton(parent),
      _editor(&editor),
      _index(index),
      _generation(editor.Generation()),
      _attribute(row.Attribute),
      _sourceValueGroups(row.SourceValueGroups) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(4);
    _colorPreview = new QWidget(this);
    _colorPreview->setObjectName("ColorPreview");
    _colorPreview->setFixedSize(12, 12);
    _colorPreview->setAttribute(Qt::WA_TransparentForMouseEvents);
    _colorPreview->setAutoFillBackground(true);
    layout->addWidget(_colorPreview);
    _caption = AddDropdownCaption(*this, *layout);
    setMinimumWidth(120);
    setEnabled(!_attribute->Definition().ReadOnly);

    _resetValue = row.Mixed ? std::optional<std::string>("*") : row.Value;
    _currentStoredValue = _resetValue;
    _object = engine::SceneObject::Create("CodeListInputItem");
    shell::PagingDropdown* dropdown = _object->AddComponent<shell::PagingDropdown>(this);
    dropdown->SetTemplate(shell::PagingListTemplate{});
    dropdown->SetCaptionText(_caption);
    dropdown->SetColorizeObject(_colorPreview);
    _dropdown = dropdown;
    _searchFilter = std::make_unique<CodeListSearchFilter>(*this, *dropdown);
    OnValueChanged(row.Value, row.Mixed);
    dropdown->onValueChanged.Subscribe(
        [this](std::optional<std::int32_t> at) { OnDropdownValueChanged(at); });
    new EditedRowFocus(this, editor, index);
    const auto& definition = _attribute->Definition();
    try {
        _customAttributeStore = AttributeServices::CustomAttributes()[definition.AttributeSource];
    } catch (const std::exception&) {
        _customAttributeStore = nullptr;
    }
    if (IsLinkedCodeList() && _customAttributeStore) {
        const std::string predecessor = definition.Parameter2;
        _linkedCodeListParentChangeInUiRegistration =
            _customAttributeStore->GetLinkedCodeListStore().Register(
                predecessor, [this](const std::string& key) { OnLinkedCodeListValueChangedFromUi(key); });
        if (auto* events = core::InstanceLocator::Resolve<AttributeEventManager>()) {
            _eventHandler = &(*events)[definition.AttributeSource];
            _eventHandlerLifetime = _eventHandler->Lifetime();
            _linkedCodeListParentChangeRegistration = _eventHandler->Register(
                NameSet{predecessor},
                [this](const std::string& key, const std::optional<std::string>& value) {
                    CallbackAction(key, value);
                });
        }
    }
}

CodeListInputItem::~CodeListInputItem() {
    if (_linkedCodeListParentChangeRegistration && _eventHandler != nullptr &&
        !_eventHandlerLifetime.expired()) {
        _eventHandler->Deregister(_linkedCodeListParentChangeRegistration);
    }
    if (_linkedCodeListParentChangeInUiRegistration) {
        _customAttributeStore->GetLinkedCodeListStore().Deregister(
            _linkedCodeListParentChangeInUiRegistration);
    }
    // The drop-down goes at the end of the frame; its list calls back into this button, which goes now.
    if (shell::PagingDropdown* dropdown = _dropdown.Get()) {
        if (dropdown->IsDropdownShown()) {
            dropdown->Hide();
        }
        _searchFilter.reset();
        dropdown->onValueChanged.Clear();
        dropdown->SetItems(nullptr);
    }
    if (engine::SceneObject* object = _object.Get(); object != nullptr && !object->isDestroyed()) {
        engine::Destroy(object);
    }
}

const CodeList* CodeListInputItem::CodeList() const {
    return _attribute->Definition().CodeList.get();
}

bool CodeListInputItem::IsLinkedCodeList() const {
    return !_attribute->Definition().Parameter2.empty();
}

std::shared_ptr<shell::BasicPagingList> CodeListInputItem::MakeList(const std::vector<Entry>& entries) {
    auto list = std::make_shared<shell::BasicPagingList>();
    for (const auto& entry : entries) {
        auto listItem = std::make_shared<shell::ActionListViewItem<Entry>>(
            entry->Value, [this](const Entry& chosen) { Select(chosen); }, entry);
        listItem->SetColor(entry->Color);
        list->Add(std::move(listItem));
    }
    return list;
}

void CodeListInputItem::OnValueChanged(const std::optional<std::string>& newValue, bool mixed) {
    SetValid(true);
    // The linked list's filter has already narrowed the entries to what the predecessors allow.
    _available = _editor->AllowedEntries(_index);
    _listed = _available;
    _selected = nullptr;
    std::optional<std::int32_t> shown;
    for (std::size_t i = 0; i < _available.size(); ++i) {
        if (!shown && !mixed && newValue && _available[i]->Value == *newValue) {
            shown = static_cast<std::int32_t>(i);
        }
    }
    _list = MakeList(_available);
    shell::PagingDropdown* dropdown = _dropdown.Get();
    dropdown->ShowOnSubmit = false;
    _filling = true;
    dropdown->SetItems(_list);
    dropdown->SetValue(shown);
    _filling = false;
    if (shown) {
        _list->Item(static_cast<std::size_t>(*shown)).Select();
        return;
    }
    // A value the list does not offer is shown as it is, and marked unless it stands for several or none.
    if (mixed || (newValue && IsPlaceholderValue(*newValue))) {
        _caption->setText(Term("Attributes/CustomAttributesPanel/TXT_Mixed", "(mixed)"));
    } else {
        _caption->setText(newValue ? ToQt(*newValue) : QString());
        SetValid(false);
    }
    ShowPreviewColor(_colorPreview, PreviewColor(nullptr));
    if (_searchFilter && _searchFilter->SearchInputField() != nullptr) {
        _searchFilter->UpdateSearchFilter();
    }
}

void CodeListInputItem::OnDropdownValueChanged(std::optional<std::int32_t> at) {
    if (_filling || !at || *at < 0 || !_list || static_cast<std::size_t>(*at) >= _list->Count()) {
        return;
    }
    _list->Item(static_cast<std::size_t>(*at)).Select();
    ApplyChange();
    // The commit made the rows again: the successors' new items hear of it.
    if (_customAttributeStore) {
        const auto store = _customAttributeStore;
        store->GetLinkedCodeListStore().Notify(_attribute->Definition().Name);
    }
}

bool CodeListInputItem::IsCurrent() const {
    return _editor->Generation() == _generation;
}

void CodeListInputItem::CallbackAction(const std::string&, const std::optional<std::string>&) {
    if (IsCurrent()) {
        OnValueChanged(_currentStoredValue, false);
    }
}

void CodeListInputItem::OnLinkedCodeListValueChangedFromUi(const std::string& attributeKey) {
    if (!IsCurrent() || _valid || !EqualsIgnoringCase(attributeKey, _attribute->Definition().Parameter2)) {
        return;
    }
    for (const auto& [sourceValue, elements] : _sourceValueGroups) {
        _attribute->SetToDefault(sourceValue);
    }
    CustomAttributeValuesDirty = true;
    std::vector<std::optional<std::string>> values;
    for (const auto& [sourceValue, elements] : _sourceValueGroups) {
        auto value = _attribute->GetCustomValue(sourceValue, *elements.begin());
        if (std::find(values.begin(), values.end(), value) == values.end()) {
            values.push_back(std::move(value));
        }
    }
    if (values.size() == 1) {
        _currentStoredValue = values.front();
        OnValueChanged(values.front(), false);
    }
    // The rows show the defaults (this item goes with them).
    _attribute->NotifyForBulkChanges(nullptr);
}

void CodeListInputItem::Select(const Entry& entry) {
    SetValid(true);
    _selected = entry;
    _caption->setText(ToQt(entry->Value));
    ShowPreviewColor(_colorPreview, PreviewColor(entry.get()));
}

void CodeListInputItem::ChangeList(const std::vector<Entry>& filteredEntries) {
    shell::PagingDropdown* dropdown = _dropdown.Get();
    // The drop-down shows the row at its value's index of the new list: the caption keeps what it shows.
    const QString caption = _caption->text();
    _listed = filteredEntries;
    _list = MakeList(_listed);
    _filling = true;
    dropdown->SetItems(_list);
    _filling = false;
    const auto kept = std::find(_listed.begin(), _listed.end(), _selected);
    // Without the chosen entry in the list no row is chosen, so that no other entry is taken for it.
    SetValueSilently(_selected != nullptr && kept != _listed.end()
                         ? std::optional<std::int32_t>(static_cast<std::int32_t>(kept - _listed.begin()))
                         : std::nullopt);
    _caption->setText(caption);
    ShowPreviewColor(_colorPreview, PreviewColor(_selected.get()));
}

void CodeListInputItem::SetValueSilently(std::optional<std::int32_t> index) {
    _filling = true;
    _dropdown->SetValue(index);
    _filling = false;
}

void CodeListInputItem::ApplyChange() {
    shell::PagingDropdown* dropdown = _dropdown.Get();
    Entry taken = _selected;
    // A typed value that is an entry of the code list is taken as it is.
    const QString typed = _searchFilter && _searchFilter->SearchInputField() != nullptr
                              ? _searchFilter->SearchInputField()->text()
                              : QString();
    if (!typed.isEmpty() && CodeList() != nullptr) {
        for (const auto& entry : _available) {
            if (EqualsIgnoringCase(entry->Value, typed.toStdString())) {
                taken = entry;
                Select(entry);
                break;
            }
        }
    }
    if (dropdown->IsDropdownShown()) {
        dropdown->Hide();
    }
    if (taken == nullptr || !_valid || (_currentStoredValue && taken->Value == *_currentStoredValue)) {
        return;
    }
    _currentStoredValue = taken->Value;
    // The commit rebuilds the rows, and this item with them (later, at the end of the event).
    _editor->Commit(_index, taken->Value);
}

void CodeListInputItem::ResetChange() {
    if (_resetValue) {
        for (std::size_t i = 0; i < _listed.size(); ++i) {
            if (_listed[i]->Value == *_resetValue) {
                SetValueSilently(static_cast<std::int32_t>(i));
                Select(_listed[i]);
                break;
            }
        }
    }
    ApplyChange();
}

void CodeListInputItem::Focus() {
    if (shell::PagingDropdown* dropdown = _dropdown.Get()) {
        dropdown->Show();
    }
}

void CodeListInputItem::SetValid(bool valid) {
    if (valid == _valid && property("invalid").isValid()) {
        return;
    }
    const bool changed = valid != _valid;
    _valid = valid;
    setProperty("invalid", !valid);
    setStyleSheet(valid ? QString() : QString("background: rgba(230, 25, 25, 128);"));
    if (changed) {
        OnValidityChanged.Invoke();
    }
}

CustomAttributeBaseInputItem::CustomAttributeBaseInputItem(QWidget* parent, const CustomAttributeEditRow& row)
    : QLineEdit(parent), _resetValue(row.Value), _currentStoredValue(row.Value) {
    setText(row.Value ? ToQt(*row.Value) : QString());
    setReadOnly(row.Attribute->Definition().ReadOnly);
    connect(this, &QLineEdit::textEdited, this,
            [this](const QString& text) { SetValid(Validate(text).has_value()); });
    connect(this, &QLineEdit::returnPressed, this, [this] { ApplyChange(); });
}

std::optional<int> CustomAttributeBaseInputItem::IntegerParameter(const std::string& text) {
    try {
        std::size_t used = 0;
        const int value = std::stoi(text, &used);
        return used == text.size() ? std::optional<int>(value) : std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void CustomAttributeBaseInputItem::OnValueChanged(const std::optional<std::string>& newValue) {
    setText(newValue ? ToQt(*newValue) : QString());
    SetValid(Validate(text()).has_value());
}

void CustomAttributeBaseInputItem::ApplyChange() {
    const auto value = Validate(text());
    SetValid(value.has_value());
    if (value) {
        InvokeCustomValueChange(*value);
    }
}

void CustomAttributeBaseInputItem::ResetChange() {
    setText(_resetValue ? ToQt(*_resetValue) : QString());
    ApplyChange();
}

void CustomAttributeBaseInputItem::Focus() {
    setFocus(Qt::OtherFocusReason);
}

void CustomAttributeBaseInputItem::InvokeCustomValueChange(const std::string& value) {
    if (!_isValid || (_currentStoredValue && *_currentStoredValue == value) ||
        OnCustomValueChanged.Count() == 0) {
        return;
    }
    _currentStoredValue = value;
    OnCustomValueChanged.Invoke(value);
}

void CustomAttributeBaseInputItem::SetValid(bool valid) {
    setProperty("invalid", !valid);
    setStyleSheet(valid ? QString() : QString("background: rgba(230, 25, 25, 128);"));
    if (valid != _isValid) {
        _isValid = valid;
        OnValidityChanged.Invoke();
    }
}

FreeTextInputItem::FreeTextInputItem(QWidget* parent, const CustomAttributeEditRow& row)
    : CustomAttributeBaseInputItem(parent, row) {
    if (const auto limit = IntegerParameter(row.Attribute->Definition().Parameter1); limit && *limit > 0) {
        setMaxLength(*limit);
    }
}

std::optional<std::string> FreeTextInputItem::Validate(const QString& text) const {
    return text.toStdString();
}

NumericInputItem::NumericInputItem(QWidget* parent, const CustomAttributeEditRow& row)
    : CustomAttributeBaseInputItem(parent, row) {
    const auto& definition = row.Attribute->Definition();
    _minValue = IntegerParameter(definition.Parameter1);
    _maxValue = IntegerParameter(definition.Parameter2);
    // A precision outside what a double holds is clamped.
    if (const auto precision = IntegerParameter(definition.Parameter3)) {
        _precision = std::clamp(*precision, 0, 15);
    }
}

std::optional<std::string> NumericInputItem::Validate(const QString& text) const {
    bool ok = false;
    double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    if (_precision) {
        const double scale = std::pow(10.0, *_precision);
        value = std::nearbyint(value * scale) / scale;
    }
    if ((_minValue && value < *_minValue) || (_maxValue && value > *_maxValue)) {
        return std::nullopt;
    }
    return QLocale::c().toString(value, 'g', 15).toStdString();
}

ColorInputItem::ColorInputItem(QWidget* parent, const CustomAttributeEditRow& row)
    : CustomAttributeBaseInputItem(parent, row) {
    if (const auto limit = IntegerParameter(row.Attribute->Definition().Parameter1); limit && *limit > 0) {
        setMaxLength(*limit);
    }
}

std::optional<std::string> ColorInputItem::Validate(const QString& text) const {
    // A text that is no colour is marked invalid and not committed.
    if (!text.isEmpty() && !ParseHtmlColor(text.toStdString()).has_value()) {
        return std::nullopt;
    }
    return text.toStdString();
}

QWidget* MakeCustomValueEditor(QWidget* parent, CustomAttributeEditController& editor, std::size_t index,
                               const CustomAttributeEditRow& row) {
    CustomAttributeEditController* const edits = &editor;
    const auto& definition = row.Attribute->Definition();
    const QString name = "Edit_" + ToQt(definition.Name);
    const QString mixed = Term("Attributes/CustomAttributesPanel/TXT_Mixed", "(mixed)");
    if (definition.Mode == CustomAttributeDataType::CodeList) {
        auto* item = new CodeListInputItem(parent, editor, index, row);
        item->setObjectName(name);
        return item;
    }
    CustomAttributeBaseInputItem* edit = nullptr;
    if (definition.Mode == CustomAttributeDataType::Numeric) {
        edit = new NumericInputItem(parent, row);
    } else if (definition.Mode == CustomAttributeDataType::Color) {
        edit = new ColorInputItem(parent, row);
    } else {
        edit = new FreeTextInputItem(parent, row);
    }
    edit->setObjectName(name);
    edit->setPlaceholderText(row.Mixed ? mixed : QString());
    edit->OnCustomValueChanged.Subscribe(
        [edits, index](const std::string& value) { edits->Commit(index, value); });
    new EditedRowFocus(edit, editor, index);
    return edit;
}

void CustomAttributesPanel::LoadConfigurationFile() {
    if (auto* repository = core::InstanceLocator::Resolve<CustomAttributeExcelRepository>()) {
        repository->OpenLoadDialog(_source);
    }
}

void CustomAttributesPanel::LoadDataFile() {
    if (auto* repository = core::InstanceLocator::Resolve<CustomAttributePersistenceRepository>()) {
        repository->StartLoadAttributeState(_source);
    }
}

void CustomAttributesPanel::ExportChanges() {
    if (auto* repository = core::InstanceLocator::Resolve<CustomAttributePersistenceRepository>()) {
        repository->StartExportAttributeState(_source);
    }
}

void CustomAttributesPanel::LoadChangeSet() {
    if (auto* repository = core::InstanceLocator::Resolve<CustomAttributePersistenceRepository>()) {
        repository->StartImportChangeset(_source);
    }
}

void CustomAttributesPanel::ExportChangeset() {
    if (auto* repository = core::InstanceLocator::Resolve<CustomAttributePersistenceRepository>()) {
        repository->StartExportChangeset(_source);
    }
}

void CustomAttributesPanel::LoadChangesetFromClipboard() {
    auto* repository = core::InstanceLocator::Resolve<CustomAttributePersistenceRepository>();
    if (repository == nullptr) {
        return;
    }
    const QString text = ToQt(platform::Clipboard::FromClipboard()).trimmed();
    // Only its length: the clipboard may hold anything the user copied before.
    core::Logger().Log("Reading changeset from clipboard: " + std::to_string(text.size()) + " characters");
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

void CustomAttributesPanel::SendChangesetMail() {
    auto* repository = core::InstanceLocator::Resolve<CustomAttributePersistenceRepository>();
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
    const auto meta = [this](const char* key) {
        if (_store) {
            if (const auto it = _store->MetaConfiguration.find(key); it != _store->MetaConfiguration.end()) {
                return it->second;
            }
        }
        return std::string();
    };
    const std::string body =
        meta("WorkcardMail_Body") + CustomAttributePersistenceRepository::GetChangesetText(_source);
    platform::Clipboard::ToClipboard(body);
    ShowBox(this, QMessageBox::Information,
            Term("RightMenu/CustomAttributes/TXT_CustomAttributes", "Custom attributes"),
            Term("UIScripts/Workcard/WorkcardViewConrtoller/TXT_PasteBodyFromClipboard",
                 "Paste text from clipboard"));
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
    const std::string url =
        "mailto:" + LinkHandler::EscapeMailRecipients(to) + "?Subject=" + LinkHandler::PercentEncode(subject) +
        "&Body=" + mailBody;
    if (!_opener->OpenUrl(url)) {
        ShowBox(
            this, QMessageBox::Warning, Term("Attributes/CustomAttributesPanel/TXT_Error", "Error"),
            Term("Attributes/CustomAttributesPanel/TXT_NoMailProgram", "No mail program could be opened."));
    }
}

void CustomAttributesPanel::SaveConfigLog() {
    auto* controller = core::InstanceLocator::Resolve<CustomAttributeController>();
    if (controller == nullptr) {
        return;
    }
    const std::string suggested = "configurationLog_" +
                                  QDateTime::currentDateTime().toString("yyyy-MM-dd HH-mm-ss").toStdString() +
                                  ".txt";
    const auto* ui = core::InstanceLocator::Resolve<CustomAttributeUserInterface>();
    if (ui == nullptr) {
        return;
    }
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
    auto* controller = core::InstanceLocator::Resolve<CustomAttributeController>();
    const auto* ui = core::InstanceLocator::Resolve<CustomAttributeUserInterface>();
    if (controller == nullptr || ui == nullptr || !ui->SendFile) {
        return;
    }
    // The browser client gets the log as a download; nothing is written on this computer.
    auto& log = controller->Logs(_source).ConfigurationLog;
    log.RefreshMergedText();
    const std::string& text = log.MergedText();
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
    auto* controller = core::InstanceLocator::Resolve<CustomAttributeController>();
    if (controller == nullptr) {
        return;
    }
    auto& log = controller->Logs(_source).ConfigurationLog;
    log.RefreshMergedText();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << log.MergedText();
    file.close();
    if (file.fail()) {
        ShowBox(this, QMessageBox::Critical, Term("Attributes/CustomAttributesPanel/TXT_Error", "Error"),
                Term("UIScripts/Menu/Views/SettingsViewController/TXT_CantSaveFile",
                     "The file cannot be saved."));
        return;
    }
    _opener->OpenUrl(QUrl::fromLocalFile(ToQt(path)).toString().toStdString());
}

}  // namespace qzr::attributes
