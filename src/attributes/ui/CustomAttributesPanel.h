#pragma once

// The custom attributes panel: load the definition workbook, load and export the attribute state
// workbook, import and export changesets (files, the clipboard, a mail), save the definition load's log,
// choose the attribute that colours the model with a legend of its colours, and edit the custom values of
// the selected objects, one row per attribute their source values reach.

#include <QString>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "attributes/custom/CustomAttributeStore.h"
#include "attributes/customattributes/CustomAttributeController.h"
#include "attributes/customattributes/CustomAttributeEditController.h"
#include "attributes/ui/CustomAttributeColorModePicker.h"
#include "attributes/ui/CustomAttributesPanelServices.h"

class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace qzr::attributes {

class AbstractColorController;
class IUrlOpener;

class CustomAttributesPanel : public QWidget {
    Q_OBJECT
public:
    // A mail body longer than this goes to the clipboard instead of into the mail link.
    static constexpr std::size_t MaxMailBodyLength = 1800;

    // The 3D panel edits the objects of `selection` (which outlives it); the sheets' panel is told its
    // selection (none). `services` give the open model's custom attribute services when the panel acts.
    CustomAttributesPanel(AttributeSource source, interaction::Selection* selection,
                          CustomAttributesPanelServices services, QWidget* parent = nullptr);
    ~CustomAttributesPanel() override;

    AttributeSource Source() const { return _source; }
    CustomAttributeEditController& Editor() { return *_editor; }
    // Null restores the desktop's opener.
    void SetUrlOpener(IUrlOpener* opener);
    // The window's file chooser, which the custom attributes ask for their files (the model's panel
    // passes it on to them).
    using FileChooser = decltype(CustomAttributeUserInterface::ChooseFile);
    void SetFileChooser(FileChooser chooser);
    // The chooser that also knows a remote browser client in control, which then gets the workbooks and
    // changesets as downloads and answers the opens with its uploads.
    using ClientAwareFileChooser = decltype(CustomAttributeUserInterface::ChooseFileOrClient);
    void SetClientAwareFileChooser(ClientAwareFileChooser chooser);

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
    void SendConfigLog(const platform::RequestPath& target);
    // The panel has no reload of its own: everything it shows follows the services.
    void OnButtonClickReload() {}
    CustomAttributeColorModePicker* ColorModePicker() const { return _colorModePicker; }
    // Follows the services of a model that was opened after the panel was made.
    void ConnectServices();
    // Recolours the key label of every row (ChangeableAttributeListItem::LabelColor).
    void UpdateCustomAttributeLabelColor();

private:
    void InstallHooks();
    void DisconnectColors();
    void OnColorOptionsChanged();
    void OnSelectedCustomAttributeChanged();
    void OnDefinitionChanged();
    void RebuildRows();
    // The merges a changeset left undecided, each with the incoming values and Take / Keep.
    void QueuePendingMergesRefresh();
    void RefreshPendingMerges();
    void SendMail(const std::string& json);

    AttributeSource _source;
    CustomAttributesPanelServices _services;
    std::unique_ptr<CustomAttributeEditController> _editor;
    // The colour controller goes with its model, which may go before the panel.
    std::weak_ptr<AbstractColorController> _colorsLifetime;
    AbstractColorController* _colors = nullptr;
    std::shared_ptr<CustomAttributeStore> _store;
    std::unique_ptr<IUrlOpener> _desktopOpener;
    IUrlOpener* _opener = nullptr;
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
    CustomAttributeColorModePicker* _colorModePicker = nullptr;
    QWidget* _rowsWidget = nullptr;
    QGridLayout* _rows = nullptr;
    QLabel* _rowsMessage = nullptr;
    QPlainTextEdit* _log = nullptr;
    QLabel* _progressText = nullptr;
    QProgressBar* _progress = nullptr;
};

}  // namespace qzr::attributes
