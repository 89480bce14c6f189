#pragma once

// The link generator panel: the user puts together a link of the viewer's own scheme that reopens the
// loaded model and selects, fits or highlights objects (or shows the view it was made in), sees it as a QR
// code and saves the code as a PNG picture. Anyone who opens the link, or scans the code, gets that view.

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "api/links/LinkGenerator.h"
#include "core/ids/Guid.h"
#include "platform/access/RequestPath.h"
#include "shared/images/ImageCodec.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace qzr::shell {
class CommandTable;
}

namespace qzr::api {

// What the panel reads of the viewer and how it asks the user, handed in by whoever opens it.
struct LinkGeneratorSources {
    std::function<std::string()> ModelPath;
    std::function<std::vector<core::Guid>()> Selection;
    // Position and rotation in engineering terms; none without a camera.
    std::function<std::optional<std::vector<double>>()> CameraView;
    // A warning or an error, in a message box.
    std::function<void(const std::string&)> Warn;
    // The attribute keys of the loaded model's 3D objects; none while no model is loaded (no check).
    std::function<std::optional<std::vector<std::string>>()> AttributeKeys;
    // Asks for the path to save a PNG picture at; calls back with it when the user chose one. While a
    // remote browser client holds control, its own dialog answers and the second callback gets the
    // client's file to send the picture to.
    std::function<void(std::function<void(const std::string&)>, std::function<void(platform::RequestPath)>)>
        ChooseSavePath;
};

class QrGeneratorPanelController final : public QDialog {
    Q_OBJECT

public:
    // The preview's side in pixels while it shows no code.
    static constexpr int PreviewSide = 200;

    QrGeneratorPanelController(LinkGeneratorSources sources, QWidget* parent = nullptr);

    void RefreshGeneratedLink();
    // Encodes the custom link (the generated one when none was typed) and shows it. False, after the box
    // "Qr Code generation failed", when it cannot be encoded; the last picture stays.
    bool PreviewQrCode();
    void CarryOverGeneratedLink();
    void StartSaveQrCode();
    // The previewed code as PNG, one pixel per module. False, after saying why, when it cannot be written.
    bool SaveQrCode(const std::string& path);
    // The same picture sent to a remote browser client as the download `target`.
    bool SendQrCode(const platform::RequestPath& target);
    void Clear();
    // 0: none (clears the panel), 1: "Example", 2: "Current Selection".
    void ChoosePreset(int index);
    // Fills the rows from the selection, warning when it is empty or too large.
    void PrepareCurrentSelection();

    const std::string& GeneratedLink() const { return _link; }
    const std::optional<shared::Image>& Picture() const { return _picture; }
    LinkGenerator& Generator() { return _generator; }

private:
    // "Example" and "Current Selection", with their descriptions.
    void DefinePresets();
    void AddAttributeRow(const std::string& attribute, const std::string& condition);
    void ShowRows();
    void ReadRows();
    // The rows whose attribute the model does not know, marked, and the warning that names them.
    void ShowValidation();

    LinkGeneratorSources _sources;
    LinkGenerator _generator;
    std::string _link;
    std::optional<shared::Image> _picture;
    QComboBox* _presets = nullptr;
    QLabel* _description = nullptr;
    QCheckBox* _includeModelPath = nullptr;
    QVBoxLayout* _rows = nullptr;
    QLabel* _invalidAttributes = nullptr;
    std::vector<QCheckBox*> _commandBoxes;
    QLabel* _generatedLink = nullptr;
    QLineEdit* _customLink = nullptr;
    QLabel* _preview = nullptr;
    bool _showing = false;
};

// Offers the panel as the menu's "Link generator" command, a row of `commands`; it opens over `window`.
void InstallLinkGenerator(QWidget* window, LinkGeneratorSources sources, shell::CommandTable& commands);
void UninstallLinkGenerator(shell::CommandTable& commands);

}  // namespace qzr::api
