/*
 * Renders the 3D scene into a picture and delivers it as PDF, PNG or JPG, to a path, to a browser
 * client or as bytes to a callback. PrintingController ties this to a command and a hotkey and
 * hands the work to a ScreenshotBuilder on its own scene object. The builder's routines first take
 * the picture, from the screenshot service or by a render of their own, and then encode it by the
 * ending of the file name. On the path and client routes failures go to Report. The builder keeps
 * the handles of the routines it starts, so that OnDestroy can stop them.
 */
#include "tools/ui/PrintingController.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/EngineView.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/camera/MainCameraController.h"
#include "model/render/IScreenshotService.h"
#include "model/render/RenderBuffer.h"
#include "model/render/RenderController.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/CommandTable.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/FileChooserManager.h"

namespace qzr::tools {

namespace {

using math::types::Vector3;
using Terms = shell::ScriptLocalization::ControllerScripts_Printing_ScreenshotBuilder;

// The parameter is unsigned because std::tolower is undefined for negative values, which a plain
// char can hold for bytes above 127.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// As large as the page allows, in the picture's own proportions, centred, on one landscape A4 page.
void PaintOnPage(QPagedPaintDevice& device, const QImage& picture, const std::string& name) {
    // Set before the painter begins, as a later change would not reach the page already started.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                     QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&device)) {
        throw base::IOError("The PDF file " + name + " cannot be written");
    }
    const QRect page = painter.viewport();
    // On a page of 2800 by 1900, a picture of 1400 by 700 grows to 2800 by 1400 and is placed at x
    // 0 and y 250, half of the 500 left over.
    const QSize size = picture.size().scaled(page.size(), Qt::KeepAspectRatio);
    const QRect target(page.x() + (page.width() - size.width()) / 2,
                       page.y() + (page.height() - size.height()) / 2, size.width(), size.height());
    painter.drawImage(target, picture);
    // The output is completed here, so a failure may show only now; it is treated like a failed
    // start.
    if (!painter.end()) {
        throw base::IOError("The PDF file " + name + " cannot be written");
    }
}

void PrintOnPage(const QImage& picture, const std::string& path) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
    printer.setDocName(QString::fromStdString(std::filesystem::path(path).filename().string()));
    PaintOnPage(printer, picture, path);
}

// The log entry is written in any case. The message box is optional: an empty `boxesOf`, or one
// that gives null, leaves it at the log.
void Report(const std::string& path, const std::string& cause, bool pdf,
            const std::function<platform::IMessageBoxService*()>& boxesOf) {
    core::Logger().LogError("The screenshot " + path + " cannot be created: " + cause);
    if (auto* boxes = boxesOf ? boxesOf() : nullptr) {
        boxes->ShowMessage(Terms::TXT_CannotCreateScreenshot1() + "\n" + path + ": " + cause,
                           pdf ? Terms::TXT_PDFError() : Terms::TXT_ScreenshotError(), {});
    }
}

}  // namespace

// --- ScreenshotBuilder ----------------------------------------------------------------------------

QImage ScreenshotBuilder::Capture(std::int32_t width, std::int32_t height) {
    model::render::RenderBuffer buffer(width, height, true, false);
    // The targets are rendered before CreateTexture takes the picture from the buffer.
    for (const auto& target : buffer.GetTargetTextures()) {
        model::render::RenderController::RenderOptions options;
        options.TargetTexture = target;
        options.RenderMode = model::render::RenderController::RenderMode::ThreeD;
        model::render::RenderController::Render(options);
    }
    const auto texture = buffer.CreateTexture();
    const auto& pixels = texture->GetPixels32();
    QImage picture(width, height, QImage::Format_RGBA8888);
    // The texture's rows run bottom up.
    for (std::int32_t y = 0; y < height; ++y) {
        std::memcpy(picture.scanLine(height - 1 - y), &pixels[static_cast<std::size_t>(y) * width],
                    static_cast<std::size_t>(width) * 4);
    }
    // RGB32 has no transparency, so whatever alpha the render left does not reach the file.
    return picture.convertToFormat(QImage::Format_RGB32);
}

void ScreenshotBuilder::Write(const QImage& picture, const std::string& path) {
    const std::string extension = Lower(std::filesystem::path(path).extension().string());
    if (IsPdfMode(path)) {
        PrintOnPage(picture, path);
        return;
    }
    // PDF has been dealt with above, and every ending other than .png is written as JPG. The -1 is
    // Qt's default quality; `JpegQuality` applies to JPG only.
    const char* format = extension == ".png" ? "PNG" : "JPG";
    if (!picture.save(QString::fromStdString(path), format, extension == ".png" ? -1 : JpegQuality)) {
        throw base::IOError("The picture file " + path + " cannot be written");
    }
}

// Makes the same choice of format as Write, but into memory. `bytes` is declared before `out`
// because the buffer writes into it and must not outlive it.
std::vector<std::uint8_t> ScreenshotBuilder::Encode(const QImage& picture, const std::string& fileName) {
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    const std::string extension = Lower(std::filesystem::path(fileName).extension().string());
    if (IsPdfMode(fileName)) {
        QPdfWriter writer(&out);
        writer.setTitle(QString::fromStdString(std::filesystem::path(fileName).filename().string()));
        PaintOnPage(writer, picture, fileName);
    } else if (!picture.save(&out, extension == ".png" ? "PNG" : "JPG",
                             extension == ".png" ? -1 : JpegQuality)) {
        throw base::IOError("The picture file " + fileName + " cannot be encoded");
    }
    return {bytes.begin(), bytes.end()};
}

core::Routine ScreenshotBuilder::CreateScreenshotForClient(platform::RequestPath target) {
    const std::string name = target.FileName();
    const std::string extension = Lower(std::filesystem::path(name).extension().string());
    const bool pdf = IsPdfMode(name);
    QImage picture;
    std::vector<std::uint8_t> bytes;
    std::string failure;
    try {
        // `picture` lives in the coroutine's frame, so the reference held by the callback stays
        // valid while this routine waits. An exception from taking or encoding the picture ends up
        // in `failure`, and nothing is sent.
        co_yield TakePicture([&picture](QImage taken) { picture = std::move(taken); }, extension == ".png");
        bytes = Encode(picture, name);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (!failure.empty()) {
        Report(name, failure, pdf, _services.MessageBoxes);
        co_return;
    }
    // The callback may run after this routine has ended, so it holds its own copies of the name,
    // the flag and the message box source. `sent` carries the error text; without a value the
    // transfer succeeded.
    shell::SendToClient(target, std::move(bytes),
                        [name, pdf, boxes = _services.MessageBoxes](const std::optional<std::string>& sent) {
                            if (sent) {
                                Report(name, *sent, pdf, boxes);
                            } else {
                                core::Logger().Log("Screenshot " + name + " sent to the browser client");
                            }
                        });
}

// The time is written with hyphens, as in 14-03-09, because Windows does not allow colons in file
// names. The ending makes PDF the suggested format.
std::string ScreenshotBuilder::SuggestedFileName(const QDateTime& time) {
    return "screenshot " + time.toString("yyyy-MM-dd HH-mm-ss").toStdString() + ".pdf";
}

void ScreenshotBuilder::CreateScreenshot() {
    auto* chooser = _services.FileChooser ? _services.FileChooser() : nullptr;
    if (chooser == nullptr) {
        return;
    }
    try {
        // Only one of the two callbacks fits the user's choice: a path on this machine, or a
        // target at a browser client. Both hold a Ref instead of a plain pointer, since the
        // builder may be destroyed while the dialog is open, and then they do nothing.
        chooser->ShowWithClientRoute(
            shell::OpenSaveEnum::Save, "pdf|jpg",
            shell::FileChooserManager::StringCallback(
                [alive = engine::Ref<ScreenshotBuilder>(this)](const std::string& path) {
                    if (ScreenshotBuilder* builder = alive.Get()) {
                        builder->StartScreenshotFromPath(path);
                    }
                }),
            shell::FileChooserManager::PathCallback(
                [alive = engine::Ref<ScreenshotBuilder>(this)](platform::RequestPath target) {
                    if (ScreenshotBuilder* builder = alive.Get()) {
                        builder->Run(builder->CreateScreenshotForClient(std::move(target)));
                    }
                }),
            {}, SuggestedFileName(QDateTime::currentDateTime()));
    } catch (const base::InvalidOperationError& error) {
        // Another file dialog is open and keeps the user's attention.
        core::Logger().LogWarning(error.what());
    }
}

// Hands the picture to `taken` before it ends, so the caller can use it as soon as its yield
// returns. Failures leave as exceptions, and the caller decides how to report them.
core::Routine ScreenshotBuilder::TakePicture(std::function<void(QImage)> taken, bool png) {
    auto* service = _services.Screenshots ? _services.Screenshots() : nullptr;
    if (service == nullptr) {
        // Drawn within a frame, where the device is current.
        co_yield nullptr;
        taken(Capture());
        co_return;
    }
    model::render::ScreenshotParameters parameters;
    // PNG is asked for only when the file itself will be one; a picture meant for a PDF page comes
    // as JPG too.
    parameters.Format = png ? model::render::ScreenshotParameters::ImageFormat::Png
                            : model::render::ScreenshotParameters::ImageFormat::Jpg;
    std::vector<std::uint8_t> bytes;
    co_yield service->WaitForModelAndTakeScreenshot(
        [&bytes](std::vector<std::uint8_t> encoded) { bytes = std::move(encoded); }, std::move(parameters));
    QImage picture;
    // If the service delivers no bytes, the array is still empty and loading fails here, so that
    // case ends in the same exception as unreadable data.
    if (!picture.loadFromData(bytes.data(), static_cast<int>(bytes.size()))) {
        throw base::IOError("The screenshot service gave no readable picture");
    }
    taken(picture.convertToFormat(QImage::Format_RGB32));
}

// The bytes are JPG whatever the caller wants them for. Nothing is caught here, in contrast to the
// path and client routes, so an error goes to whoever yields this routine.
core::Routine ScreenshotBuilder::CreateScreenshot(BytesAction resultAction) {
    QImage picture;
    co_yield TakePicture([&picture](QImage taken) { picture = std::move(taken); }, false);
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    if (!picture.save(&out, "JPG", JpegQuality)) {
        throw base::IOError("The screenshot cannot be encoded");
    }
    if (resultAction) {
        resultAction(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }
}

// Only the last three letters count, in upper or lower case, so Plan.PDF is a PDF. An empty name
// is not.
bool ScreenshotBuilder::IsPdfMode(std::string_view fileName) {
    return !fileName.empty() && Lower(std::string(fileName)).ends_with("pdf");
}

// A callback takes precedence: when both are given, the path is ignored and no file is written.
// With neither, the routine ends without taking a picture.
core::Routine ScreenshotBuilder::CreateScreenshot(std::string path, BytesAction resultAction) {
    if (resultAction) {
        co_yield CreateScreenshot(std::move(resultAction));
    } else if (!path.empty()) {
        co_yield CreateScreenshotFromPath(std::move(path));
    }
}

core::Routine ScreenshotBuilder::CreateScreenshotFromPath(std::string path) {
    const std::string extension = Lower(std::filesystem::path(path).extension().string());
    const bool pdf = IsPdfMode(path);
    QImage picture;
    std::string failure;
    try {
        co_yield TakePicture([&picture](QImage taken) { picture = std::move(taken); }, extension == ".png");
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (!failure.empty()) {
        Report(path, failure, pdf, _services.MessageBoxes);
        co_return;
    }
    // Writing has a try block of its own, reached only with a picture in hand, so one failure is
    // reported once.
    try {
        Write(picture, path);
        core::Logger().Log("Screenshot written to " + path);
    } catch (const std::exception& error) {
        Report(path, error.what(), pdf, _services.MessageBoxes);
    }
}

// The empty callback is what leads CreateScreenshot to the path branch.
void ScreenshotBuilder::StartScreenshotFromPath(const std::string& path) {
    Run(CreateScreenshot(path, {}));
}

void ScreenshotBuilder::Run(core::Routine routine) {
    core::ExecutionController* executor = _services.Executor ? _services.Executor() : nullptr;
    // Handles of finished routines are dropped before each new start, so the list does not grow
    // with every screenshot. Without an executor nothing can be running, and all are dropped.
    std::erase_if(_routines, [executor](core::RoutineHandle handle) {
        return executor == nullptr || !executor->IsRunning(handle);
    });
    _routines.push_back(core::ExecutionController::StartRoutine(std::move(routine)));
}

// The routines use members of this builder, so they are stopped here; one that went on later would
// reach into a destroyed object.
void ScreenshotBuilder::OnDestroy() {
    for (const auto handle : _routines) {
        core::ExecutionController::StopRoutine(handle);
    }
    _routines.clear();
}

// --- PrintingController ---------------------------------------------------------------------------

const std::map<std::string, Vector3>& PrintingController::IsoVectors() {
    static const std::map<std::string, Vector3> vectors = {
        {"NorthUp", Vector3(-1, 1, -1)},
        {"NorthDown", Vector3(1, 1, 1)},
        {"NorthRight", Vector3(1, 1, -1)},
        {"NorthLeft", Vector3(-1, 1, 1)},
    };
    return vectors;
}

// An unknown or empty name gives the same direction as NorthUp, so callers need not check the
// setting.
Vector3 PrintingController::IsoVector(const std::string& perspective) {
    const auto found = IsoVectors().find(perspective);
    return found != IsoVectors().end() ? found->second : Vector3(-1, 1, -1);
}

// The ending matters: it makes the path route ask for a PNG and write one.
std::string PrintingController::NamedScreenshotName(const QDateTime& time) {
    return "Screenshot_" + time.toString("yyyy-MM-dd HH-mm-ss").toStdString() + ".png";
}

void PrintingController::Awake() {
    core::InstanceLocator::RegisterInstance<PrintingController>(this, true);
    // The hotkey is optional. Without the service `_hotkey` stays empty, and the command below
    // still works.
    if (auto* hotkeys = _services.Hotkeys ? _services.Hotkeys() : nullptr) {
        _hotkey = hotkeys->Register(interaction::UIID::GenerateScreenshot, engine::KeyCode::Q,
                                    {interaction::TabViewType::Sketch, interaction::TabViewType::Root}, true);
    }
    // The command table holds this function apart from the controller, so it looks the controller
    // up through a Ref and does nothing once that is gone.
    _commands.Set(interaction::UIID::GenerateScreenshot, [printing = engine::Ref<PrintingController>(this)] {
        if (PrintingController* alive = printing.Get()) {
            alive->CreateScreenshot();
        }
    });
}

void PrintingController::OnDestroy() {
    _commands.Remove(interaction::UIID::GenerateScreenshot);
    // The registration is given back only if the service still exists, but the handle is cleared
    // either way.
    if (_hotkey) {
        if (auto* hotkeys = _services.Hotkeys ? _services.Hotkeys() : nullptr) {
            hotkeys->DeRegister(_hotkey);
        }
        _hotkey.reset();
    }
    core::InstanceLocator::UnregisterInstance<PrintingController>(this);
}

// Looked up at the first use and then remembered. A builder already on the scene object is taken
// before a new one is added, so the object does not get a second one from here.
ScreenshotBuilder& PrintingController::Builder() {
    if (_screenshotBuilder == nullptr) {
        _screenshotBuilder = sceneObject().GetComponent<ScreenshotBuilder>();
        if (_screenshotBuilder == nullptr) {
            _screenshotBuilder = sceneObject().AddComponent<ScreenshotBuilder>(_services);
        }
    }
    return *_screenshotBuilder;
}

void PrintingController::CreateScreenshot() {
    Builder().CreateScreenshot();
}

core::Routine PrintingController::CreateAndReturnScreenshot(ScreenshotBuilder::BytesAction resultAction) {
    // The empty path plays no part as long as there is a callback, which receives the picture as
    // JPG bytes.
    co_yield Builder().CreateScreenshot({}, std::move(resultAction));
}

// Returns the path at once, while the routine may still be taking the picture, so the file need
// not exist yet. A later failure reaches the user through Report and not through the return value.
std::string PrintingController::CreateNamedScreenshot() {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / NamedScreenshotName(QDateTime::currentDateTime());
    Builder().StartScreenshotFromPath(path.string());
    return path.string();
}

void PrintingController::CameraIsoMode() {
    interaction::IMainCameraInterface* camera = _camera.Get();
    if (camera == nullptr) {
        return;
    }
    // Without a GUI state the name stays empty, and IsoVector falls back to its default direction.
    const std::string perspective =
        _services.GuiState && _services.GuiState() != nullptr
            ? _services.GuiState()->GetValue<std::string>(core::ConfigKey::PrintCameraISOPerspective)
            : std::string();
    const Vector3 direction = IsoVector(perspective);
    // Target and distance are read before the camera is moved, because the new position is
    // computed from both.
    const Vector3 target = camera->Target();
    const float distance = (camera->Position() - target).magnitude();
    // Normalising keeps the camera as far from the target as before. For direction (-1, 1, -1) and
    // a distance of 10, it is placed about (-5.77, 5.77, -5.77) from the target.
    camera->SetPosition(target + direction.normalized() * distance);
    // The camera stands along `direction` from the target, so the opposite direction looks
    // straight at it.
    camera->SetRotation(math::types::Quaternion::LookRotation(-direction, Vector3::up));
    // Set again after position and rotation, so the camera ends with the target it had before.
    camera->SetTarget(target);
}

}  // namespace qzr::tools
