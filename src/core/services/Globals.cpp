#include "core/services/Globals.h"

#include "core/services/CommandLineHelper.h"
#include "core/text/Utf8.h"

namespace qzr::core {

namespace {

std::optional<std::string> TrimmedUnlessBlank(const std::optional<std::string>& text) {
    if (!text || Utf8::IsBlank(*text)) {
        return std::nullopt;
    }
    return Utf8::Trim(*text);
}

}  // namespace

const CultureInformation& Globals::UiCultureInformation() {
    static const CultureInformation invariant{"", ".", ","};
    return invariant;
}

void Globals::ApplyCommandLine(const CommandLineHelper& commandLine) {
    if (commandLine.ApiTcpPort) {
        ApiTcpPort = *commandLine.ApiTcpPort;
    }
    if (commandLine.ParentHwnd && !Utf8::IsBlank(*commandLine.ParentHwnd)) {
        IsEmbeddedWindow = true;
    }
    if (auto baseDirectory = TrimmedUnlessBlank(commandLine.BaseDirectory)) {
        BaseDirectory = std::move(baseDirectory);
    }
    if (auto instanceId = TrimmedUnlessBlank(commandLine.QzrInstanceId)) {
        QzrInstanceId = std::move(instanceId);
    }
    if (commandLine.Width) {
        StartupWindowWidth = *commandLine.Width;
    }
    if (commandLine.Height) {
        StartupWindowHeight = *commandLine.Height;
    }
    if (commandLine.ForceDeviceIndex) {
        ForceDeviceIndex = *commandLine.ForceDeviceIndex;
    }
}

void Globals::Reset() {
    LoadedProjectPath.clear();
    CommandLineInitiated = false;
    ApiTcpPort = DefaultApiTcpPort;
    IsEmbeddedWindow = false;
    QzrInstanceId.reset();
    StartupWindowWidth = 0;
    StartupWindowHeight = 0;
    ForceDeviceIndex = 0;
    BaseDirectory.reset();
}

}  // namespace qzr::core
