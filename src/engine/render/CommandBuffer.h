#pragma once

// A list of rendering commands that a camera runs at a fixed point of its render (attached with
// Camera::AddCommandBuffer), or that is run at once with Execute.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "math/types/Matrix4x4.h"

namespace qzr::engine {

class Material;
class Mesh;
class Texture;

enum class CameraEvent : std::int32_t {
    BeforeForwardOpaque = 0,
    AfterForwardOpaque = 1,
    BeforeForwardAlpha = 2,
    AfterForwardAlpha = 3,
    AfterEverything = 4,
};

class CommandBuffer {
public:
    explicit CommandBuffer(std::string name = {}) : _name(std::move(name)) {}

    const std::string& name() const { return _name; }
    void setName(std::string name) { _name = std::move(name); }
    std::size_t sizeInCommands() const { return _commands.size(); }
    void Clear() { _commands.clear(); }

    // Copies the texture over the whole current target through the material (null: a plain copy).
    void Blit(std::shared_ptr<Texture> source, std::shared_ptr<Material> material = nullptr,
              std::int32_t pass = 0);
    void DrawMesh(std::shared_ptr<Mesh> mesh, const math::types::Matrix4x4& matrix,
                  std::shared_ptr<Material> material, std::int32_t subMesh = 0, std::int32_t pass = 0);
    // Runs the commands in order against the current target.
    void Execute() const;

private:
    std::string _name;
    std::vector<std::function<void()>> _commands;
};

}  // namespace qzr::engine
