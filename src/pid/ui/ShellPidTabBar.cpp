/*
 * Translates between the viewer's drawings and PDF tabs and the shell's TabInfo. Calls from the
 * viewer build a TabInfo with `TabOf` and pass it to the tab controller; the controller's events
 * and its active tab come back through `PidTabOf` and `PdfTabOf`, which sort a shell tab into
 * P&ID, PDF or neither. The message boxes at the end are independent of the tabs: they fetch the
 * box service for each request and turn its buttons into the viewer's answers.
 */
#include "pid/ui/ShellPidTabBar.h"

#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/TabInfo.h"
#include "shell/ui/TabButtonController.h"

namespace qzr::pid {

namespace {

shell::TabInfo TabOf(const std::shared_ptr<DrawingElement>& drawing) {
    return shell::TabInfo(shell::TabViewType::SorviPid, std::shared_ptr<const DrawingElement>(drawing));
}

// No tab, or a tab of another kind, gives a result with no drawing that is not marked as P&ID, so
// callers check `IsSorviPid` before using the drawing.
PidTab PidTabOf(const shell::TabButtonBehaviour* tab) {
    PidTab result;
    if (tab != nullptr && tab->ViewType() == shell::TabViewType::SorviPid) {
        result.IsSorviPid = true;
        // The tab was opened for a drawing of the P&ID viewer, which hands it out for changing.
        result.Drawing = std::const_pointer_cast<DrawingElement>(tab->TabIdentifier.DrawingElement);
    }
    return result;
}

// The kinds reported as PDF tabs, which include pictures and SVG drawings. SorviPid falls to the
// default, so no tab is reported as both P&ID and PDF.
bool IsPdfKind(shell::TabViewType kind) {
    switch (kind) {
        case shell::TabViewType::DrawingPdf:
        case shell::TabViewType::DocumentPdf:
        case shell::TabViewType::Screenshot:
        case shell::TabViewType::Help:
        case shell::TabViewType::Photo:
        case shell::TabViewType::DrawingSvg:
            return true;
        default:
            return false;
    }
}

std::optional<PdfTab> PdfTabOf(const shell::TabButtonBehaviour* tab) {
    if (tab == nullptr || !IsPdfKind(tab->ViewType())) {
        return std::nullopt;
    }
    const shell::TabInfo& info = tab->TabIdentifier;
    PdfTab pdf;
    pdf.Drawing = std::const_pointer_cast<DrawingElement>(info.DrawingElement);
    // Everything but DrawingPdf counts as a document here, so a Photo or Help tab gives true.
    pdf.IsDocument = info.TabViewType != shell::TabViewType::DrawingPdf;
    // A tab with a drawing is found again by that drawing; `TabOf` reads the name and identifier
    // only when there is none, so they are filled only then.
    if (!pdf.Drawing) {
        pdf.Kind = info.TabViewType;
        pdf.Name = info.TabName;
        pdf.Identifier = info.Identifier;
    }
    return pdf;
}

// The way back from `PdfTabOf`: the TabInfo built here has to match the open tab for switching and
// the open check to find it.
shell::TabInfo TabOf(const PdfTab& tab) {
    if (tab.Drawing) {
        return shell::TabInfo(tab.ViewType(), std::shared_ptr<const DrawingElement>(tab.Drawing));
    }
    return shell::TabInfo(tab.ViewType(), tab.Identifier, tab.Name);
}

}  // namespace

ShellPidTabBar::ShellPidTabBar(shell::TabButtonController& tabs) : _tabs(tabs), _tabsAlive(&tabs) {
    // Each change raises both events. The PDF event carries only the new tab, so going from a PDF
    // to the 3D view sends an empty value, which tells listeners that no PDF is in front.
    _changed = _tabs.OnTabChanged.Subscribe([this](const shell::TabChangedEventArgs& e) {
        OnTabChanged(PidTabChangedEventArgs{PidTabOf(e.OldValue), PidTabOf(e.NewValue)});
        OnPdfTabChanged(PdfTabOf(e.NewValue));
    });
    _closed = _tabs.OnTabClosed.Subscribe([this](const shell::TabClosedEventArgs& e) {
        // Raised for every closed tab, PDF tabs included, so listeners have to check `IsSorviPid`;
        // the PDF event below is raised only for PDF kinds.
        OnTabClosed(PidTabOf(e.Tab));
        if (const auto pdf = PdfTabOf(e.Tab)) {
            OnPdfTabClosed(*pdf);
        }
    });
}

ShellPidTabBar::~ShellPidTabBar() {
    // Both handlers capture `this` and must be removed while the controller lives. Once it is gone
    // `_tabs` refers to a destroyed object, so the Ref is asked first.
    if (_tabsAlive.Get() != nullptr) {
        _tabs.OnTabChanged.Unsubscribe(_changed);
        _tabs.OnTabClosed.Unsubscribe(_closed);
    }
}

void ShellPidTabBar::AddTab(const std::shared_ptr<DrawingElement>& drawing, bool switchTo) {
    _tabs.AddTab(TabOf(drawing), switchTo, false);
}

void ShellPidTabBar::SwitchTo(const std::shared_ptr<DrawingElement>& drawing) {
    _tabs.SwitchTo(TabOf(drawing));
}

void ShellPidTabBar::SwitchTo3DTab() {
    _tabs.SwitchTo3DTab();
}

void ShellPidTabBar::CloseTab(const std::shared_ptr<DrawingElement>& drawing) {
    _tabs.CloseTab(TabOf(drawing));
}

PidTab ShellPidTabBar::ActiveTab() const {
    return PidTabOf(_tabs.ActiveTab());
}

void ShellPidTabBar::AddTab(const PdfTab& tab, bool switchTo) {
    const shell::TabInfo info = TabOf(tab);
    // A PDF that is already open keeps its tab: it comes to the front if `switchTo` is set,
    // otherwise nothing happens.
    if (_tabs.IsTabOpen(info)) {
        if (switchTo) {
            _tabs.SwitchTo(info);
        }
        return;
    }
    _tabs.AddTab(info, switchTo, false);
}

void ShellPidTabBar::SwitchTo(const PdfTab& tab) {
    _tabs.SwitchTo(TabOf(tab));
}

std::optional<PdfTab> ShellPidTabBar::ActivePdfTab() const {
    return PdfTabOf(_tabs.ActiveTab());
}

void ShellPidMessageBoxes::ShowError(const std::string& text) {
    if (platform::IMessageBoxService* boxes = Boxes()) {
        boxes->ShowError(text);
    }
}

void ShellPidMessageBoxes::AskYesNo(const std::string& text, const std::string& title,
                                    std::function<void(bool yes)> answered) {
    if (platform::IMessageBoxService* boxes = Boxes()) {
        // A box closed without an answer counts as No.
        boxes->ShowYesNo(text, title, platform::MessageBoxResult::Yes, platform::MessageBoxResult::No,
                         [answered](platform::MessageBoxResult button) {
                             if (answered) {
                                 // Only the Yes button gives true; any other result is passed on
                                 // as false, so the caller still hears an answer.
                                 answered(button == platform::MessageBoxResult::Yes);
                             }
                         });
    }
}

void ShellPidMessageBoxes::AskText(const std::string& text, const std::string& title,
                                   const std::string& initial,
                                   std::function<void(const std::string& answer)> answered) {
    if (platform::IMessageBoxService* boxes = Boxes()) {
        boxes->ShowTextInput(
            text, title, initial, [answered](platform::MessageBoxResult button, const std::string& input) {
                // Unlike `AskYesNo`, a cancelled box does not call `answered` at all. An empty
                // text confirmed with Yes or Ok is still handed over, so the caller must be ready
                // for one.
                if (answered &&
                    (button == platform::MessageBoxResult::Yes || button == platform::MessageBoxResult::Ok)) {
                    answered(input);
                }
            });
    }
}

}  // namespace qzr::pid
