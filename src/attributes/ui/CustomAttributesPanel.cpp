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
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "platform/Clipboard.h"
#include "platform/access/IStatusBar.h"
#include "shell/PagingList.h"
#include "shell/ui/PagingDropdown.h"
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

    _colorPickerContainer = new QWidget(this);
    _colorPickerContainer->setObjectName("ColorPickerContainer");
    auto* pickerLayout = new QHBoxLayout(_colorPickerContainer);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    pickerLayout->addWidget(new QLabel(Term("Attributes/CustomAttributesPanel/TXT_ColourBy", "Colour by"),
                                       _colorPickerContainer));
    _colorPicker = new QComboBox(_colorPickerContainer);
    _colorPicker->setObjectName("ColorModePicker");
    _colorPicker->setToolTip(Term("RightMenu/CustomAttributes/TT_ColorPicker", "Colour picker"));
    pickerLayout->addWidget(_colorPicker, 1);
    _colorPickerContainer->hide();
    layout->addWidget(_colorPickerContainer);
    connect(_colorPicker, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (_synchronizing || _colorsLifetime.expired() || _colors == nullptr || index < 0 ||
            static_cast<std::size_t>(index) >= _colors->ColorOptions().size()) {
            return;
        }
        const auto action = _colors->ColorOptions()[static_cast<std::size_t>(index)].Action;
        action();
    });
    auto* legend = new QWidget(this);
    legend->setObjectName("Legend");
    _legend = new QVBoxLayout(legend);
    _legend->setContentsMargins(0, 0, 0, 0);
    _legend->setSpacing(0);
    layout->addWidget(legend);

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
    if (_colorsLifetime.expired()) {
        _colors = nullptr;
    }
    _colorPicker->clear();
    if (_colors == nullptr) {
        _colorPickerContainer->hide();
        return;
    }
    const auto& options = _colors->ColorOptions();
    for (std::size_t i = 0; i < options.size(); ++i) {
        _colorPicker->addItem(i == 0 ? Term("Attributes/CustomAttributesPanel/TXT_None", "None")
                                     : ToQt(options[i].Text));
    }
    _colorPicker->setCurrentIndex(_colors->SelectedColorIndex());
    _colorPickerContainer->setVisible(options.size() > 1);
}

void CustomAttributesPanel::OnSelectedCustomAttributeChanged() {
    if (_colorsLifetime.expired()) {
        _colors = nullptr;
    }
    _synchronizing = true;
    std::vector<std::string> labels;
    if (_colors != nullptr) {
        _colorPicker->setCurrentIndex(_colors->SelectedColorIndex());
        if (const auto& attribute = _colors->CurrentAttribute();
            attribute && attribute->Definition().CodeList) {
            for (const auto& entry : attribute->Definition().CodeList->Entries) {
                labels.push_back(LegendText(*entry).toStdString());
            }
        }
    }
    UpdateLegend(labels);
    _synchronizing = false;
}

void CustomAttributesPanel::UpdateLegend(const std::vector<std::string>& labels) {
    while (QLayoutItem* item = _legend->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setObjectName(QString());
            widget->deleteLater();
        }
        delete item;
    }
    for (const auto& label : labels) {
        auto* line = new QLabel(ToQt(label), _legend->parentWidget());
        line->setObjectName("LegendItem");
        line->setTextFormat(Qt::RichText);
        _legend->addWidget(line);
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
            for (auto* focus : widget->findChildren<EditedRowFocus*>(Qt::FindDirectChildrenOnly)) {
                widget->removeEventFilter(focus);
            }
            widget->hide();
            widget->setObjectName(QString());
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
        auto* label = new QLabel(ToQt(row.Attribute->Key()), _rowsWidget);
        label->setObjectName("Key_" + ToQt(row.Attribute->Key()));
        _rows->addWidget(label, static_cast<int>(i), 0);
        QWidget* editor = MakeEditor(i, row);
        if (row.ClaimedUser) {
            // Imported values name their author and time as the file claims them; nothing proves it.
            const QString claim = Term("Attributes/CustomAttributesPanel/TXT_ClaimedBy",
                                       "Set by {0} at {1} (UTC), as the loaded file claims")
                                      .replace("{0}", ToQt(*row.ClaimedUser))
                                      .replace("{1}", ToQt(row.ClaimedTimestamp.value_or("")));
            editor->setToolTip(claim);
            label->setToolTip(claim);
        }
        _rows->addWidget(editor, static_cast<int>(i), 1);
        if (edited == i) {
            editor->setFocus(Qt::OtherFocusReason);
        }
        auto* reset =
            new QPushButton(Term("Resources/Prefabs/UI/ColorPicker/TXT_Reset", "Reset"), _rowsWidget);
        reset->setObjectName("Reset_" + ToQt(row.Attribute->Key()));
        reset->setEnabled(!row.Attribute->Definition().ReadOnly);
        connect(reset, &QPushButton::clicked, this,
                [this, attribute = row.Attribute, groups = row.SourceValueGroups] {
                    for (const auto& [sourceValue, elements] : groups) {
                        attribute->SetToDefault(sourceValue);
                    }
                    attribute->NotifyForBulkChanges(nullptr);
                    CustomAttributeValuesDirty = true;
                    _editor->Refresh();
                });
        _rows->addWidget(reset, static_cast<int>(i), 2);
    }
}

QWidget* CustomAttributesPanel::MakeEditor(std::size_t index, const CustomAttributeEditRow& row) {
    return MakeCustomValueEditor(_rowsWidget, *_editor, index, row);
}

CodeListInputItem::CodeListInputItem(QWidget* parent, CustomAttributeEditController& editor,
                                     std::size_t index, const CustomAttributeEditRow& row)
    : QPushButton(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(4);
    _colorPreview = new QWidget(this);
    _colorPreview->setObjectName("ColorPreview");
    _colorPreview->setFixedSize(12, 12);
    _colorPreview->setAttribute(Qt::WA_TransparentForMouseEvents);
    _colorPreview->setAutoFillBackground(true);
    layout->addWidget(_colorPreview);
    _caption = new QLabel(this);
    _caption->setObjectName("CaptionText");
    _caption->setTextFormat(Qt::PlainText);
    _caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(_caption, 1);
    auto* arrow = new QLabel(QStringLiteral("\u25BE"), this);
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(arrow);
    setMinimumWidth(120);
    setEnabled(!row.Attribute->Definition().ReadOnly);

    auto list = std::make_shared<shell::BasicPagingList>();
    std::optional<std::int32_t> shown;
    for (const auto& entry : editor.AllowedEntries(index)) {
        auto listItem = std::make_shared<shell::ActionListViewItem<std::string>>(
            entry->Value, [this](const std::string& value) { Select(value); }, entry->Value);
        if (entry->Color) {
            listItem->SetColor(entry->Color);
        }
        if (!shown && row.Value && entry->Value == *row.Value) {
            shown = static_cast<std::int32_t>(_available.size());
        }
        _available.push_back(entry->Value);
        list->Add(std::move(listItem));
    }
    _object = engine::SceneObject::Create("CodeListInputItem");
    shell::PagingDropdown* dropdown = _object->AddComponent<shell::PagingDropdown>(this);
    dropdown->SetTemplate(shell::PagingListTemplate{});
    dropdown->ShowOnSubmit = false;
    dropdown->SetCaptionText(_caption);
    dropdown->SetColorizeObject(_colorPreview);
    _filling = true;
    dropdown->SetItems(list);
    dropdown->SetValue(shown);
    _filling = false;
    _dropdown = dropdown;
    if (shown) {
        list->Item(static_cast<std::size_t>(*shown)).Select();
    } else {
        // A value the list does not offer (or several) is shown as it is, without an entry chosen.
        _caption->setText(row.Mixed || !row.Value
                              ? Term("Attributes/CustomAttributesPanel/TXT_Mixed", "(mixed)")
                              : ToQt(*row.Value));
    }
    CustomAttributeEditController* const edits = &editor;
    dropdown->onValueChanged.Subscribe([this, edits, index, list](std::optional<std::int32_t> at) {
        if (_filling || !at || *at < 0 || static_cast<std::size_t>(*at) >= list->Count()) {
            return;
        }
        list->Item(static_cast<std::size_t>(*at)).Select();
        edits->Commit(index, _available[static_cast<std::size_t>(*at)]);
    });
    new EditedRowFocus(this, editor, index);
}

CodeListInputItem::~CodeListInputItem() {
    // The drop-down goes at the end of the frame; its list calls back into this button, which goes now.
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

void CodeListInputItem::Select(const std::string& value) {
    _caption->setText(ToQt(value));
}

QWidget* MakeCustomValueEditor(QWidget* parent, CustomAttributeEditController& editor, std::size_t index,
                               const CustomAttributeEditRow& row) {
    CustomAttributeEditController* const edits = &editor;
    const auto& definition = row.Attribute->Definition();
    const QString name = "Edit_" + ToQt(definition.Name);
    const QString mixed = Term("Attributes/CustomAttributesPanel/TXT_Mixed", "(mixed)");
    const auto parseInt = [](const std::string& text) -> std::optional<int> {
        try {
            std::size_t used = 0;
            const int value = std::stoi(text, &used);
            return used == text.size() ? std::optional<int>(value) : std::nullopt;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    if (definition.Mode == CustomAttributeDataType::CodeList) {
        auto* item = new CodeListInputItem(parent, editor, index, row);
        item->setObjectName(name);
        return item;
    }
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setText(row.Value ? ToQt(*row.Value) : QString());
    edit->setPlaceholderText(row.Mixed ? mixed : QString());
    edit->setReadOnly(definition.ReadOnly);
    if (definition.Mode == CustomAttributeDataType::FreeText ||
        definition.Mode == CustomAttributeDataType::Color) {
        if (const auto limit = parseInt(definition.Parameter1); limit && *limit > 0) {
            edit->setMaxLength(*limit);
        }
    }
    std::function<bool(const QString&)> valid = [](const QString&) { return true; };
    if (definition.Mode == CustomAttributeDataType::Numeric) {
        const auto low = parseInt(definition.Parameter1);
        const auto high = parseInt(definition.Parameter2);
        // A precision outside what a double holds is clamped.
        const int precision = std::clamp(parseInt(definition.Parameter3).value_or(15), 0, 15);
        valid = [low, high, precision](const QString& text) {
            bool ok = false;
            const double value = QLocale::c().toDouble(text.trimmed(), &ok);
            if (!ok || (low && value < *low) || (high && value > *high)) {
                return false;
            }
            const double scaled = value * std::pow(10.0, precision);
            return std::abs(scaled - std::round(scaled)) < 1e-6;
        };
    } else if (definition.Mode == CustomAttributeDataType::Color) {
        // A text that is no colour is marked invalid and not committed.
        valid = [](const QString& text) {
            return text.isEmpty() || ParseHtmlColor(text.toStdString()).has_value();
        };
    }
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, valid](const QString& text) {
        edit->setProperty("invalid", !valid(text));
        edit->setStyleSheet(valid(text) ? QString() : QString("background: rgba(230, 25, 25, 128);"));
    });
    QObject::connect(edit, &QLineEdit::returnPressed, edit, [edits, index, edit, valid] {
        const QString text = edit->text();
        if (!valid(text)) {
            return;
        }
        edits->Commit(index, text.toStdString());
    });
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
    const std::string url = "mailto:" + meta("WorkcardMail_To") +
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
        "mailto:" + to + "?Subject=" + LinkHandler::PercentEncode(subject) + "&Body=" + mailBody;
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
    if (ui == nullptr || !ui->ChooseFile) {
        return;
    }
    ui->ChooseFile(true, "txt", suggested,
                   [panel = QPointer<CustomAttributesPanel>(this)](const std::string& path) {
                       if (panel) {
                           panel->SaveConfigLogTo(path);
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
