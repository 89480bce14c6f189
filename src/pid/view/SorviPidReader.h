#pragma once

// Reads a sheet file into the vector model and hands its texts, pictures and paths to the view's factory:
// group transforms are composed into each element, and the paths that share a uid (else an id) become one
// selectable line path. With a custom symbol set, a symbol file's texts and paths are built into the
// symbol's rectangle instead, scaled from the file's drawing factor to the symbol's.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/Component.h"
#include "math/types/Vector2.h"
#include "pid/vector/Elements.h"
#include "pid/view/CustomSymbolItem.h"

namespace qzr::engine {
class RectTransform;
}

namespace qzr::pid {

class SorviPidLinePath;
class SorviPidView;

class SorviPidReader final : public engine::Component {
public:
    static constexpr double PixelsPerInch = 160.0;
    static constexpr float DefaultDrawingFactor = 1167.186F;
    static constexpr float SymbolLineDivisor = 3.47F;

    SorviPidView* View = nullptr;
    engine::RectTransform* Container = nullptr;
    std::shared_ptr<Lintava::Graphic> Graphic;
    // The symbol the next graphic is built for; none for the sheet itself.
    CustomSymbolItem* CustomSymbol = nullptr;

    void LoadSorviPid(std::span<const std::uint8_t> stream);
    std::shared_ptr<Lintava::Graphic> LoadGraphic(std::span<const std::uint8_t> stream);
    float GetDrawingFactor() const;
    void ClearContainer();
    void HandleGraphic(const std::shared_ptr<Lintava::Graphic>& graphic);

    static Lintava::NTransform CreateRotateTransform(const Lintava::NTransform& t);
    static bool ExistsMultipleHoles(const Lintava::Path& path);
    static std::vector<std::shared_ptr<Lintava::Path>> SplitPath(const Lintava::Path& path);
    static int RelationBetweenPolygon(const std::vector<math::types::Vector2>& outer,
                                      const std::vector<math::types::Vector2>& inner);
    static int PointInPolygon(const math::types::Vector2& point,
                              const std::vector<math::types::Vector2>& polygon);

private:
    struct LineGroups {
        std::vector<std::string> keys;
        std::unordered_map<std::string, std::vector<std::shared_ptr<Lintava::Path>>> paths;
    };
    void HandleElement(const std::shared_ptr<Lintava::Element>& element, LineGroups& groups,
                       const std::optional<Lintava::NTransform>& parent);
    void HandlePaths(LineGroups& groups);
    // Where the elements go and at which scale: the sheet's container at 1, or the custom symbol's.
    engine::RectTransform* Root() const;
    float Scale() const;
    SorviPidLinePath* AddMultiPaths(const std::vector<std::shared_ptr<Lintava::Path>>& paths,
                                    SorviPidLinePath* rootPath);
};

}  // namespace qzr::pid
