#include "shell/ui/WrittenFileOpener.h"

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "core/logging/IDebugLogger.h"
#include "core/text/Format.h"
#include "shell/Statusbar.h"
#include "shell/localization/ScriptLocalization.h"

namespace qzr::shell {
namespace {

constexpr double kFadeSeconds = 20.0;

void SayWhereSaved(const std::string& path) {
    core::Logger().LogWarning("No program opened the written file " + path);
    Statusbar::RegisterLocalized([path] { return NotOpenedText(path); }, std::nullopt, kFadeSeconds);
}

}  // namespace

std::string NotOpenedText(const std::string& path) {
    return core::Format(ScriptLocalization::Shell_WrittenFiles::TXT_SavedNotOpened(), path);
}

bool OpenWrittenFile(const std::string& path) {
    // The process belongs to the application: it ends with the program at the latest, and deletes itself
    // once the opener is done.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, path](int code, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || code != 0) {
                             SayWhereSaved(path);
                         }
                         process->deleteLater();
                     });
    // A start that fails is told once, at once or later from the event loop.
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, path](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) {
                             SayWhereSaved(path);
                             process->deleteLater();
                         }
                     });
    process->start(QStringLiteral("xdg-open"), QStringList{QString::fromStdString(path)});
    if (process->error() == QProcess::FailedToStart && process->state() == QProcess::NotRunning) {
        return false;
    }
    return true;
}

}  // namespace qzr::shell
