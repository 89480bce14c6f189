#include "engine/render/Shader.h"

#include <utility>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "engine/render/ShaderLibrary.h"

namespace qzr::engine {

Shader::Shader(std::string name, std::vector<ShaderPass> passes, std::int32_t renderQueue)
    : _name(std::move(name)),
      _passes(std::move(passes)),
      _programs(_passes.size()),
      _renderQueue(renderQueue) {
    if (_passes.empty()) {
        throw base::ArgumentError("Shader '" + _name + "' has no pass.");
    }
    for (auto& pass : _passes) {
        if (pass.source.name.empty()) {
            pass.source.name = _name;
        }
    }
}

Shader::~Shader() {
    for (auto& compiled : _programs) {
        compiled.program.Release();
    }
}

const ShaderPass& Shader::pass(std::int32_t index) const {
    if (index < 0 || index >= passCount()) {
        throw base::ArgumentOutOfRangeError("Shader pass " + std::to_string(index) + " is out of range.");
    }
    return _passes[static_cast<std::size_t>(index)];
}

std::string Shader::GetTag(std::string_view name) const {
    const auto found = _tags.find(name);
    return found == _tags.end() ? std::string() : found->second;
}

void Shader::SetReplacementVariant(std::string vertexInput, std::shared_ptr<Shader> variant) {
    if (variant) {
        _replacementVariants[std::move(vertexInput)] = std::move(variant);
    } else {
        _replacementVariants.erase(vertexInput);
    }
}

Shader& Shader::ReplacementFor(const Shader& drawn) {
    if (!_replacementVariants.empty()) {
        const auto input = drawn._tags.find(std::string_view(VertexInputTag));
        if (input != drawn._tags.end()) {
            const auto variant = _replacementVariants.find(input->second);
            if (variant != _replacementVariants.end()) {
                return *variant->second;
            }
        }
    }
    return *this;
}

ProgramHandle Shader::Program(GraphicsDevice& device, std::int32_t passIndex) {
    const ShaderPass& source = pass(passIndex);
    Compiled& compiled = _programs[static_cast<std::size_t>(passIndex)];
    if (compiled.program.MadeOn(device)) {
        return compiled.program.handle();
    }
    if (compiled.failed && compiled.failedOn.lock().get() == &device) {
        return {};
    }
    try {
        compiled.program.Set(device, device.CreateProgram(source.source));
        return compiled.program.handle();
    } catch (const base::Error& error) {
        core::Logger().LogError(error.what());
        compiled.failed = true;
        compiled.failedOn = device.weak_from_this();
        return {};
    }
}

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
    return ShaderLibrary::Find(name);
}

MaterialPropertyBlock& Shader::globals() {
    static MaterialPropertyBlock globals;
    return globals;
}

}  // namespace qzr::engine
