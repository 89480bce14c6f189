#pragma once

// The file browser of every open, save and folder dialog: a window under the screen canvas with the
// folder panel (the computer, the application data, desktop and documents folders and one entry per part
// of the current path), the entries of the current folder, the path and search fields, the file name
// field, the file type choice and the select and cancel buttons. Which entries are listed and which may
// be chosen is the validator's business; the chooser (FileChooserManager) opens and closes it.

#include <QColor>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/FileChooserValidation.h"
#include "shell/ui/WidgetComponent.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace qzr::shell {

class DialogBackground;
class FileBrowser;

// One entry of the file list (a folder or a file).
struct FileButton {
    std::string text;
    std::string fullPath;
    bool isDir = false;
    int id = 0;
};

// One entry of the folder panel.
struct DirectoryButton {
    std::string text;
    std::string fullPath;
    int id = 0;
};

struct DropdownListEntry {
    std::string DisplayText;
    std::string Filter;
};

// The file type choice beside the file name field: "All" and one "*.ext" per extension.
class FileBrowserTypeSelector {
public:
    FileBrowserTypeSelector(FileBrowser& browser, QComboBox* dropDown);

    void SetFileFormats(const std::string& s);
    void OnValueChanged(int index);
    void ShowFileType(bool show);

    QComboBox* FileTypeDropDown;

private:
    FileBrowser& _fileBrowser;
    std::vector<DropdownListEntry> _entries;
    bool _filling = false;
};

class FileBrowser : public WidgetComponent {
public:
    using Callback = std::function<void(const std::string& path)>;

    FileBrowser();
    ~FileBrowser() override;

    // The widgets of the window.
    DialogBackground* overlay = nullptr;
    QWidget* window = nullptr;
    QListWidget* fileContent = nullptr;
    QListWidget* dirContent = nullptr;
    QLineEdit* FilenameInput = nullptr;
    QPushButton* SelectButton = nullptr;
    QPushButton* ShareButton = nullptr;
    QLabel* TitleBar = nullptr;
    QLineEdit* currentPathField = nullptr;
    QLineEdit* searchField = nullptr;
    QToolButton* searchCancelButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QCheckBox* toTreeToggle = nullptr;
    // Into the open workflow ticket instead of a folder (shown by the file chooser when it offers that).
    QCheckBox* toTicketToggle = nullptr;

    std::string defaultPath;
    bool selectDirectory = false;
    bool saveFile = false;
    bool canCancel = true;
    std::string fileFormat;
    std::string title;
    std::string currentPath;
    std::string search;
    int selected = -1;
    std::function<void(const std::string& path)> FileShareSelected;
    // Seconds of real time; replaceable so that tests decide what counts as a double click.
    std::function<double()> RealTime;

    void Show(Callback callback, FileValidator validator, std::function<void()> cancelCallback = {});
    void Hide();
    void UpdateUI();
    void GotoDirectory(const std::string& path);
    std::string SelectedPath() const;

    void OnFileClick(int i);
    void OnDirectoryClick(int i);
    void PathFieldEndEdit();
    void SearchChanged();
    void SearchCancelClick();
    void SelectButtonClicked();
    void CancelButtonClicked();
    void SetAvailableFileFormats(const std::string& filter);
    void SetCurrentFileFormat(const std::string& filter);

    const std::vector<FileButton>& fileButtons() const { return _fileButtons; }
    const std::vector<DirectoryButton>& dirButtons() const { return _dirButtons; }
    FileBrowserTypeSelector& TypeSelector() { return *_typeSelector; }
    // Whether the error animation runs (the file name field turns red and fades back).
    bool ErrorAnimationRunning() const { return _errorStart.has_value(); }

    // The platform's start folder when nothing else is known: the account's home folder.
    static std::string StartFolder();

protected:
    void Update() override;

private:
    void BuildFileList();
    void BuildDirectoryList();
    void FilterFiles();
    void SelectFile(int i);
    void UpdateSelectButtons();
    void PlayErrorAnimation();
    bool SelectionAcceptable(bool asSave) const;

    Callback _callback;
    std::function<void()> _cancelCallback;
    FileValidator _validator;
    std::vector<FileButton> _fileButtons;
    std::vector<DirectoryButton> _dirButtons;
    std::unique_ptr<FileBrowserTypeSelector> _typeSelector;
    QColor _fileInputOriginalColor;
    std::optional<double> _errorStart;
    double _lastFileClickTimestamp = -1.0;
    bool _watching = false;
};

}  // namespace qzr::shell
