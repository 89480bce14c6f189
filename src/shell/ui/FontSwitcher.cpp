/*
 * Rebuilds the application font's family list at start and after each change of language. The
 * language's default font and the installed fallbacks go through FontFallbackList, and the result
 * is kept in _families and applied to QApplication.
 */
#include "shell/ui/FontSwitcher.h"

#include <QApplication>
#include <QFont>
#include <QStringList>

#include <optional>

#include "core/logging/IDebugLogger.h"
#include "shell/Texts.h"
#include "shell/localization/TranslationManager.h"

namespace qzr::shell {

void FontSwitcher::Awake() {
    _subscription = core::ScopedSubscription<>(OnLocalizeTexts(), [this] { OnLocalize(); });
    OnLocalize();
}

void FontSwitcher::OnDestroy() {
    _subscription.Reset();
}

void FontSwitcher::OnLocalize() {
    std::optional<std::string> primary;
    if (const auto font = TranslationManager::Fonts::Default()) {
        primary = font->Family;
    }
    std::vector<std::string> installed;
    for (const std::string& name : FallbackFonts) {
        if (const auto font = FontAsset::FindAsset(name)) {
            installed.push_back(font->Family);
        } else {
            core::Logger().LogWarning("The fallback font '" + name + "' is not installed");
        }
    }
    // Stored before the checks below, so Families() reports the list even when no QApplication
    // exists to receive it.
    _families = FontFallbackList(primary, installed);
    if (_families.empty() || QApplication::instance() == nullptr) {
        return;
    }
    QStringList families;
    for (const std::string& family : _families) {
        families.push_back(QString::fromStdString(family));
    }
    QFont font = QApplication::font();
    // QApplication::setFont makes widgets update their fonts, so an unchanged list is not applied
    // again. Only the families are replaced; size and weight stay.
    if (font.families() != families) {
        font.setFamilies(families);
        QApplication::setFont(font);
    }
}

}  // namespace qzr::shell
