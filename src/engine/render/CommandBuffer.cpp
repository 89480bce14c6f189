#include "engine/render/CommandBuffer.h"

#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTexture.h"

namespace qzr::engine {

void CommandBuffer::Blit(std::shared_ptr<Texture> source, std::shared_ptr<Material> material,
                         std::int32_t pass) {
    _commands.push_back([source = std::move(source), material = std::move(material), pass] {
        Graphics::Blit(source, nullptr, material.get(), pass);
    });
}

void CommandBuffer::DrawMesh(std::shared_ptr<Mesh> mesh, const math::types::Matrix4x4& matrix,
                             std::shared_ptr<Material> material, std::int32_t subMesh, std::int32_t pass) {
    _commands.push_back([mesh = std::move(mesh), matrix, material = std::move(material), subMesh, pass] {
        if (mesh && material && material->SetPass(pass)) {
            Graphics::DrawMeshNow(*mesh, matrix, subMesh);
        }
    });
}

void CommandBuffer::Execute() const {
    for (const auto& command : _commands) {
        command();
    }
}

}  // namespace qzr::engine
