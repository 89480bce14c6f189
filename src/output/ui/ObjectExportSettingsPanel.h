#pragma once

// The export panel of model objects: the file type (OBJ, FBX or DGN) in a drop-down, the options of
// the chosen type, and Save, which hands the usable selection (or, when asked, the whole plant) with the
// options to that type's exporter after the user has chosen the file. FBX export is not available on
// this platform: choosing it only says so.

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

#include "output/export/ExportSettings.h"
#include "output/ui/ObjectFileWindow.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QWidget;

namespace qzr::interaction {
class Selection;
}

namespace qzr::output::ui {

class ObjectExportSettingsPanel : public QDialog {
    Q_OBJECT

public:
    // The file types in the drop-down's order.
    static const std::vector<exporting::ExportFileType>& ExportFileTypes();

    // `settings` are the shared settings of each type, `selection` the program's selection (may be none),
    // `window` what the export works with.
    ObjectExportSettingsPanel(QWidget* parent, exporting::ExportSettingsMapping& settings,
                              interaction::Selection* selection, ObjectFileWindow window);

    // Opens a new panel over `parent`.
    static ObjectExportSettingsPanel* Show(QWidget* parent, exporting::ExportSettingsMapping& settings,
                                           interaction::Selection* selection, ObjectFileWindow window);

    void OnValueChanged(int index);
    void UpdateUI(const exporting::IExportSetting* setting);
    void OnSave();
    void OnCancelClicked();
    // The selected objects that are enabled and not hidden by clipping; with "Whole plant", every such
    // object of the model.
    exporting::ElementSet GetSelectedElements() const;
    exporting::IExportSetting& CurrentSetting() const { return *_currentSetting; }

    QComboBox* Dropdown = nullptr;
    QWidget* ObjExportSettingsContent = nullptr;
    QWidget* FbxExportSettingsContent = nullptr;
    QWidget* DgnExportSettingsContent = nullptr;
    QCheckBox* ObjSwapYzToggle = nullptr;
    QCheckBox* ObjIncludeModelOffsetToggle = nullptr;
    QCheckBox* FbxSwapYzToggle = nullptr;
    QCheckBox* FbxIncludeAttributesToggle = nullptr;
    QCheckBox* FbxIncludeModelOffsetToggle = nullptr;
    QCheckBox* DgnIncludeAttributesToggle = nullptr;
    QCheckBox* DgnIncludeModelOffsetToggle = nullptr;
    QCheckBox* WholePlantToggle = nullptr;
    QPushButton* SaveButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    exporting::ExportSettingsMapping& _settings;
    interaction::Selection* _selection;
    ObjectFileWindow _window;
    // A fresh OBJ setting until the user picks a type.
    std::shared_ptr<exporting::ObjExportSetting> _ownSetting;
    exporting::IExportSetting* _currentSetting;
};

// The export of the chosen objects once the panel is saved: asks for the file, then runs the exporter
// of the setting's type, both from `window`.
void StartExport(exporting::IExportSetting& setting, const ObjectFileWindow& window);

}  // namespace qzr::output::ui
