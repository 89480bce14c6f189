/*
 * Turns help texts built into the program into PDF files and opens them. A menu command calls
 * ShowHelp, which gets the file from HelpDocument, offers it to the viewer passed in and then to
 * the opener or the desktop. A failure on this path is logged and shown in a message box by
 * ShowFailure. The opener and the record of files already written are static, so they are shared
 * by all callers for the whole run.
 */
#include "shell/ui/HelpViewer.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QTextDocument>
#include <QUrl>

#include <map>

#include "core/logging/IDebugLogger.h"
#include "core/text/Format.h"
#include "interaction/input/UiIds.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/CommandTable.h"
#include "shell/localization/ScriptLocalization.h"

namespace qzr::shell {

namespace {

// The help texts, shipped with the program.
const std::map<std::string, const char*>& Documents() {
    // The key is the menu name and also becomes the PDF's title and file name, so it must be
    // usable as a file name. The texts are HTML in the subset QTextDocument reads, which is why an
    // ampersand is written as an entity.
    static const std::map<std::string, const char*> documents{
        {HelpViewer::Manual, R"(<h1>QZR Viewer</h1>
<p>QZR Viewer shows the 3D model of a plant, its P&amp;ID sheets and its documents.</p>
<h2>Moving in the 3D view</h2>
<ul>
<li>Left button: turn the camera around the pivot point (orbit) or look around (free flight).</li>
<li>Right or middle button: move the camera sideways. Wheel: move towards the pointer.</li>
<li>Fit shows the selected objects, Centre turns the camera to them, Reset view returns to the start.</li>
<li>The view cube turns the camera to the common views; the minimap shows where the camera stands.</li>
</ul>
<h2>Selecting and showing</h2>
<ul>
<li>Click an object to select it, with Ctrl to add to the selection. The attributes panel shows its
attributes and links.</li>
<li>Show only hides everything but the selection; the aspects group shows and hides the aspects of the
model.</li>
<li>The search finds objects by their attributes; the object tree and the model hierarchy list them.</li>
</ul>
<h2>Colours</h2>
<ul>
<li>Colour objects opens the colour panel: a swatch colours the selection, the slider sets its opacity,
the picker offers every colour. Reset takes the colour away, Reset all takes every colour away.</li>
<li>Load colour file colours the objects a colour file names (text, XLS or XLSX); a file of several
display style groups asks which groups to apply.</li>
</ul>
<h2>Files</h2>
<ul>
<li>Ctrl+S saves the object tree as a project file, Ctrl+O opens one.</li>
<li>Save configuration and Load configuration keep the settings in a file.</li>
</ul>
)"},
        {HelpViewer::SorviPidManual, R"(<h1>P&amp;ID sheets</h1>
<p>The P&amp;ID sheets of the package open in tabs beside the 3D view.</p>
<ul>
<li>Zoom in, Zoom out and Zoom to fit change the scale of the sheet; the wheel zooms at the pointer and
the left button moves the sheet in pan mode.</li>
<li>Click an element to select it; Jump to 3D shows its objects in the 3D model, Highlight linked marks
the elements that have objects in the model.</li>
<li>Jump to pair opens the sheet that continues a line; Close all sheets closes every sheet tab.</li>
<li>The search of the sheets finds elements by their attributes; colour files for sheets colour their
elements.</li>
</ul>
)"},
    };
    return documents;
}

// Built on first use and returned by reference, so that SetOpener replaces the very object
// ShowHelp reads.
HelpViewer::Opener& CustomOpener() {
    static HelpViewer::Opener opener;
    return opener;
}

bool OpenWithDesktop(const std::string& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

void ShowFailure(platform::IMessageBoxService& boxes, const std::string& text) {
    core::Logger().LogError(text);
    platform::MessageBoxRequest failure;
    failure.text = text;
    failure.title = ScriptLocalization::Shell_HelpViewer::TXT_Help();
    failure.preselected = platform::MessageBoxResult::Ok;
    boxes.Show(std::move(failure));
}

}  // namespace

// The name is looked up before any path is built, so only a key of the map becomes part of a file
// name. On failure `error` holds the cause and the result is empty; on success `error` is left as
// it was.
std::optional<std::string> HelpViewer::HelpDocument(const std::string& menuName, std::string& error) {
    const auto document = Documents().find(menuName);
    if (document == Documents().end()) {
        error = "Help/" + menuName + " is not a help document of the program";
        return std::nullopt;
    }
    QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // The cache location can be empty when the platform offers none; the temporary folder then
    // takes its place.
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    folder += "/Help";
    const QString path = folder + "/" + QString::fromStdString(menuName) + ".pdf";
    // Written once per run: an older program's file may hold another text.
    static std::map<std::string, bool> written;
    // Both conditions are needed: a file left by an earlier run is written anew, and one deleted
    // during this run is made again. Indexing the map adds a false entry for a name seen for the
    // first time.
    if (written[menuName] && QFileInfo::exists(path)) {
        return path.toStdString();
    }
    // mkpath makes missing parent folders too and succeeds when the folder is already there.
    if (!QDir().mkpath(folder)) {
        error = folder.toStdString() + ": the folder cannot be made";
        return std::nullopt;
    }
    {
        // The inner block ends the writer's life before the file is checked below, so the check
        // does not look at a file still being written.
        QPdfWriter writer(path);
        writer.setTitle(QString::fromStdString(menuName));
        writer.setPageSize(QPageSize(QPageSize::A4));
        QTextDocument text;
        text.setHtml(QString::fromUtf8(document->second));
        text.print(&writer);
    }
    // Printing returns no result, so success is judged by the file itself: it must exist and hold
    // at least one byte.
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0) {
        error = path.toStdString() + ": the file cannot be written";
        return std::nullopt;
    }
    // Set only after the check, so a failed attempt is tried again at the next call.
    written[menuName] = true;
    return path.toStdString();
}

bool HelpViewer::ShowHelp(const std::string& menuName, platform::IMessageBoxService& failures,
                          IHelpDocumentViewer* viewer) {
    std::string error;
    const std::optional<std::string> path = HelpDocument(menuName, error);
    if (!path) {
        ShowFailure(failures,
                    core::Format(ScriptLocalization::Shell_HelpViewer::TXT_CannotOpen(), menuName, error));
        return false;
    }
    // An answer of false from the program's viewer is not yet a failure; the same file then goes
    // to the opener below.
    if (viewer != nullptr && viewer->ShowHelpDocument(menuName, *path)) {
        return true;
    }
    const Opener& opener = CustomOpener();
    // An empty std::function counts as false, so without a custom opener the desktop is asked. A
    // custom opener that answers false is final: the desktop is not tried after it.
    if (!(opener ? opener(*path) : OpenWithDesktop(*path))) {
        ShowFailure(failures,
                    core::Format(ScriptLocalization::Shell_HelpViewer::TXT_CannotOpen(), menuName,
                                 *path + ": " + ScriptLocalization::Shell_HelpViewer::TXT_NoPdfViewer()));
        return false;
    }
    return true;
}

void HelpViewer::SetOpener(Opener opener) {
    CustomOpener() = std::move(opener);
}

// `viewer` is called each time a command runs, not once at installation, so the viewer may appear
// and vanish between two uses. An empty function and one that answers null both lead to the
// desktop's viewer.
void InstallHelpCommands(platform::IMessageBoxService& boxes, CommandTable& commands,
                         std::function<IHelpDocumentViewer*()> viewer) {
    for (const auto& [id, manual] :
         {std::pair{interaction::UIID::ShowManual, HelpViewer::Manual},
          std::pair{interaction::UIID::SorviPidHelp, HelpViewer::SorviPidManual}}) {
        // The message box service is captured by reference and must live as long as the commands,
        // while the manual's name is copied into the command. ShowHelp's result is dropped because
        // it has already shown any failure.
        commands.Set(id, [&boxes, viewer, manual = std::string(manual)] {
            HelpViewer::ShowHelp(manual, boxes, viewer ? viewer() : nullptr);
        });
    }
}

}  // namespace qzr::shell
