#include "shell/ui/PictureProjectionSelection.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/Templates.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/DialogFrame.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/ShellTemplates.h"
#include "shell/ui/TermBinding.h"

namespace qzr::shell {

namespace {

using Terms = ScriptLocalization::Resources_Prefabs_UI_PictureProjectionSelection;

}  // namespace

PictureProjectionSelectionItem::PictureProjectionSelectionItem(QWidget* parent,
                                                               PictureProjectionSelectionHandler* handler,
                                                               model::SerializationModel::Picture picture)
    : _handler(handler), _picture(std::move(picture)) {
    const QString name = QString::fromStdString(_picture.Name.value_or(std::string()));
    SelectButton = new QPushButton(name, parent);
    SelectButton->setObjectName("PictureProjectionSelectionItem");
    SelectButton->setToolTip(name);
    SelectButton->setFlat(true);
    QObject::connect(SelectButton, &QPushButton::clicked, SelectButton, [this] { OnSelect(); });
}

void PictureProjectionSelectionItem::OnSelect() {
    _handler->OnPictureSelected(_picture);
}

PictureProjectionSelectionHandler::PictureProjectionSelectionHandler() {
    const DialogFrame frame = MakeDialogFrame("PictureProjectionSelection");
    Panel = frame.Panel;
    auto* title = new QLabel(Panel);
    BindText(title, &Terms::TXT_PictureProjectionSelection);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* caption = new QLabel(Panel);
    BindText(caption, &Terms::TXT_AvailablePictureFiles);
    auto* scroll = new QScrollArea(Panel);
    scroll->setWidgetResizable(true);
    auto* list = new QWidget;
    _fileItemsContainer = new QVBoxLayout(list);
    _fileItemsContainer->setContentsMargins(0, 0, 0, 0);
    _fileItemsContainer->addStretch(1);
    scroll->setWidget(list);
    OpenFileDialogButton = new QPushButton(Panel);
    OpenFileDialogButton->setObjectName("OpenFileDialog");
    BindText(OpenFileDialogButton, &ScriptLocalization::FileChooser_Scripts_FileChooser::TXT_OpenFile);
    CancelButton = new QPushButton(Panel);
    CancelButton->setObjectName("Cancel");
    BindText(CancelButton, &ScriptLocalization::Resources_Prefabs_UI_AttributeConditionPopup::TXT_Cancel);
    QObject::connect(OpenFileDialogButton, &QPushButton::clicked, OpenFileDialogButton,
                     [this] { OnFileOpenDialogClicked(); });
    QObject::connect(CancelButton, &QPushButton::clicked, CancelButton, [this] { OnCancelClicked(); });
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(OpenFileDialogButton);
    buttons->addStretch(1);
    buttons->addWidget(CancelButton);
    frame.Layout->addWidget(title);
    frame.Layout->addWidget(caption);
    frame.Layout->addWidget(scroll, 1);
    frame.Layout->addLayout(buttons);
    SetWidget(frame.Background, true);
}

PictureProjectionSelectionHandler* PictureProjectionSelectionHandler::Show() {
    RegisterDialogTemplates();
    return engine::Templates::Instantiate<PictureProjectionSelectionHandler>(TemplatePath,
                                                                             ScreenCanvasObject());
}

void PictureProjectionSelectionHandler::Start() {
    const auto* pictures = core::InstanceLocator::Resolve<model::SerializationModel::PicturesCollection>();
    if (pictures == nullptr) {
        return;
    }
    for (const auto& picture : pictures->Pictures) {
        auto item = std::make_unique<PictureProjectionSelectionItem>(_fileItemsContainer->parentWidget(),
                                                                     this, picture);
        _fileItemsContainer->insertWidget(_fileItemsContainer->count() - 1, item->SelectButton);
        _items.push_back(std::move(item));
    }
}

void PictureProjectionSelectionHandler::OnFileOpenDialogClicked() {
    auto* chooser = core::InstanceLocator::Resolve<FileChooserManager>();
    if (chooser == nullptr) {
        return;
    }
    try {
        // Cancelling the chooser leaves the panel open.
        chooser->Show(
            OpenSaveEnum::Open, PictureExtensions,
            FileChooserManager::PathCallback([this, alive = lifetimeToken()](platform::RequestPath file) {
                if (alive.expired() || _closed) {
                    return;
                }
                if (OnFODClosed) {
                    OnFODClosed(file);
                }
                Close();
            }));
    } catch (const base::InvalidOperationError& error) {
        core::Logger().LogWarning(error.what());
    }
}

void PictureProjectionSelectionHandler::OnCancelClicked() {
    Close();
}

void PictureProjectionSelectionHandler::OnPictureSelected(const model::SerializationModel::Picture& picture) {
    SelectedPicture = picture;
    Close();
}

void PictureProjectionSelectionHandler::Close() {
    if (_closed) {
        return;
    }
    _closed = true;
    DestroyWindow();
    if (OnClosed) {
        OnClosed(SelectedPicture);
    }
}

}  // namespace qzr::shell
