#pragma once

// A small laser-scan model for the spraying's tests and benchmark: parts whose meshes are random
// triangles, registered in an element storage with a laser-scan aspect and in a part octree.

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

#include "model/elements/ElementStorage.h"
#include "model/ids/PartInfoData.h"
#include "model/streaming/MeshRequestResult.h"
#include "model/streaming/MeshStorage.h"
#include "shared/collections/Octree.h"
#include "tools/spraying/Spraying.h"

namespace qzr::tools::spraying::testing {

class LaserscanModel {
public:
    static constexpr std::int32_t LaserscanAspect = 7;
    static constexpr std::int32_t OtherAspect = 3;

    struct Part {
        std::int32_t Aspect = LaserscanAspect;
        bool InScene = true;
        std::vector<math::types::Vector3> Vertices;
        std::vector<std::int32_t> Indices;
    };

    // `count` triangles of edges up to `size`, their corners within [0, extent) on every axis.
    static Part RandomPart(std::uint32_t seed, int count, float extent, float size) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> place(0.0F, extent);
        std::uniform_real_distribution<float> offset(-size, size);
        Part part;
        // Drawn one by one, z first: the order of a call's arguments is the compiler's choice, and every
        // compiler must build the same part.
        const auto draw = [&random](std::uniform_real_distribution<float>& distribution) {
            const float z = distribution(random);
            const float y = distribution(random);
            const float x = distribution(random);
            return math::types::Vector3(x, y, z);
        };
        for (int t = 0; t < count; ++t) {
            const math::types::Vector3 corner = draw(place);
            for (int i = 0; i < 3; ++i) {
                part.Vertices.push_back(i == 0 ? corner : corner + draw(offset));
                part.Indices.push_back(3 * t + i);
            }
        }
        return part;
    }

    // A scanned patch of ground: a `size` square from (x, z), `cells` squares a side, two triangles each,
    // on a gently waving surface; the vertices are shared as a scanner's mesh shares them.
    static Part GroundPart(float x, float z, float size, int cells) {
        Part part;
        const float step = size / static_cast<float>(cells);
        for (int j = 0; j <= cells; ++j) {
            for (int i = 0; i <= cells; ++i) {
                const float px = x + step * static_cast<float>(i);
                const float pz = z + step * static_cast<float>(j);
                part.Vertices.emplace_back(px, 0.2F * std::sin(px) * std::cos(pz), pz);
            }
        }
        const auto at = [cells](int i, int j) { return j * (cells + 1) + i; };
        part.Indices.reserve(static_cast<std::size_t>(cells) * static_cast<std::size_t>(cells) * 6);
        for (int j = 0; j < cells; ++j) {
            for (int i = 0; i < cells; ++i) {
                part.Indices.insert(part.Indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j), at(i + 1, j),
                                                         at(i, j + 1), at(i + 1, j + 1)});
            }
        }
        return part;
    }

    // One element per part.
    explicit LaserscanModel(const std::vector<Part>& parts) {
        _storage = std::make_shared<model::streaming::MeshStorage>();
        auto table = std::make_shared<std::vector<model::streaming::PartInfoData>>(parts.size());
        auto lods = std::make_shared<std::vector<model::streaming::PartLodInfo>>();
        std::vector<model::elements::ElementData> rows;
        std::vector<shared::BoundsWithItem<model::streaming::PartIdentifier>> items;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const auto element = static_cast<std::int32_t>(i);
            const model::streaming::PartIdentifier id(
                model::elements::ElementIdentifier(element, model::elements::ElementSource::ThreeD), 0);
            auto mesh = model::streaming::MeshStorage::Mesh::Create(*_storage);
            mesh->SetVertices(parts[i].Vertices);
            mesh->SetIndices(parts[i].Indices);
            std::vector<model::streaming::NumberCompressor::CompressedNormal> normals(
                parts[i].Vertices.size(),
                model::streaming::NumberCompressor::CompressedNormal::Create(math::types::Vector3(0, 1, 0)));
            mesh->SetNormals(normals);
            const math::types::Bounds box = mesh->Bounds().value_or(math::types::Bounds());
            auto& row = (*table)[i];
            row.PartIdentifier = id;
            row.Aspect = parts[i].Aspect;
            row.Bounds = box;
            rows.emplace_back(core::Guid::FromHalves(i + 1, 77), element, 1, u'/');
            items.push_back({box, id});
            Meshes.emplace(model::streaming::MeshIdentifier(id, 0), mesh);
        }
        Elements = std::make_shared<model::elements::ElementStorage>(std::move(rows), table, lods,
                                                                     std::nullopt, LaserscanAspect);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (parts[i].InScene) {
                Elements->SetLoadedPartsCount(static_cast<std::int32_t>(i), 1);
            }
        }
        Octree = std::make_unique<shared::Octree<model::streaming::PartIdentifier>>(std::move(items));
    }

    // Every mesh counts as loaded by the view.
    SprayingServices Services() const {
        SprayingServices services;
        services.ElementStorage = Elements;
        services.PartOctree = [this] { return Octree.get(); };
        services.LoadedMesh = [this](const model::streaming::MeshIdentifier& id)
            -> std::optional<model::streaming::MeshRequestResult> {
            const auto it = Meshes.find(id);
            if (it == Meshes.end()) {
                return std::nullopt;
            }
            return model::streaming::MeshRequestResult(id, it->second);
        };
        return services;
    }

    std::shared_ptr<model::elements::ElementStorage> Elements;
    std::unique_ptr<shared::Octree<model::streaming::PartIdentifier>> Octree;
    std::unordered_map<model::streaming::MeshIdentifier, std::shared_ptr<model::streaming::MeshStorage::Mesh>>
        Meshes;

private:
    std::shared_ptr<model::streaming::MeshStorage> _storage;
};

}  // namespace qzr::tools::spraying::testing
