/*
 * Puts the desktop's clipboard behind the platform's clipboard interface for as long as a
 * ScopedQtClipboard lives.
 */
#include "app/ui/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include <memory>

#include "base/Errors.h"
#include "platform/Clipboard.h"

namespace qzr::app {

namespace {

// Without the application object there is no clipboard to reach; asking for one would crash.
QClipboard& SystemClipboard() {
    if (QGuiApplication::instance() == nullptr) {
        throw base::InvalidOperationError("The desktop clipboard needs the application to be running.");
    }
    return *QGuiApplication::clipboard();
}

}  // namespace

void QtClipboard::SetText(const std::string& text) {
    // The string is read as UTF-8, and GetText returns UTF-8 as well.
    SystemClipboard().setText(QString::fromStdString(text), QClipboard::Clipboard);
}

std::string QtClipboard::GetText() const {
    return SystemClipboard().text(QClipboard::Clipboard).toStdString();
}

ScopedQtClipboard::ScopedQtClipboard() {
    platform::Clipboard::SetImplementation(std::make_shared<QtClipboard>());
}

ScopedQtClipboard::~ScopedQtClipboard() {
    // Sets null and not the previous implementation, so scopes do not nest: the end of an inner
    // one would remove the outer one's too.
    platform::Clipboard::SetImplementation(nullptr);
}

}  // namespace qzr::app
