#pragma once

// The dialog in which the user picks a colour file: the files the package lists in its colour file index,
// and a button that opens one from this device. The chosen file colours the model or the P&ID sheets.

#include <functional>
#include <string>

#include <QSize>

#include "core/jobs/ExecutionController.h"
#include "model/files/AttributeSource.h"
#include "shell/ui/WidgetComponent.h"

class QPushButton;
class QVBoxLayout;

namespace qzr::platform {
class RequestPath;
}

namespace qzr::shell {

class DialogBackground;
class LoadDocumentProxy;

class ColorFileSelectionHandler final : public WidgetComponent {
public:
    static constexpr const char* TemplatePath = "Prefabs/UI/ColorFileSelection";

    ColorFileSelectionHandler();

    // Opens a dialog under the screen canvas for the source; `loader` lists the package's colour files and
    // loads the one chosen (it outlives the dialog).
    static ColorFileSelectionHandler* Show(LoadDocumentProxy& loader, model::AttributeSource attributeSource);
    // A panel larger than the canvas (its pixels over its scale factor) shrinks to it; smaller stays.
    static QSize FitToResolution(QSize panel, QSize canvasPixels, double scaleFactor);
    static void FitToResolution(QWidget* panel, QWidget* canvas);
    // The text an index line is listed with: its file name without folder and extension.
    static std::string ItemText(const std::string& line);

    QWidget* FileItemsContainer = nullptr;
    QVBoxLayout* FileItems = nullptr;
    QWidget* Panel = nullptr;
    QPushButton* OpenLocalFileButton = nullptr;
    QPushButton* CancelButton = nullptr;
    DialogBackground* Background = nullptr;
    model::AttributeSource AttributeSource = model::AttributeSource::Default;

    void OnOpenLocalFileClicked();
    void OnCancelClicked() { Close(); }
    void Close();
    std::function<void()> LoadColorFile(const platform::RequestPath& colorFilePath);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    core::Routine FillList();

    LoadDocumentProxy* _loader = nullptr;
    core::RoutineHandle _fill;
};

}  // namespace qzr::shell
