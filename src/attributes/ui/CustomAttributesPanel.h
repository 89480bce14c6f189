#pragma once

// The custom attributes panel: load the definition workbook, load and export the attribute state
// workbook, import and export changesets (files, the clipboard, a mail), save the definition load's log,
// choose the attribute that colours the model with a legend of its colours, and edit the custom values of
// the selected objects, one row per attribute their source values reach.

#include <QPushButton>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "attributes/custom/CustomAttributeStore.h"
#include "attributes/customattributes/CustomAttributeController.h"
#include "attributes/customattributes/CustomAttributeEditController.h"
#include "engine/scene/Ref.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace qzr::engine {
class SceneObject;
}
namespace qzr::shell {
class PagingDropdown;
}

namespace qzr::attributes {

class AbstractColorController;
class IUrlOpener;

class CustomAttributesPanel : public QWidget {
    Q_OBJECT
public:
    // A mail body longer than this goes to the clipboard instead of into the mail link.
    static constexpr std::size_t MaxMailBodyLength = 1800;

    // The 3D panel edits the objects of `selection` (which outlives it); the sheets' panel is told its
    // selection (none).
    CustomAttributesPanel(AttributeSource source, interaction::Selection* selection,
                          QWidget* parent = nullptr);
    ~CustomAttributesPanel() override;

    AttributeSource Source() const { return _source; }
    CustomAttributeEditController& Editor() { return *_editor; }
    // Null restores the desktop's opener.
    void SetUrlOpener(IUrlOpener* opener);
    // The window's file chooser, which the custom attributes ask for their files (the model's panel
    // passes it on to them).
    using FileChooser = decltype(CustomAttributeUserInterface::ChooseFile);
    void SetFileChooser(FileChooser chooser);

    void LoadConfigurationFile();
    void LoadDataFile();
    void ExportChanges();
    void LoadChangeSet();
    void LoadChangesetFromClipboard();
    void ExportChangeset();
    void SendChangesetMail();
    // The session's changes as tab-separated text: the text goes to the clipboard (the user is told to
    // paste it) and a mail to the work card address opens.
    void SendTextChangesetMail();
    void SaveConfigLog();
    void SaveConfigLogTo(const std::string& path);
    // Follows the services of a model that was opened after the panel was made.
    void ConnectServices();

private:
    void InstallHooks();
    void DisconnectColors();
    void OnColorOptionsChanged();
    void OnSelectedCustomAttributeChanged();
    void OnDefinitionChanged();
    void UpdateLegend(const std::vector<std::string>& labels);
    void RebuildRows();
    // The merges a changeset left undecided, each with the incoming values and Take / Keep.
    void QueuePendingMergesRefresh();
    void RefreshPendingMerges();
    void SendMail(const std::string& json);
    QWidget* MakeEditor(std::size_t row, const CustomAttributeEditRow& content);

    AttributeSource _source;
    std::unique_ptr<CustomAttributeEditController> _editor;
    // The colour controller goes with its model, which may go before the panel.
    std::weak_ptr<AbstractColorController> _colorsLifetime;
    AbstractColorController* _colors = nullptr;
    std::shared_ptr<CustomAttributeStore> _store;
    std::unique_ptr<IUrlOpener> _desktopOpener;
    IUrlOpener* _opener = nullptr;
    bool _synchronizing = false;
    // The user interface the custom attributes reach, while this panel is the one that gives it.
    std::shared_ptr<CustomAttributeUserInterface> _ui;
    std::uint64_t _optionsToken = 0;
    std::uint64_t _selectedToken = 0;
    std::uint64_t _logToken = 0;
    std::uint64_t _definitionToken = 0;
    std::uint64_t _valueToken = 0;
    bool _pendingRefreshQueued = false;
    QWidget* _pendingMerges = nullptr;
    QGridLayout* _pendingRows = nullptr;
    QPushButton* _saveLogButton = nullptr;
    QWidget* _colorPickerContainer = nullptr;
    QComboBox* _colorPicker = nullptr;
    QVBoxLayout* _legend = nullptr;
    QWidget* _rowsWidget = nullptr;
    QGridLayout* _rows = nullptr;
    QLabel* _rowsMessage = nullptr;
    QPlainTextEdit* _log = nullptr;
    QLabel* _progressText = nullptr;
    QProgressBar* _progress = nullptr;
};

// The editor of a code-list row: the button shows the value in its caption beside the colour of its
// entry; a click opens the allowed entries in a paging drop-down (a `BasicPagingList` of one
// `ActionListViewItem` per entry), and the entry the user picks is committed through `editor`.
class CodeListInputItem final : public QPushButton {
public:
    CodeListInputItem(QWidget* parent, CustomAttributeEditController& editor, std::size_t index,
                      const CustomAttributeEditRow& row);
    ~CodeListInputItem() override;

    shell::PagingDropdown* Dropdown() const { return _dropdown.Get(); }
    QLabel* CaptionText() const { return _caption; }
    QWidget* ColorPreview() const { return _colorPreview; }
    // The entries offered now, in the drop-down's order.
    const std::vector<std::string>& AvailableEntries() const { return _available; }

private:
    void Select(const std::string& value);

    engine::Ref<engine::SceneObject> _object;
    engine::Ref<shell::PagingDropdown> _dropdown;
    QLabel* _caption = nullptr;
    QWidget* _colorPreview = nullptr;
    std::vector<std::string> _available;
    bool _filling = false;
};

// The editor of one row of the selection's custom values: a list of the allowed entries for a code list,
// a checked text field otherwise; a chosen entry or a confirmed text is committed through `editor`, which
// must outlive the widget.
QWidget* MakeCustomValueEditor(QWidget* parent, CustomAttributeEditController& editor, std::size_t index,
                               const CustomAttributeEditRow& row);

}  // namespace qzr::attributes
