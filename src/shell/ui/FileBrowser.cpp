/*
 * Runs a modal dialog that opens a file, saves one or picks a folder, and hands the chosen path to
 * a callback. Showing it stores the validator and callbacks and enters the default folder;
 * entering a folder rebuilds the file list and the list of shortcuts, whose rows match the button
 * vectors index by index. Clicks and typing change the folder or the name, and the result is put
 * together from the path and name fields, not from the selected row. Select and Cancel hide the
 * dialog first and call back afterwards.
 */
#include "shell/ui/FileBrowser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "core/logging/IDebugLogger.h"
#include "core/text/Extensions.h"
#include "core/time/Time.h"
#include "platform/settings/MiscDataRepository.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/DialogFrame.h"
#include "shell/ui/TermBinding.h"

namespace qzr::shell {

namespace {

using Terms = ScriptLocalization::Ferrowick_Scripts_FileBrowser;

constexpr char kSlash = '/';
constexpr double kDoubleClickSeconds = 0.2;
constexpr double kErrorAnimationSeconds = 1.0;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The overload with an error code returns false instead of throwing, so a missing or unreachable
// path simply counts as no folder.
bool IsFolder(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

bool Exists(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::exists(path, error);
}

std::string Trimmed(const QString& text) {
    return text.trimmed().toStdString();
}

// The folder without a final separator (the root keeps its own).
std::string WithoutFinalSlash(std::string path) {
    while (path.size() > 1 && path.back() == kSlash) {
        path.pop_back();
    }
    return path;
}

// An empty name yields the folder itself, which lets a folder dialog return the folder it stands
// in. An absolute name replaces the folder, as the path operator defines: "/a" with "/b/c" gives
// "/b/c".
std::string Join(const std::string& folder, const std::string& name) {
    if (name.empty()) {
        return folder;
    }
    return (std::filesystem::path(folder) / name).string();
}

// Empty when Qt knows no such location. The folder returned need not exist, so callers that need a
// real one test it.
std::string StandardFolder(QStandardPaths::StandardLocation location) {
    const QString path = QStandardPaths::writableLocation(location);
    return path.isEmpty() ? std::string() : QDir::cleanPath(path).toStdString();
}

}  // namespace

FileBrowserTypeSelector::FileBrowserTypeSelector(FileBrowser& browser, QComboBox* dropDown)
    : FileTypeDropDown(dropDown), _fileBrowser(browser) {
    QObject::connect(dropDown, &QComboBox::currentIndexChanged, dropDown, [this](int index) {
        // Clearing and filling the combo box changes its index as well; those changes are ignored,
        // so the browser is told the format once, after filling.
        if (!_filling) {
            OnValueChanged(index);
        }
    });
    ShowFileType(false);
}

// Takes extensions parted by "|". "xlsx|csv" becomes All, *.xlsx and *.csv, while a single
// extension gets no All entry and a disabled box. An empty string leaves the selector as it was.
void FileBrowserTypeSelector::SetFileFormats(const std::string& s) {
    if (s.empty()) {
        return;
    }
    std::vector<std::string> extensions;
    std::string::size_type start = 0;
    while (true) {
        const auto bar = s.find('|', start);
        extensions.push_back(s.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) {
            break;
        }
        start = bar + 1;
    }
    _entries.clear();
    for (const std::string& extension : extensions) {
        _entries.push_back({"*." + extension, extension});
    }
    int choice = 0;
    if (_entries.size() > 1) {
        _entries.insert(_entries.begin(), {"All", ""});
        // A save dialog starts on the first real extension, an open dialog on All. `saveFile` is
        // read here, so it has to be set before the formats are.
        choice = _fileBrowser.saveFile ? 1 : 0;
    }
    _filling = true;
    FileTypeDropDown->clear();
    for (const DropdownListEntry& entry : _entries) {
        FileTypeDropDown->addItem(Q(entry.DisplayText));
    }
    FileTypeDropDown->setEnabled(_entries.size() > 1);
    FileTypeDropDown->setCurrentIndex(choice);
    _filling = false;
    ShowFileType(true);
    // The signal was muted while filling, so the starting choice is passed on directly.
    _fileBrowser.SetCurrentFileFormat(_entries[static_cast<std::size_t>(choice)].Filter);
}

void FileBrowserTypeSelector::OnValueChanged(int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < _entries.size()) {
        _fileBrowser.SetCurrentFileFormat(_entries[static_cast<std::size_t>(index)].Filter);
    }
}

void FileBrowserTypeSelector::ShowFileType(bool show) {
    FileTypeDropDown->setVisible(show);
}

FileBrowser::FileBrowser() : RealTime(&core::Time::RealtimeSinceStartup) {
    const DialogFrame frame = MakeDialogFrame("FileBrowser");
    overlay = frame.Background;
    window = frame.Panel;
    window->setMinimumSize(600, 420);
    window->setMaximumWidth(960);
    // An empty action: a click beside the panel neither closes the dialog nor calls back.
    overlay->Clicked = [] {};

    TitleBar = new QLabel(window);
    TitleBar->setObjectName("TitleBar");
    TitleBar->setTextFormat(Qt::PlainText);
    QFont bold = TitleBar->font();
    bold.setBold(true);
    TitleBar->setFont(bold);

    currentPathField = new QLineEdit(window);
    currentPathField->setObjectName("CurrentPath");
    searchField = new QLineEdit(window);
    searchField->setObjectName("Search");
    searchField->setMaximumWidth(180);
    searchCancelButton = new QToolButton(window);
    searchCancelButton->setObjectName("SearchCancel");
    searchCancelButton->setText(QStringLiteral("\u00D7"));
    auto* pathRow = new QHBoxLayout();
    pathRow->addWidget(currentPathField, 1);
    pathRow->addWidget(searchField);
    pathRow->addWidget(searchCancelButton);

    dirContent = new QListWidget(window);
    dirContent->setObjectName("DirectoryPanel");
    dirContent->setMaximumWidth(200);
    fileContent = new QListWidget(window);
    fileContent->setObjectName("FilePanel");
    fileContent->setUniformItemSizes(true);
    auto* lists = new QHBoxLayout();
    lists->addWidget(dirContent);
    lists->addWidget(fileContent, 1);

    FilenameInput = new QLineEdit(window);
    FilenameInput->setObjectName("FileName");
    auto* typeDropDown = new QComboBox(window);
    typeDropDown->setObjectName("FileType");
    toTreeToggle = new QCheckBox(window);
    toTreeToggle->setObjectName("ToTree");
    toTreeToggle->hide();
    toTicketToggle = new QCheckBox(window);
    toTicketToggle->setObjectName("ToTicket");
    toTicketToggle->hide();
    auto* nameRow = new QHBoxLayout();
    nameRow->addWidget(FilenameInput, 1);
    nameRow->addWidget(typeDropDown);

    SelectButton = new QPushButton(window);
    SelectButton->setObjectName("Select");
    SelectButton->setDefault(true);
    ShareButton = new QPushButton(window);
    ShareButton->setObjectName("Share");
    BindText(ShareButton, &ScriptLocalization::Ferrowick_Scripts_FileBrowser::TXT_Save);
    cancelButton = new QPushButton(window);
    cancelButton->setObjectName("Cancel");
    BindText(cancelButton, &ScriptLocalization::Resources_Prefabs_UI_AttributeConditionPopup::TXT_Cancel);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(toTreeToggle);
    buttons->addWidget(toTicketToggle);
    buttons->addStretch(1);
    buttons->addWidget(ShareButton);
    buttons->addWidget(SelectButton);
    buttons->addWidget(cancelButton);

    frame.Layout->addWidget(TitleBar);
    frame.Layout->addLayout(pathRow);
    frame.Layout->addLayout(lists, 1);
    frame.Layout->addLayout(nameRow);
    frame.Layout->addLayout(buttons);
    SetWidget(overlay, true);

    _typeSelector = std::make_unique<FileBrowserTypeSelector>(*this, typeDropDown);
    // Taken once, before an error can tint the field, so an error shown during a fade still fades
    // back to the real colour.
    _fileInputOriginalColor = FilenameInput->palette().color(QPalette::Base);
    title = ScriptLocalization::App_FileChooser::TXT_SelectFile();

    // The stored last folder, unless it has gone; otherwise the account's home folder.
    if (const auto last = platform::MiscDataRepository::LastFileBrowserPath(); last && IsFolder(*last)) {
        defaultPath = *last;
    }
    if (defaultPath.empty()) {
        defaultPath = StartFolder();
    }

    // Saved into the tree or a ticket, the file needs a name but no folder.
    for (auto* toggle : {toTreeToggle, toTicketToggle}) {
        QObject::connect(toggle, &QCheckBox::toggled, toggle, [this](bool) {
            const bool folder = !toTreeToggle->isChecked() && !toTicketToggle->isChecked();
            dirContent->setVisible(folder);
            fileContent->setVisible(folder);
            currentPathField->setEnabled(folder);
            searchField->setEnabled(folder);
        });
    }
    QObject::connect(fileContent, &QListWidget::itemClicked, fileContent,
                     [this](QListWidgetItem* item) { OnFileClick(fileContent->row(item)); });
    QObject::connect(fileContent, &QListWidget::itemActivated, fileContent, [this](QListWidgetItem* item) {
        // Return on an entry: a folder is entered, a file chosen.
        const int row = fileContent->row(item);
        if (row >= 0 && static_cast<std::size_t>(row) < _fileButtons.size() &&
            _fileButtons[static_cast<std::size_t>(row)].isDir) {
            GotoDirectory(_fileButtons[static_cast<std::size_t>(row)].fullPath);
        } else if (row == selected) {
            SelectButtonClicked();
        }
    });
    QObject::connect(dirContent, &QListWidget::itemClicked, dirContent,
                     [this](QListWidgetItem* item) { OnDirectoryClick(dirContent->row(item)); });
    QObject::connect(currentPathField, &QLineEdit::editingFinished, currentPathField,
                     [this] { PathFieldEndEdit(); });
    // `textEdited` follows the user's typing only. Text set by code does not filter, which is why
    // the cancel button's handler filters by itself.
    QObject::connect(searchField, &QLineEdit::textEdited, searchField, [this] { SearchChanged(); });
    QObject::connect(searchCancelButton, &QToolButton::clicked, searchCancelButton,
                     [this] { SearchCancelClick(); });
    QObject::connect(FilenameInput, &QLineEdit::returnPressed, FilenameInput,
                     [this] { SelectButtonClicked(); });
    QObject::connect(SelectButton, &QPushButton::clicked, SelectButton, [this] { SelectButtonClicked(); });
    QObject::connect(cancelButton, &QPushButton::clicked, cancelButton, [this] { CancelButtonClicked(); });
    // Escape cancels, as in every dialog of the desktop: on the panel, which holds the focus whether it lies
    // over the view or in a window of its own.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    // Limits the shortcut to the panel and its children, so Escape pressed elsewhere is left
    // alone.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(escape, &QShortcut::activated, overlay, [this] { CancelButtonClicked(); });
    QObject::connect(ShareButton, &QPushButton::clicked, ShareButton, [this] {
        // Checked as for saving, so the file need not exist yet.
        if (!SelectionAcceptable(true)) {
            PlayErrorAnimation();
            return;
        }
        const std::string path = SelectedPath();
        // Sharing calls its own action while the dialog is still up, and the callback given to
        // `Show` is not called.
        if (FileShareSelected) {
            FileShareSelected(path);
        }
        Hide();
    });
    // `textChanged` also follows text set by code, so clicking a file or entering a folder updates
    // the buttons too.
    QObject::connect(FilenameInput, &QLineEdit::textChanged, FilenameInput,
                     [this] { UpdateSelectButtons(); });
    QObject::connect(currentPathField, &QLineEdit::textChanged, currentPathField,
                     [this] { UpdateSelectButtons(); });
}

FileBrowser::~FileBrowser() = default;

std::string FileBrowser::StartFolder() {
    const std::string home = StandardFolder(QStandardPaths::HomeLocation);
    return IsFolder(home) ? home : std::string("/home/");
}

void FileBrowser::Show(Callback callback, FileValidator validator, std::function<void()> cancelCallback) {
    // Has to be in place before the folder is entered, since listing the folder uses it. Without a
    // validator everything is accepted.
    _validator = validator ? std::move(validator) : AcceptEverything();
    GotoDirectory(defaultPath);
    UpdateUI();
    _callback = std::move(callback);
    _cancelCallback = std::move(cancelCallback);
    overlay->show();
    window->show();
    // Set after the fields are filled, so their change signals do not each run the validator; the
    // call to `UpdateSelectButtons` below then sets the buttons once.
    _watching = true;
    ShareButton->setVisible(saveFile && static_cast<bool>(FileShareSelected));
    UpdateSelectButtons();
    (selectDirectory || saveFile ? FilenameInput : static_cast<QWidget*>(fileContent))->setFocus();
}

void FileBrowser::Hide() {
    if (selected >= 0 && selected < fileContent->count()) {
        fileContent->item(selected)->setSelected(false);
    }
    // With the old path kept, the next `Show` on the same folder would return early from
    // `GotoDirectory` and leave a stale list.
    currentPath.clear();
    selected = -1;
    search.clear();
    overlay->hide();
    _watching = false;
}

// The title, the Cancel button's visibility and the Select button's label reach the widgets only
// here, so changing those settings while the dialog is open needs another call.
void FileBrowser::UpdateUI() {
    cancelButton->setVisible(canCancel);
    currentPathField->setText(Q(currentPath));
    searchField->setText(Q(search));
    TitleBar->setText(Q(title));
    overlay->setWindowTitle(Q(title));
    SelectButton->setText(Q(saveFile ? Terms::TXT_Save() : Terms::TXT_Select()));
}

void FileBrowser::GotoDirectory(const std::string& requested) {
    // Asking for the current folder keeps its list and selection. An empty request is exempt and
    // leads to the start folder.
    if (!requested.empty() && requested == currentPath) {
        return;
    }
    // Copied before the lists are rebuilt: `requested` may refer to a path inside a button entry,
    // which the rebuild destroys, so it must not be read after that.
    const std::string path = requested.empty() ? StartFolder() : WithoutFinalSlash(requested);
    // Tested before any state changes, so a folder that has gone leaves the current one and its
    // lists in place.
    if (!IsFolder(path)) {
        core::Logger().Log("Ferrowick: Directory doesn't exist:\n" + path);
        return;
    }
    currentPath = path;
    currentPathField->setText(Q(currentPath));
    // A row number of the old list would point at some other entry in the new one.
    selected = -1;
    BuildFileList();
    BuildDirectoryList();
    try {
        // Remembering the folder is a convenience: if storing it fails, that is logged and
        // browsing goes on.
        platform::MiscDataRepository::SetLastFileBrowserPath(currentPath);
    } catch (const std::exception& error) {
        core::Logger().LogWarning(std::string("Ferrowick: the folder shown last cannot be kept: ") +
                                  error.what());
    }
}

void FileBrowser::BuildFileList() {
    fileContent->clear();
    _fileButtons.clear();
    // A listing error is only logged, and whatever the listing holds is still shown.
    const FolderListing listing = ListFolder(currentPath, _validator);
    if (!listing.Error.empty()) {
        core::Logger().Log("Ferrowick: " + listing.Error);
    }
    _fileButtons.reserve(listing.Folders.size() + listing.Files.size());
    const QIcon folderIcon = fileContent->style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon defaultIcon = fileContent->style()->standardIcon(QStyle::SP_FileIcon);
    const auto add = [&](const std::string& path, bool isDir) {
        FileButton button{LastPathSegment(path), path, isDir, static_cast<int>(_fileButtons.size())};
        fileContent->addItem(new QListWidgetItem(isDir ? folderIcon : defaultIcon, Q(button.text)));
        _fileButtons.push_back(std::move(button));
    };
    // Repainting is held back while the rows are added, so a large folder is drawn once and not
    // row by row.
    fileContent->setUpdatesEnabled(false);
    // Folders go in before files. The entry and its row are added together, so row number and
    // vector index agree; clicks and the filter depend on that.
    for (const std::string& folder : listing.Folders) {
        add(folder, true);
    }
    for (const std::string& file : listing.Files) {
        add(file, false);
    }
    fileContent->setUpdatesEnabled(true);
    fileContent->scrollToTop();
}

void FileBrowser::BuildDirectoryList() {
    dirContent->clear();
    _dirButtons.clear();
    const auto add = [this](const std::string& text, const std::string& path) {
        // Skips both the entry and its row, so a location Qt does not know leaves the two in step.
        if (path.empty()) {
            return;
        }
        _dirButtons.push_back({text, path, static_cast<int>(_dirButtons.size())});
        dirContent->addItem(Q(text));
    };
    add(Terms::TXT_MyComputer(), "/");
    add(Terms::TXT_ApplicationData(), StandardFolder(QStandardPaths::AppDataLocation));
    for (const auto location : {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation}) {
        // The desktop's own folders (XDG user folders); one that is only the home folder again is left out.
        const std::string folder = StandardFolder(location);
        if (IsFolder(folder) && folder != StandardFolder(QStandardPaths::HomeLocation)) {
            add(location == QStandardPaths::DesktopLocation ? Terms::TXT_Desktop() : Terms::TXT_MyDocuments(),
                folder);
        }
    }
    // One entry per part of the current path, each leading to the path up to it.
    std::string upTo;
    std::string::size_type start = 0;
    // "/home/me" adds "home/" leading to "/home/" and "me/" leading to "/home/me/". The leading
    // slash yields an empty part, which is skipped, and `GotoDirectory` removes the final slash
    // again.
    while (start < currentPath.size()) {
        auto end = currentPath.find(kSlash, start);
        if (end == std::string::npos) {
            end = currentPath.size();
        }
        const std::string segment = currentPath.substr(start, end - start);
        if (!segment.empty()) {
            upTo += kSlash + segment;
            add(segment + kSlash, upTo + kSlash);
        }
        start = end + 1;
    }
}

void FileBrowser::OnFileClick(int i) {
    if (i < 0 || static_cast<std::size_t>(i) >= _fileButtons.size()) {
        core::Logger().Log("Ferrowick: Button index is bigger than array, something went wrong.");
        return;
    }
    SelectFile(i);
}

void FileBrowser::OnDirectoryClick(int i) {
    if (i < 0 || static_cast<std::size_t>(i) >= _dirButtons.size()) {
        core::Logger().Log("Ferrowick: Button index is bigger than array, something went wrong.");
        return;
    }
    GotoDirectory(_dirButtons[static_cast<std::size_t>(i)].fullPath);
}

void FileBrowser::SelectFile(int i) {
    // A copy, because entering the folder below rebuilds the vector this entry lives in.
    const FileButton button = _fileButtons[static_cast<std::size_t>(i)];
    const ValidationResults result = _validator(button.fullPath);
    const double now = RealTime();
    // A double click is a second click on the same selectable file in under 0.2 seconds: clicks at
    // 10.00 and 10.15 choose it, while clicks at 10.00 and 10.30 select it twice and start the
    // time anew.
    if (selected == i && !button.isDir && HasFlag(result, ValidationResults::Selectable) &&
        now - _lastFileClickTimestamp < kDoubleClickSeconds) {
        SelectButtonClicked();
        return;
    }
    _lastFileClickTimestamp = now;
    selected = i;
    fileContent->setCurrentRow(i);
    // A folder dialog does not take over the names of files clicked in it.
    if (HasFlag(result, ValidationResults::Selectable) && !selectDirectory) {
        FilenameInput->setText(Q(button.text));
    }
    // A folder the validator calls visible is entered, which also resets the selection. One that
    // is only selectable stays in the list and lends its name to the field.
    if (HasFlag(result, ValidationResults::Visible) && button.isDir) {
        GotoDirectory(button.fullPath);
    } else if (HasFlag(result, ValidationResults::Selectable) && button.isDir) {
        FilenameInput->setText(Q(button.text));
    }
}

// Reads the path field and not `currentPath`, so a typed path counts before it has been entered.
// With the format "csv", "/tmp" and "data" give "/tmp/data.csv", whereas "data.v2" already has a
// dot and stays as it is. An empty name gives the folder alone.
std::string FileBrowser::SelectedPath() const {
    std::string name = Trimmed(FilenameInput->text());
    if (!name.empty() && !fileFormat.empty() && LastPathSegment(name).find('.') == std::string::npos) {
        name += "." + fileFormat;
    }
    return Join(currentPathField->text().toStdString(), name);
}

bool FileBrowser::SelectionAcceptable(bool asSave) const {
    const std::string path = SelectedPath();
    if (path.empty()) {
        return false;
    }
    // A file to be saved need not exist, so the validator alone decides.
    if (asSave) {
        return HasFlag(_validator(path), ValidationResults::Selectable);
    }
    // Open and folder dialogs take only what exists, and only what the validator lets the user choose:
    // an open dialog for workbooks does not hand over a typed or pasted name of another type.
    return Exists(path) && HasFlag(_validator(path), ValidationResults::Selectable) &&
           (!selectDirectory || IsFolder(path));
}

void FileBrowser::UpdateSelectButtons() {
    // The fields can change before the first `Show`, when there is no validator to ask yet.
    if (!_watching || !_validator) {
        return;
    }
    const std::string path = SelectedPath();
    // Existence is not tested here but on the click, so in an open dialog an enabled button can
    // still end in the error flash.
    const bool enabled = !path.empty() && HasFlag(_validator(path), ValidationResults::Selectable);
    SelectButton->setEnabled(enabled);
    ShareButton->setEnabled(enabled);
}

void FileBrowser::SelectButtonClicked() {
    if (!SelectionAcceptable(saveFile)) {
        PlayErrorAnimation();
        return;
    }
    const std::string path = SelectedPath();
    // Copied and called after hiding, so the callback may show this dialog again with new
    // callbacks without that being undone here.
    Callback callback = _callback;
    Hide();
    if (callback) {
        callback(path);
    }
}

void FileBrowser::CancelButtonClicked() {
    // Escape comes through here too, so a dialog that may not be cancelled ignores it as well.
    if (!canCancel) {
        return;
    }
    const auto cancel = _cancelCallback;
    Hide();
    if (cancel) {
        cancel();
    }
}

// Runs on Return and when the field loses the focus. A path that is no folder is replaced by the
// current one.
void FileBrowser::PathFieldEndEdit() {
    const std::string typed = Trimmed(currentPathField->text());
    if (IsFolder(typed)) {
        GotoDirectory(typed);
    } else {
        currentPathField->setText(Q(currentPath));
    }
}

void FileBrowser::SearchChanged() {
    search = Trimmed(searchField->text());
    FilterFiles();
}

void FileBrowser::SearchCancelClick() {
    search.clear();
    // Clearing by code does not emit `textEdited`, so the rows are brought back by the call below.
    searchField->clear();
    FilterFiles();
}

// Hides rows instead of removing them, so the row numbers still match `_fileButtons`. An empty
// search shows every row.
void FileBrowser::FilterFiles() {
    for (std::size_t i = 0; i < _fileButtons.size(); ++i) {
        const bool shown =
            search.empty() || core::Extensions::ContainsIgnoreCase(_fileButtons[i].text, search);
        fileContent->item(static_cast<int>(i))->setHidden(!shown);
    }
}

void FileBrowser::SetAvailableFileFormats(const std::string& filter) {
    _typeSelector->SetFileFormats(filter);
}

void FileBrowser::SetCurrentFileFormat(const std::string& filter) {
    fileFormat = filter;
    // The rows are about to be rebuilt, so the old selection is dropped first.
    selected = -1;
    fileContent->clearSelection();
    std::string name = Trimmed(FilenameInput->text());
    if (!name.empty()) {
        const auto dot = name.rfind('.');
        // Only the last ending is cut, and a dot at the front belongs to the name: "data.tar.gz"
        // is cut to "data.tar", ".profile" stays whole.
        if (dot != std::string::npos && dot > 0) {
            name.erase(dot);
        }
        FilenameInput->setText(Q(name + "." + filter));
    }
    // The formats may be set before a folder has been entered; there is nothing to list then.
    if (!currentPath.empty()) {
        BuildFileList();
    }
}

void FileBrowser::PlayErrorAnimation() {
    _errorStart = RealTime();
    // Turns the field red within this call; later calls of `Update` carry the fade on.
    Update();
}

// Fades the name field from red to its own colour by the time passed, so the rate of calls does
// not matter. After a quarter of a second t is 0.25, and a green of 0 on its way to 255 stands at
// 63. From one second on t is held at 1, which sets the exact original colour, and the fade ends.
void FileBrowser::Update() {
    if (!_errorStart) {
        return;
    }
    const double t = std::clamp((RealTime() - *_errorStart) / kErrorAnimationSeconds, 0.0, 1.0);
    const QColor red(Qt::red);
    const QColor& to = _fileInputOriginalColor;
    const auto mix = [t](int a, int b) { return static_cast<int>(a + (b - a) * t); };
    QPalette palette = FilenameInput->palette();
    palette.setColor(QPalette::Base, QColor(mix(red.red(), to.red()), mix(red.green(), to.green()),
                                            mix(red.blue(), to.blue())));
    FilenameInput->setPalette(palette);
    if (t >= 1.0) {
        _errorStart.reset();
    }
}

}  // namespace qzr::shell
