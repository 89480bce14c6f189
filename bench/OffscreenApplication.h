#pragma once

// The application of a benchmark of widgets: on Qt's offscreen platform unless QT_QPA_PLATFORM names
// another, with the user's folders private to the run. The offscreen platform writes that it does not
// pass size hints on each time a window is shown; that notice is dropped, other messages go on as before.

#include <QApplication>
#include <QString>
#include <QtGlobal>

#include <cstdlib>
#include <string>

#include "RunFolders.h"

namespace qzr::bench {

inline QtMessageHandler& EarlierMessageHandler() {
    static QtMessageHandler earlier = nullptr;
    return earlier;
}

inline void DropSizeHintNotices(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg &&
        message == QLatin1String("This plugin does not support propagateSizeHints()")) {
        return;
    }
    if (QtMessageHandler earlier = EarlierMessageHandler()) {
        earlier(type, context, message);
    }
}

// The one application of the process, made at the first call; `program` names the process to Qt.
inline QApplication& OffscreenApplication(const char* program) {
    static std::string name = program;
    static int argc = 1;
    static char* argv[] = {name.data(), nullptr};
    static QApplication* application = [] {
        if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        }
        UsePrivateUserFolders();
        EarlierMessageHandler() = qInstallMessageHandler(DropSizeHintNotices);
        // Kept to the end of the process, as the widgets of the benchmarks are.
        return new QApplication(argc, argv);
    }();
    return *application;
}

}  // namespace qzr::bench
