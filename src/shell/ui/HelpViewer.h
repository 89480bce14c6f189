#pragma once

// The help documents of the menu ("Manual", and "SorviPID Manual" for the P&ID sheets): each is written
// once per run as a PDF file into the program's cache folder and opened in a help tab of the program's own
// PDF viewer (IHelpDocumentViewer, registered while a model is open), else in the desktop's PDF viewer.

#include <functional>
#include <optional>
#include <string>

namespace qzr::platform {
class IMessageBoxService;
}

namespace qzr::shell {

class CommandTable;

// The program's own PDF viewer as the help uses it.
class IHelpDocumentViewer {
public:
    virtual ~IHelpDocumentViewer() = default;
    // Shows the help document's PDF file in a tab named `name`; false when it cannot be opened here.
    virtual bool ShowHelpDocument(const std::string& name, const std::string& path) = 0;
};

class HelpViewer {
public:
    static constexpr const char* Manual = "Manual";
    static constexpr const char* SorviPidManual = "SorviPID Manual";
    // Opens a local file in the desktop's viewer; false when it could not.
    using Opener = std::function<bool(const std::string& path)>;

    // Shows the help document of that menu name, in `viewer` (the program's PDF tab) when there is one,
    // else in the desktop's viewer; a failure is shown to the user in `failures` with the file and the
    // cause, and answered false.
    static bool ShowHelp(const std::string& menuName, platform::IMessageBoxService& failures,
                         IHelpDocumentViewer* viewer = nullptr);
    // The help document of that menu name as a PDF file (written when missing); none, with the cause in
    // `error`, for an unknown name or a file that cannot be written.
    static std::optional<std::string> HelpDocument(const std::string& menuName, std::string& error);
    // The desktop's viewer unless a test puts its own in its place (empty: the desktop's again).
    static void SetOpener(Opener opener);
};

// The menu commands ShowManual and SorviPidHelp, shown in the viewer `viewer` answers when it answers one;
// their failures are shown in `boxes`, which outlives them.
void InstallHelpCommands(platform::IMessageBoxService& boxes, CommandTable& commands,
                         std::function<IHelpDocumentViewer*()> viewer);

}  // namespace qzr::shell
