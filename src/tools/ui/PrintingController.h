#pragma once

// Pictures of the 3D view: the screenshot command of the menus and its hotkey (Ctrl+Q in the 3D and
// sketch tabs), screenshots as JPEG, PNG or a one-page PDF printed through the desktop's print support,
// named screenshots in the temporary folder, and the camera turned into one of the fixed isometric
// directions of the two-sided drawings.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QDateTime>
#include <QImage>

#include "core/jobs/ExecutionController.h"
#include "core/jobs/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/input/HotkeyController.h"
#include "math/types/Vector3.h"
#include "platform/access/RequestPath.h"

namespace qzr::core {
class GuiStateHandler;
}
namespace qzr::engine {
class EngineView;
}
namespace qzr::model::render {
class IScreenshotService;
}
namespace qzr::platform {
class IMessageBoxService;
}
namespace qzr::shell {
class CommandTable;
class FileChooserManager;
}  // namespace qzr::shell

namespace qzr::tools {

// Keeps a printing controller in the scene the view shows: after each frame one is added when none is
// registered (at start and after a scene change). The isometric view turns `camera`, the start scene's
// main camera, while it lives; its command is a row of `commands`, which outlives the view; the
// screenshots are written on the executor `executor` answers. (Defined with the other window parts'
// installers in ToolsUiInstaller.cpp.)
void InstallPrinting(engine::EngineView& view, interaction::MainCameraController* camera,
                     shell::CommandTable& commands, std::function<core::ExecutionController*()> executor);

// What the screenshots work with; a getter gives none while its service is not there: the message boxes
// that tell a failure, the file chooser of the menu command, the screenshot service that waits for the
// model (none: the view is captured as it is), the hotkeys of the current scene, the executor of the
// routines and the GUI state that names the isometric perspective.
struct PrintingServices {
    std::function<platform::IMessageBoxService*()> MessageBoxes;
    std::function<shell::FileChooserManager*()> FileChooser;
    std::function<model::render::IScreenshotService*()> Screenshots;
    std::function<interaction::HotkeyController*()> Hotkeys;
    std::function<core::ExecutionController*()> Executor;
    std::function<core::GuiStateHandler*()> GuiState;
};

// Makes the picture of the view in a fixed size, whatever the window's, and writes it to a file.
class ScreenshotBuilder : public engine::Component {
public:
    static constexpr std::int32_t ScreenshotWidth = 1500;
    static constexpr std::int32_t ScreenshotHeight = 1061;
    static constexpr int JpegQuality = 90;
    using BytesAction = std::function<void(std::vector<std::uint8_t>)>;

    explicit ScreenshotBuilder(PrintingServices services) : _services(std::move(services)) {}

    // Asks for the file with the shell's chooser (save mode, "pdf|jpg", suggested name
    // "screenshot yyyy-MM-dd HH-mm-ss.pdf"), then writes the screenshot there, or sends it to the remote
    // browser client in control.
    void CreateScreenshot();
    // Hands the picture, as JPEG bytes, to `resultAction`.
    core::Routine CreateScreenshot(BytesAction resultAction);
    // The picture of the view, in the screenshot service's default size, through the registered
    // `model::render::IScreenshotService` once the camera rests and the model has loaded (PNG bytes when
    // `png`, else JPEG); where none is registered (a view without the output library), Capture's.
    core::Routine TakePicture(std::function<void(QImage)> taken, bool png);
    // Writes the picture to `path`: ".pdf" prints it on one landscape page, ".png" and ".jpg"/".jpeg"
    // encode it. A failure is logged and shown, naming the file.
    core::Routine CreateScreenshotFromPath(std::string path);
    // With `resultAction`, hands the JPEG bytes to it and writes no file; otherwise writes the picture to
    // `path` as CreateScreenshotFromPath does; with neither, does nothing.
    core::Routine CreateScreenshot(std::string path, BytesAction resultAction);
    // Whether a picture for this file name is written as a PDF page: a name ending in "pdf", in any case.
    static bool IsPdfMode(std::string_view fileName);
    // Starts CreateScreenshotFromPath; the builder stops it when it goes.
    void StartScreenshotFromPath(const std::string& path);
    // The same for the file a save dialog of a remote browser client names: the picture is made in memory
    // as CreateScreenshotFromPath writes it and sent to the client.
    core::Routine CreateScreenshotForClient(platform::RequestPath target);
    // Encodes the picture as a file of this name would hold it (see Write); base::IOError when it cannot.
    static std::vector<std::uint8_t> Encode(const QImage& picture, const std::string& fileName);

    // The 3D view rendered now into an off-screen picture (within a frame, with the device current).
    static QImage Capture(std::int32_t width = ScreenshotWidth, std::int32_t height = ScreenshotHeight);
    // Throws base::IOError naming the file when it cannot be written.
    static void Write(const QImage& picture, const std::string& path);
    static std::string SuggestedFileName(const QDateTime& time);

protected:
    void OnDestroy() override;

private:
    void Run(core::Routine routine);
    PrintingServices _services;
    std::vector<core::RoutineHandle> _routines;
};

class PrintingController : public engine::Component {
public:
    // `camera` is the main camera the isometric view turns (none, or once it has gone: nothing turns); the
    // screenshot command is a row of `commands`, which outlives the controller.
    PrintingController(engine::Ref<interaction::MainCameraController> camera, PrintingServices services,
                       shell::CommandTable& commands)
        : _camera(std::move(camera)), _services(std::move(services)), _commands(commands) {}

    // From the camera's target towards the camera, in scene axes (y up).
    static const std::map<std::string, math::types::Vector3>& IsoVectors();
    // The direction of a perspective; one not in the map (the names are case-sensitive) gives that of
    // "NorthUp".
    static math::types::Vector3 IsoVector(const std::string& perspective);
    // "Screenshot_yyyy-MM-dd HH-mm-ss.png".
    static std::string NamedScreenshotName(const QDateTime& time);

    // The menu command GenerateScreenshot and its hotkey.
    void CreateScreenshot();
    core::Routine CreateAndReturnScreenshot(ScreenshotBuilder::BytesAction resultAction);
    // Starts writing a screenshot into the temporary cache folder and returns its full path at once.
    std::string CreateNamedScreenshot();
    // Puts the camera on the isometric direction of the chosen perspective, keeping its target and its
    // distance to it.
    void CameraIsoMode();

    ScreenshotBuilder& Builder();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Ref<interaction::MainCameraController> _camera;
    PrintingServices _services;
    shell::CommandTable& _commands;
    ScreenshotBuilder* _screenshotBuilder = nullptr;
    interaction::HotkeyController::HotkeyHandle _hotkey;
};

}  // namespace qzr::tools
