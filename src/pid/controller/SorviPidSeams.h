#pragma once

// What the P&ID viewer needs of the rest of the program, as small interfaces the program implements: the
// main window's tab bar (P&ID tabs are identified by their drawing), its message boxes and its loading
// indicator.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/ids/Guid.h"
#include "core/jobs/Routine.h"
#include "core/messages/Event.h"
#include "core/services/InstanceLocator.h"
#include "interaction/input/UiIds.h"
#include "model/ids/ElementIdentifier.h"
#include "pid/repositories/ExtendedDrawingElement.h"
#include "platform/access/IStatusBar.h"

namespace qzr::engine {
class SceneObject;
}

namespace qzr::pid::annotate {
class SvgComment;
}

namespace qzr::pid {

// A user-tree object that stands for a comment on a sheet (the tree's comment objects live above the
// viewer); its comment's item on a loaded view, or null.
class ISheetCommentObject {
public:
    virtual ~ISheetCommentObject() = default;
    virtual annotate::SvgComment* SvgComment() const = 0;
};

// A user-tree object whose saved form holds sheet content (a P&ID sketch, a sheet comment): the content
// text of the container it would be saved as, or none when it holds nothing yet.
class ISheetContentObject {
public:
    virtual ~ISheetContentObject() = default;
    virtual std::optional<std::string> SavedContent() = 0;
};

// A line of text shown to the user (a label of a panel), as the sheet routines see it.
struct TextLabel {
    std::function<std::string()> Text;
    std::function<void(const std::string&)> SetText;
};

// A P&ID sketch of the user tree: its own routines that wait, frame by frame, for what they need of its
// sheet; the sheet controller runs them (SorviPidController::SetPIDSketchObjectName, SetDisplayActiveLayer).
class IPidSketchObject {
public:
    virtual ~IPidSketchObject() = default;
    // Once the sketch's sheet is known, appends " (", the sheet's name and ")" to the label's text.
    virtual core::Routine SetPIDSketchObjectName(TextLabel text) = 0;
    // Once the sheet, the sketch's layer and the active-layer display are there, shows the layer in it.
    virtual core::Routine SetDisplayActiveLayer() = 0;
};

using model::elements::ElementIdentifier;

// A tab of the tab bar as the P&ID viewer sees it: a P&ID tab with its drawing, or a tab of another kind.
struct PidTab {
    bool IsSorviPid = false;
    std::shared_ptr<DrawingElement> Drawing;
};

struct PidTabChangedEventArgs {
    PidTab OldValue;
    PidTab NewValue;
};

class ISorviPidTabBar {
public:
    virtual ~ISorviPidTabBar() = default;
    // A tab that is already open raises an error (the caller logs it and keeps the open tab).
    virtual void AddTab(const std::shared_ptr<DrawingElement>& drawing, bool switchTo) = 0;
    virtual void SwitchTo(const std::shared_ptr<DrawingElement>& drawing) = 0;
    virtual void SwitchTo3DTab() = 0;
    virtual void CloseTab(const std::shared_ptr<DrawingElement>& drawing) = 0;
    // The tab bar's selected tab.
    virtual PidTab ActiveTab() const = 0;

    core::Event<const PidTabChangedEventArgs&> OnTabChanged;
    // Raised after a tab is gone.
    core::Event<const PidTab&> OnTabClosed;
};

// A tab of a PDF: a drawing or a document of the package, identified by its entry, or a PDF handed over
// as bytes (a help page, a file the user picked), identified by its kind, then its identifier, then its
// name.
struct PdfTab {
    PdfTab() = default;
    PdfTab(bool isDocument, std::shared_ptr<DrawingElement> drawing)
        : IsDocument(isDocument), Drawing(std::move(drawing)) {}

    bool IsDocument = false;
    std::shared_ptr<DrawingElement> Drawing;
    // The kind of a tab without an entry (DocumentPdf, Help, Screenshot, Photo, DrawingSvg); a tab of an
    // entry is a DrawingPdf or DocumentPdf tab by IsDocument.
    std::optional<interaction::TabViewType> Kind;
    std::string Name;
    std::optional<core::Guid> Identifier;

    interaction::TabViewType ViewType() const {
        if (Kind) {
            return *Kind;
        }
        return IsDocument ? interaction::TabViewType::DocumentPdf : interaction::TabViewType::DrawingPdf;
    }
    // The entry's display name, or the tab's own name.
    std::string DisplayName() const {
        if (Drawing) {
            return Drawing->DisplayName ? *Drawing->DisplayName : Drawing->OriginalOrCurrentFileName();
        }
        return Name;
    }
    // Same kind, then the same entry, else the same identifier, else the same non-empty name.
    bool SameTab(const PdfTab& other) const {
        if (ViewType() != other.ViewType()) {
            return false;
        }
        if (Drawing || other.Drawing) {
            return Drawing && other.Drawing &&
                   model::SerializationModel::DrawingElementPtrEqual()(Drawing, other.Drawing);
        }
        if (Identifier || other.Identifier) {
            return Identifier == other.Identifier;
        }
        return !Name.empty() && Name == other.Name;
    }
};

// The main window's tab bar for PDF drawings and documents.
class IPdfTabBar {
public:
    virtual ~IPdfTabBar() = default;
    // A tab that is open already is selected instead.
    virtual void AddTab(const PdfTab& tab, bool switchTo) = 0;
    virtual void SwitchTo(const PdfTab& tab) = 0;
    virtual void SwitchTo3DTab() = 0;
    // The selected tab when it is a PDF drawing or document tab.
    virtual std::optional<PdfTab> ActivePdfTab() const = 0;

    // Raised after every tab change with the newly selected PDF tab, or none when another kind was selected.
    core::Event<const std::optional<PdfTab>&> OnPdfTabChanged;
    // Raised after a PDF tab is gone.
    core::Event<const PdfTab&> OnPdfTabClosed;
};

// The turning indicator the PDF views show while a page is drawn for the first time: the window's cyclic
// loading indicator over the 3D view.
class IPdfLoadingIndicator {
public:
    virtual ~IPdfLoadingIndicator() = default;
    // Shows or hides the indicator's object; shown, it is drawn above everything else in the view.
    virtual void SetParentShown(bool shown) = 0;
    virtual bool ParentShown() const = 0;
    // Turns or stops it.
    virtual void SetIndicatorActive(bool active) = 0;
};

// Makes the indicator of an open model's PDF views, on a scene object under `owner` that goes with it.
class IPdfLoadingIndicators {
public:
    virtual ~IPdfLoadingIndicators() = default;
    virtual std::shared_ptr<IPdfLoadingIndicator> Create(engine::SceneObject& owner) = 0;
};

// The message boxes of the main window. Each returns at once; the answer comes when the box closes.
class ISorviPidMessageBoxes {
public:
    virtual ~ISorviPidMessageBoxes() = default;
    virtual void ShowError(const std::string& text) = 0;
    // Yes is preselected.
    virtual void AskYesNo(const std::string& text, const std::string& title,
                          std::function<void(bool yes)> answered) = 0;
    // Asks for a line of text, offering `initial`; the answer comes only when the user confirms.
    virtual void AskText(const std::string& text, const std::string& title, const std::string& initial,
                         std::function<void(const std::string& answer)> answered) {}
};

}  // namespace qzr::pid
