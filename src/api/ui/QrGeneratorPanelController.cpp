/*
 * Turns what the user types, ticks or picks into a link, and the link into a QR picture that is
 * shown, saved as a PNG or sent to a client. ReadRows copies the widgets into _generator, ShowRows
 * rebuilds the widgets from it, and RefreshGeneratedLink makes _link out of it. _showing turns the
 * first and last of these into no-ops while ShowRows changes widgets whose signals lead back to
 * them. After a direct change to the generator's conditions ShowRows has to run before the next
 * ReadRows, or the old widget contents overwrite that change.
 */
#include "api/ui/QrGeneratorPanelController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "api/links/QrCode.h"
#include "interaction/input/UiIds.h"
#include "shell/CommandTable.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/TermBinding.h"

namespace qzr::api {

namespace {

using Terms = shell::ScriptLocalization::DeeplinkGeneratorPanel;

QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Return in a field finishes its edit; it presses no button.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

QrGeneratorPanelController::QrGeneratorPanelController(LinkGeneratorSources sources, QWidget* parent)
    : QDialog(parent), _sources(std::move(sources)) {
    // Set before the first link is generated by Clear() at the end. The parameter `sources` has
    // been moved from by now, so the body reads _sources.
    _generator.Attributes().AttributeKeys = _sources.AttributeKeys;
    setObjectName("LinkGenerator");
    shell::BindWindowTitle(this, &Terms::TXT_DeeplinkGenerator);
    auto* layout = new QVBoxLayout(this);

    _presets = new QComboBox(this);
    _presets->setObjectName("PredefinedGeneratorsDropdown");
    // Fills the list that the loop below reads the names from.
    DefinePresets();
    // The blank entry shifts the presets by one: dropdown index 1 is PredefinedGenerators[0].
    _presets->addItem(QString());
    for (const auto& [name, preset] : _generator.PredefinedGenerators) {
        _presets->addItem(QString::fromStdString(name));
    }
    shell::BindToolTip(_presets, &Terms::TT_ChooseGenerator);
    layout->addWidget(_presets);
    _description = new QLabel(this);
    _description->setObjectName("PredefinedGeneratorDescription");
    _description->hide();
    layout->addWidget(_description);

    _includeModelPath = new QCheckBox(this);
    _includeModelPath->setObjectName("IncludeModelPathCheckbox");
    shell::BindText(_includeModelPath, &Terms::TXT_IncludeModelPath);
    layout->addWidget(_includeModelPath);

    auto* attributesTitle = new QLabel(this);
    shell::BindText(attributesTitle, &Terms::TXT_ConfigureAttributeQuery);
    layout->addWidget(attributesTitle);
    auto* rows = new QWidget(this);
    rows->setObjectName("AttributeRows");
    _rows = new QVBoxLayout(rows);
    _rows->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rows);
    _invalidAttributes = new QLabel(this);
    _invalidAttributes->setObjectName("InvalidAttributesText");
    _invalidAttributes->setWordWrap(true);
    _invalidAttributes->hide();
    layout->addWidget(_invalidAttributes);
    QPushButton* add = Button(this, "AddAttributeRow", "+");
    shell::BindToolTip(add, &Terms::TT_Add);
    layout->addWidget(add);

    auto* commandsTitle = new QLabel(this);
    shell::BindText(commandsTitle, &Terms::TXT_ConfigureCommands);
    layout->addWidget(commandsTitle);
    // One box per command condition, pushed in the same order: ShowRows and ReadRows pair
    // _commandBoxes[i] with Conditions[i] by index alone, so neither list may be reordered or
    // resized later.
    for (const CommandCondition& row : _generator.Commands().Conditions) {
        auto* box = new QCheckBox(QString::fromStdString(row.LabelText), this);
        box->setObjectName(QString::fromStdString("Command_" + CommandName(row.Command)));
        layout->addWidget(box);
        _commandBoxes.push_back(box);
        // Also fires when ShowRows sets the box; both calls return at once then, because _showing
        // is set.
        connect(box, &QCheckBox::toggled, this, [this] {
            ReadRows();
            RefreshGeneratedLink();
        });
    }

    _generatedLink = new QLabel(this);
    _generatedLink->setObjectName("GeneratedLinkPreview");
    _generatedLink->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _generatedLink->setWordWrap(true);
    layout->addWidget(_generatedLink);
    _customLink = new QLineEdit(this);
    _customLink->setObjectName("CustomLinkInputField");
    shell::BindPlaceholder(_customLink, &Terms::TXT_CustomLinkPlaceholder);
    layout->addWidget(_customLink);

    auto* buttons = new QHBoxLayout();
    QPushButton* carry = Button(this, "CarryOver", "Carry over");
    shell::BindText(carry, &Terms::TT_CarryOver);
    QPushButton* preview = Button(this, "Preview", "Preview");
    shell::BindText(preview, &Terms::TT_Refresh);
    QPushButton* save = Button(this, "Save", "Save");
    shell::BindText(save, &Terms::TT_Save);
    QPushButton* reset = Button(this, "Reset", "Reset");
    shell::BindText(reset, &Terms::TT_ResetForm);
    for (QPushButton* button : {carry, preview, save, reset}) {
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    _preview = new QLabel(this);
    _preview->setObjectName("QrPreview");
    _preview->setFixedSize(PreviewSide, PreviewSide);
    _preview->setAlignment(Qt::AlignCenter);
    layout->addWidget(_preview, 0, Qt::AlignHCenter);

    // `activated` comes from a choice by the user, not from setCurrentIndex, so the calls of
    // setCurrentIndex in Clear and ChoosePreset do not lead back here.
    connect(_presets, &QComboBox::activated, this, [this](int index) { ChoosePreset(index); });
    connect(_includeModelPath, &QCheckBox::toggled, this, [this](bool on) {
        _generator.IncludeModelPath = on;
        RefreshGeneratedLink();
    });
    connect(add, &QPushButton::clicked, this, [this] {
        // ShowRows throws the row widgets away, so text still being typed has to reach the
        // generator first, or it would be lost.
        ReadRows();
        _generator.Attributes().AddCondition();
        ShowRows();
    });
    connect(carry, &QPushButton::clicked, this, [this] { CarryOverGeneratedLink(); });
    connect(preview, &QPushButton::clicked, this, [this] { PreviewQrCode(); });
    connect(save, &QPushButton::clicked, this, [this] { StartSaveQrCode(); });
    connect(reset, &QPushButton::clicked, this, [this] { Clear(); });
    // Comes last because it touches nearly all the widgets made above; it also generates the first
    // link.
    Clear();
}

// Appends one row of widgets holding the given texts. It leaves _generator alone: ShowRows calls
// it for conditions that are there already. The object names matter, since ReadRows and
// ShowValidation find the fields and the marker by them.
void QrGeneratorPanelController::AddAttributeRow(const std::string& attribute, const std::string& condition) {
    auto* row = new QWidget(_rows->parentWidget());
    row->setObjectName("AttributeRow");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* name = new QLineEdit(QString::fromStdString(attribute), row);
    name->setObjectName("Attribute");
    name->setPlaceholderText("Attribute");
    auto* pattern = new QLineEdit(QString::fromStdString(condition), row);
    pattern->setObjectName("AttributeCondition");
    pattern->setPlaceholderText("Value");
    QPushButton* remove = Button(row, "RemoveRow", "−");
    auto* invalid = new QLabel("!", row);
    invalid->setObjectName("AttributeKeyInvalidMessage");
    invalid->setToolTip("The model has no attribute of this name");
    invalid->hide();
    layout->addWidget(name);
    layout->addWidget(invalid);
    layout->addWidget(pattern);
    layout->addWidget(remove);
    _rows->addWidget(row);
    // editingFinished comes on Return and when the field loses the focus. setText does not raise
    // it, so the trimming does not call the handler again.
    for (QLineEdit* field : {name, pattern}) {
        // Finishing an edit trims the field and renews the link.
        connect(field, &QLineEdit::editingFinished, this, [this, field] {
            field->setText(field->text().trimmed());
            ReadRows();
            RefreshGeneratedLink();
        });
    }
    connect(remove, &QPushButton::clicked, this, [this, row] {
        // Taking the parent away also takes the row out of the layout, so that the ReadRows below
        // no longer counts it.
        row->setParent(nullptr);
        // The click comes from a button inside this row, so the row may be destroyed only after
        // the signal has returned.
        row->deleteLater();
        ReadRows();
        RefreshGeneratedLink();
    });
}

// Rebuilds the attribute rows and sets the boxes from _generator, then renews the link. Row and
// field pointers taken before the call are stale afterwards.
void QrGeneratorPanelController::ShowRows() {
    // Without this flag the first box that changes would call ReadRows, which copies the boxes not
    // yet set over the commands still to be shown. It would also refill the conditions from the
    // widgets halfway through.
    _showing = true;
    // takeAt hands over the layout item but not its widget, so each is disposed of separately.
    while (QLayoutItem* item = _rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    for (const AttributeQueryCondition& row : _generator.Attributes().Conditions) {
        AddAttributeRow(row.Attribute, row.AttributeCondition);
    }
    for (std::size_t i = 0; i < _commandBoxes.size(); ++i) {
        _commandBoxes[i]->setChecked(_generator.Commands().Conditions[i].IsEnabled);
    }
    _includeModelPath->setChecked(_generator.IncludeModelPath);
    // Reset before the refresh, which would otherwise return without making a link.
    _showing = false;
    RefreshGeneratedLink();
}

// Replaces the generator's conditions by the contents of the rows, from top to bottom. Blank rows
// are kept as well: that way a row just added survives the next ShowRows, and condition n stays
// the one of row n for ShowValidation.
void QrGeneratorPanelController::ReadRows() {
    if (_showing) {
        return;
    }
    _generator.Attributes().Clear();
    for (int i = 0; i < _rows->count(); ++i) {
        QWidget* row = _rows->itemAt(i)->widget();
        if (row == nullptr || row->parent() == nullptr) {
            continue;
        }
        const auto* name = row->findChild<QLineEdit*>("Attribute");
        const auto* pattern = row->findChild<QLineEdit*>("AttributeCondition");
        _generator.Attributes().AddCondition({name->text().toStdString(), pattern->text().toStdString()});
    }
    for (std::size_t i = 0; i < _commandBoxes.size(); ++i) {
        _generator.Commands().Conditions[i].IsEnabled = _commandBoxes[i]->isChecked();
    }
}

// Shows the result of the check that is stored in the attribute builder. Freshly read conditions
// carry no result yet, which is why RefreshGeneratedLink generates the link first.
void QrGeneratorPanelController::ShowValidation() {
    const AttributeQueryBuilder& attributes = _generator.Attributes();
    _invalidAttributes->setText(QString::fromStdString(attributes.InvalidAttributesText));
    _invalidAttributes->setVisible(!attributes.InvalidAttributesText.empty());
    // Counts the rows that ReadRows would read, by the same skip test, so it is the row's index in
    // Conditions even if the layout held an item without a widget.
    std::size_t index = 0;
    for (int i = 0; i < _rows->count(); ++i) {
        QWidget* row = _rows->itemAt(i)->widget();
        if (row == nullptr || row->parent() == nullptr) {
            continue;
        }
        // A row beyond the end of Conditions counts as known.
        const bool unknown =
            index < attributes.Conditions.size() && attributes.Conditions[index].AttributeNameNotFound;
        row->findChild<QLabel*>("AttributeKeyInvalidMessage")->setVisible(unknown);
        ++index;
    }
}

void QrGeneratorPanelController::RefreshGeneratedLink() {
    if (_showing) {
        return;
    }
    // The model path is asked for at each refresh and not kept; without a source the path is
    // empty.
    _link = _generator.GenerateLink(_sources.ModelPath ? _sources.ModelPath() : std::string());
    ShowValidation();
    _generatedLink->setText("Generated link: \n" + QString::fromStdString(_link));
}

bool QrGeneratorPanelController::PreviewQrCode() {
    // A blank field takes over the generated link, so the user sees the text that is encoded. Any
    // other text stays, even if _link has changed since.
    if (_customLink->text().trimmed().isEmpty()) {
        _customLink->setText(QString::fromStdString(_link));
    }
    const auto code = QrCode::Encode(_customLink->text().toStdString());
    if (!code) {
        if (_sources.Warn) {
            _sources.Warn("Qr Code generation failed");
        }
        return false;
    }
    _picture = code->ToImage();
    // The QImage only borrows the bytes of _picture, hence the deep copy for the pixmap below. A
    // row has four bytes per pixel without padding: a picture 33 pixels wide has a stride of 132.
    const QImage image(_picture->rgba.data(), _picture->width, _picture->height, _picture->width * 4,
                       QImage::Format_RGBA8888);
    // Shown large with sharp module edges; saved at one pixel per module.
    _preview->setPixmap(QPixmap::fromImage(image.copy())
                            .scaled(PreviewSide, PreviewSide, Qt::KeepAspectRatio, Qt::FastTransformation));
    return true;
}

void QrGeneratorPanelController::CarryOverGeneratedLink() {
    _customLink->setText(QString::fromStdString(_link));
}

void QrGeneratorPanelController::StartSaveQrCode() {
    if (!_sources.ChooseSavePath) {
        return;
    }
    // The answer may come after the panel has been destroyed; the pointer is null then and the
    // answer is dropped.
    QPointer<QrGeneratorPanelController> self(this);
    _sources.ChooseSavePath(
        [self](const std::string& path) {
            if (self) {
                self->SaveQrCode(path);
            }
        },
        [self](const platform::RequestPath& target) {
            if (self) {
                self->SendQrCode(target);
            }
        });
}

bool QrGeneratorPanelController::SaveQrCode(const std::string& path) {
    // Encodes again, so the file holds the link as it is when the path arrives, not as it was when
    // Save was pressed. Stopping on failure matters: _picture may still hold the code of an
    // earlier link.
    if (!PreviewQrCode()) {
        return false;
    }
    try {
        shared::ImageCodec::WritePng(*_picture, path);
        return true;
    } catch (const std::exception& error) {
        if (_sources.Warn) {
            _sources.Warn("The QR code could not be saved as " + path + ": " + error.what());
        }
        return false;
    }
}

bool QrGeneratorPanelController::SendQrCode(const platform::RequestPath& target) {
    if (!PreviewQrCode()) {
        return false;
    }
    const std::string name = shell::ChosenFileName(target);
    // Holds a guarded pointer and its own copy of the name, because a failure may be reported
    // after this method has returned or the panel has gone.
    auto warn = [self = QPointer<QrGeneratorPanelController>(this), name](const std::string& cause) {
        if (self && self->_sources.Warn) {
            self->_sources.Warn("The QR code could not be saved as " + name + ": " + cause);
        }
    };
    try {
        shell::SendToClient(target, shared::ImageCodec::EncodePng(*_picture),
                            [warn](const std::optional<std::string>& failure) {
                                if (failure) {
                                    warn(*failure);
                                }
                            });
        // Says that encoding and sending threw nothing; a failure reported later reaches the user
        // through `warn` alone.
        return true;
    } catch (const std::exception& error) {
        warn(error.what());
        return false;
    }
}

// Puts the panel back to its start: a white square as preview, no picture, no custom link, no
// preset. The generator is emptied before ShowRows, which copies its state into the widgets and
// makes the new link.
void QrGeneratorPanelController::Clear() {
    QImage empty(PreviewSide, PreviewSide, QImage::Format_RGBA8888);
    empty.fill(Qt::white);
    _preview->setPixmap(QPixmap::fromImage(empty));
    _picture.reset();
    _customLink->clear();
    _presets->setCurrentIndex(0);
    _description->hide();
    _generator.Clear();
    ShowRows();
}

void QrGeneratorPanelController::ChoosePreset(int index) {
    if (index <= 0) {
        Clear();
        return;
    }
    // Index 2 is the last valid one with two presets; 3 and above change nothing.
    if (static_cast<std::size_t>(index) > _generator.PredefinedGenerators.size()) {
        return;
    }
    _presets->setCurrentIndex(index);
    // In the language the user reads now.
    DefinePresets();
    // Taken after DefinePresets, which replaces the whole list and would leave an earlier
    // reference dangling.
    const GeneratorConfig& preset =
        _generator.PredefinedGenerators[static_cast<std::size_t>(index) - 1].second;
    _description->setText(QString::fromStdString(preset.Description));
    preset.Execute();
    _description->show();
    // The order counts: Execute fills the generator, ShowRows makes _link from it, the carry-over
    // puts that into the custom field, and the preview encodes the field. Without the carry-over a
    // link typed earlier would be encoded instead.
    ShowRows();
    CarryOverGeneratedLink();
    PreviewQrCode();
}

// Runs again at each choice of a preset, but the dropdown gets its names just once, in the
// constructor. Number and order of the entries therefore have to stay the same from call to call.
void QrGeneratorPanelController::DefinePresets() {
    _generator.PredefinedGenerators = {
        {"Example", {Terms::TXT_PrepareExampleDescription(), [this] { _generator.PrepareExample(); }}},
        {"Current Selection",
         {Terms::TXT_PrepareCurrentSelectionDescription(), [this] { PrepareCurrentSelection(); }}}};
}

// Changes the generator only; the caller shows the result with ShowRows. A missing source counts
// as an empty selection or as no camera view.
void QrGeneratorPanelController::PrepareCurrentSelection() {
    const auto warning = _generator.PrepareCurrentSelection(
        _sources.Selection ? _sources.Selection() : std::vector<core::Guid>{},
        _sources.CameraView ? _sources.CameraView() : std::nullopt);
    if (warning && _sources.Warn) {
        _sources.Warn(*warning);
    }
}

// The panel is made at the first use of the command and then reused, so its contents survive
// closing. `window` owns it.
void InstallLinkGenerator(QWidget* window, LinkGeneratorSources sources, shell::CommandTable& commands) {
    QPointer<QWidget> owner(window);
    // Shared, so that copies of the command's function know the same panel. The QPointer inside
    // turns null when the window deletes the panel.
    auto panel = std::make_shared<QPointer<QrGeneratorPanelController>>();
    commands.Set(interaction::UIID::DeeplinkGeneratorView, [owner, panel, sources] {
        if (!owner) {
            return;
        }
        if (!*panel) {
            *panel = new QrGeneratorPanelController(sources, owner);
        }
        (*panel)->show();
        (*panel)->raise();
        (*panel)->activateWindow();
    });
}

// Takes away the command alone; a panel already open stays with its window.
void UninstallLinkGenerator(shell::CommandTable& commands) {
    commands.Remove(interaction::UIID::DeeplinkGeneratorView);
}

}  // namespace qzr::api
