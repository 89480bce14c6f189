#pragma once

// Switches the fonts with the language: the text font of the whole interface takes the glyphs it lacks
// from the current language's default font first, then from its other fallback fonts in order.

#include <string>
#include <vector>

#include "core/messages/Event.h"
#include "engine/scene/Component.h"

namespace qzr::shell {

class FontSwitcher : public engine::Component {
public:
    // The fallback families in order, found through fontconfig; a family the machine lacks is left out.
    std::vector<std::string> FallbackFonts{"DejaVu Sans", "Liberation Sans"};

    // Rebuilds the family list of the application's font and applies it.
    void OnLocalize();
    // The families the last OnLocalize gave the font, first choice first.
    const std::vector<std::string>& Families() const { return _families; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    core::ScopedSubscription<> _subscription;
    std::vector<std::string> _families;
};

}  // namespace qzr::shell
