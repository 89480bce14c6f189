#pragma once

// The question of a new picture mapping: which picture to project, one of the package's pictures (listed
// by name) or a JPEG file from the device through the file chooser. The choice goes to the caller through
// two callbacks, then the panel closes.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "model/schema/PictureMessages.h"
#include "platform/access/RequestPath.h"
#include "shell/ui/WidgetComponent.h"

class QPushButton;
class QVBoxLayout;

namespace qzr::shell {

class PictureProjectionSelectionHandler;

class PictureProjectionSelectionItem {
public:
    PictureProjectionSelectionItem(QWidget* parent, PictureProjectionSelectionHandler* handler,
                                   model::SerializationModel::Picture picture);
    QPushButton* SelectButton = nullptr;
    void OnSelect();

private:
    PictureProjectionSelectionHandler* _handler;
    model::SerializationModel::Picture _picture;
};

class PictureProjectionSelectionHandler : public WidgetComponent {
public:
    static constexpr const char* TemplatePath = "Prefabs/UI/PictureProjectionSelection";
    static constexpr const char* PictureExtensions = "jpg|jpeg";

    PictureProjectionSelectionHandler();

    static PictureProjectionSelectionHandler* Show();

    std::function<void(const std::optional<model::SerializationModel::Picture>& picture)> OnClosed;
    // The picture file chosen on the device.
    std::function<void(const platform::RequestPath& file)> OnFODClosed;
    std::optional<model::SerializationModel::Picture> SelectedPicture;

    QPushButton* OpenFileDialogButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QWidget* Panel = nullptr;
    const std::vector<std::unique_ptr<PictureProjectionSelectionItem>>& Items() const { return _items; }

    void OnFileOpenDialogClicked();
    void OnCancelClicked();
    void OnPictureSelected(const model::SerializationModel::Picture& picture);
    void Close();

protected:
    void Start() override;

private:
    QVBoxLayout* _fileItemsContainer = nullptr;
    std::vector<std::unique_ptr<PictureProjectionSelectionItem>> _items;
    bool _closed = false;
};

}  // namespace qzr::shell
