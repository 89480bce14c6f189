/*
 * Builds a modal-style colour file picker, fills its list from an index that is downloaded in the
 * background, and hands the chosen file to a LoadDocumentProxy. Show creates the dialog from a
 * template and then sets the loader and the attribute source, which have to be in place before
 * Start launches the FillList routine. FillList turns each accepted index line into a button whose
 * click handler comes from LoadColorFile. Picking a listed file, opening a local one and
 * cancelling all end in Close, and OnDestroy stops a fill that is still running.
 */
#include "shell/ui/ColorFileSelectionHandler.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "core/logging/IDebugLogger.h"
#include "core/text/Utf8.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "model/files/ModelFilePathProvider.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/RequestPath.h"
#include "shared/text/Utils.h"
#include "shared/uri/PathHelper.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/DialogFrame.h"
#include "shell/ui/LoadDocumentProxy.h"
#include "shell/ui/ShellTemplates.h"

namespace qzr::shell {

namespace {

using Texts = ScriptLocalization::Resources_Prefabs_UI_ColorFileSelection;

// Show calls this each time, so the Contains check keeps the template from being registered twice.
// The component is added without arguments, which is why the loader and the source are set after
// instantiation and not passed to the constructor.
void RegisterTemplate() {
    if (engine::Templates::Contains(ColorFileSelectionHandler::TemplatePath)) {
        return;
    }
    engine::Templates::Register(ColorFileSelectionHandler::TemplatePath, [](engine::SceneObject* parent) {
        engine::SceneObject* root = engine::SceneObject::Create("ColorFileSelection", parent);
        root->AddComponent<ColorFileSelectionHandler>();
        return root;
    });
}

}  // namespace

ColorFileSelectionHandler::ColorFileSelectionHandler() {
    const DialogFrame frame = MakeDialogFrame("ColorFileSelection");
    Background = frame.Background;
    // A click on the background around the panel counts as Cancel.
    Background->Clicked = [this] { OnCancelClicked(); };
    Panel = frame.Panel;
    // The contents scroll inside the panel when the view leaves it less room than they need (side panels
    // open, a large interface scale), so that every button can still be reached whole.
    auto* contentScroll = new QScrollArea(Panel);
    contentScroll->setObjectName("ContentScroll");
    contentScroll->setWidgetResizable(true);
    contentScroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    content->setObjectName("Content");
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    contentScroll->setWidget(content);
    frame.Layout->addWidget(contentScroll, 1);
    auto* title = new QLabel(QString::fromStdString(Texts::TXT_ColorFileSelection()), content);
    title->setObjectName("Title");
    column->addWidget(title);
    auto* available = new QLabel(QString::fromStdString(Texts::TXT_AvailableColorFiles()), content);
    available->setObjectName("AvailableColorFiles");
    column->addWidget(available);
    auto* scroll = new QScrollArea(content);
    scroll->setObjectName("FileItemsScroll");
    scroll->setWidgetResizable(true);
    FileItemsContainer = new QWidget;
    FileItemsContainer->setObjectName("FileItemsContainer");
    FileItems = new QVBoxLayout(FileItemsContainer);
    FileItems->setContentsMargins(0, 0, 0, 0);
    // The stretch stays the last entry of the layout and pushes the file buttons to the top.
    // FillList relies on it when it works out where to insert.
    FileItems->addStretch(1);
    scroll->setWidget(FileItemsContainer);
    column->addWidget(scroll, 1);
    auto* buttons = new QHBoxLayout();
    OpenLocalFileButton = new QPushButton(QString::fromStdString(Texts::TXT_OpenLocalFile()), content);
    OpenLocalFileButton->setObjectName("OpenLocalFileButton");
    CancelButton = new QPushButton(QString::fromStdString(Texts::TXT_Cancel()), content);
    CancelButton->setObjectName("CancelButton");
    buttons->addWidget(OpenLocalFileButton);
    buttons->addWidget(CancelButton);
    column->addLayout(buttons);
    // The button is also the context object of the connection, so the connection ends when the
    // button is destroyed.
    QObject::connect(OpenLocalFileButton, &QPushButton::clicked, OpenLocalFileButton,
                     [this] { OnOpenLocalFileClicked(); });
    QObject::connect(CancelButton, &QPushButton::clicked, CancelButton, [this] { OnCancelClicked(); });
    SetWidget(Background, true);
}

ColorFileSelectionHandler* ColorFileSelectionHandler::Show(LoadDocumentProxy& loader,
                                                           model::AttributeSource attributeSource) {
    RegisterTemplate();
    auto* dialog =
        engine::Templates::Instantiate<ColorFileSelectionHandler>(TemplatePath, ScreenCanvasObject());
    // Instantiation can yield null, and that null is passed on to the caller.
    if (dialog != nullptr) {
        dialog->_loader = &loader;
        dialog->AttributeSource = attributeSource;
    }
    return dialog;
}

// Works in logical units: the canvas pixels are divided by the scale before they are compared with
// the panel. With a panel of 600x800, a canvas of 1500x900 pixels and a scale of 1.5, the canvas
// measures 1000x600, so the result is 600x600. A scale of zero or less is taken as 1, which also
// avoids a division by zero.
QSize ColorFileSelectionHandler::FitToResolution(QSize panel, QSize canvasPixels, double scaleFactor) {
    const double scale = scaleFactor > 0 ? scaleFactor : 1.0;
    const int width = static_cast<int>(canvasPixels.width() / scale);
    const int height = static_cast<int>(canvasPixels.height() / scale);
    return {std::min(panel.width(), width), std::min(panel.height(), height)};
}

void ColorFileSelectionHandler::FitToResolution(QWidget* panel, QWidget* canvas) {
    if (panel == nullptr || canvas == nullptr) {
        return;
    }
    // Qt reports widget sizes in logical units, so they are multiplied up to pixels here and the
    // other overload divides by the same ratio again.
    const double scale = canvas->devicePixelRatioF();
    const QSize pixels(static_cast<int>(canvas->width() * scale), static_cast<int>(canvas->height() * scale));
    // Limits the maximum size, not the current one, so the layout may still make the panel
    // smaller. A panel without a maximum of its own gets the canvas size as its limit.
    panel->setMaximumSize(FitToResolution(panel->maximumSize(), pixels, scale));
}

// Both slash kinds count as folder separators, and just the last extension is cut: "
// sets/Pipes.v2.xml " becomes "Pipes.v2". A leading dot is no extension, so ".colors" keeps its
// full name.
std::string ColorFileSelectionHandler::ItemText(const std::string& line) {
    std::string name = core::Utf8::Trim(line);
    if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos) {
        name = name.substr(slash + 1);
    }
    if (const auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) {
        name = name.substr(0, dot);
    }
    return name;
}

void ColorFileSelectionHandler::Start() {
    // The handle is kept so that OnDestroy can stop the routine, which uses members of this dialog
    // after each wait.
    _fill = core::ExecutionController::StartRoutine(FillList());
    FitToResolution(Panel, Background);
}

void ColorFileSelectionHandler::OnDestroy() {
    core::ExecutionController::StopRoutine(_fill);
    WidgetComponent::OnDestroy();
}

// Runs as a coroutine so that the interface stays responsive during the download. Each early exit
// leaves the list empty, while the local file and cancel buttons go on working.
core::Routine ColorFileSelectionHandler::FillList() {
    if (_loader == nullptr) {
        co_return;
    }
    const DocumentLoadingServices& services = _loader->Services();
    const model::ModelFilePathProvider* paths = services.Paths ? services.Paths() : nullptr;
    platform::IFileDownloaderFactory* factory = services.Downloads ? services.Downloads() : nullptr;
    if (paths == nullptr || factory == nullptr) {
        co_return;
    }
    auto downloader = factory->Create();
    downloader->Init(std::make_shared<platform::RequestPath>(paths->GetColorsIndexFile()));
    while (!downloader->IsDone()) {
        // The raw pointer in the condition stays valid because the downloader is a local of the
        // suspended coroutine. The surrounding loop tests IsDone again after each resume.
        co_yield core::WaitUntil{[w = downloader.get()] { return w->IsDone(); }};
    }
    const auto error = downloader->ErrorMessage();
    // An error text that is present but empty counts as success; a missing buffer counts as
    // failure even without an error.
    if ((error && !error->empty()) || !downloader->Buffer()) {
        co_return;
    }
    // The owner may have gone while the index downloaded.
    paths = services.Paths();
    if (paths == nullptr) {
        co_return;
    }
    for (const std::string& raw : shared::Utils::SplitLines(downloader->Text())) {
        const std::string line = core::Utf8::Trim(raw);
        // Blank lines, such as one left by a trailing line break, produce no button.
        if (line.empty()) {
            continue;
        }
        // Names from the package stay inside its colour file folder.
        if (!shared::PathHelper::IsSafeRelativePath(line)) {
            core::Logger().LogWarning("Colour file index: refused the entry \"" + line +
                                      "\", which leaves the colour file folder");
            // A refused entry is skipped by itself, and the lines after it are still listed.
            continue;
        }
        auto* item = new QPushButton(QString::fromStdString(ItemText(line)), FileItemsContainer);
        item->setObjectName("FileItem");
        // Inserts just before the stretch, which keeps the index order. With no files yet the
        // count is 1 and the button goes to 0; the next one sees a count of 2 and goes to 1.
        FileItems->insertWidget(FileItems->count() - 1, item);
        // The path is resolved now and stored in the handler, so a later click does not need the
        // path provider any more.
        QObject::connect(item, &QPushButton::clicked, item, LoadColorFile(paths->GetColorFilePath(line)));
    }
}

// Returns the click handler for one file. It holds its own copy of the path, because the reference
// passed in may be a temporary, and it reads the loader and AttributeSource at the time of the
// click.
std::function<void()> ColorFileSelectionHandler::LoadColorFile(const platform::RequestPath& colorFilePath) {
    return [this, colorFilePath, alive = lifetimeToken()] {
        // An expired token means that the dialog is gone, so no member may be touched after this
        // point.
        if (alive.expired()) {
            return;
        }
        if (_loader != nullptr) {
            _loader->LoadColorMappingFileWithPath(std::make_shared<platform::RequestPath>(colorFilePath),
                                                  true, AttributeSource);
        }
        // Comes last because the load call above still reads members of the dialog, which is torn
        // down here.
        Close();
    };
}

void ColorFileSelectionHandler::OnOpenLocalFileClicked() {
    // Without a loader the click just closes the dialog.
    if (_loader != nullptr) {
        _loader->LoadColorMapping(AttributeSource);
    }
    Close();
}

void ColorFileSelectionHandler::Close() {
    DestroyWindow();
}

}  // namespace qzr::shell
