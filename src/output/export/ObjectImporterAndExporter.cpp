#include "output/export/ObjectImporterAndExporter.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>
#include <unordered_map>

#include "base/Errors.h"
#include "core/jobs/CancellationToken.h"
#include "core/logging/IDebugLogger.h"
#include "math/conversions/IGeometryTranslationProvider.h"
#include "model/elements/ElementStorage.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/ILoadingScreen.h"
#include "shell/Texts.h"

namespace qzr::output::exporting {

using math::types::Color32;
using math::types::Vector3;
using model::streaming::MeshRequestResult;

namespace {

constexpr const char* kTerms = "ControllerScripts/ObjectImporterAndExporter/";

std::string Term(const char* name) {
    return shell::Localize(std::string(kTerms) + name);
}

// A scene vector in engineering axes: y and z exchanged.
Vector3 ToEngineering(const Vector3& scene) {
    return {scene.x, scene.z, scene.y};
}

// Runs `action` when the routine's frame goes, however it ends.
template <typename Action>
class AtEnd {
public:
    explicit AtEnd(Action action) : _action(std::move(action)) {}
    AtEnd(const AtEnd&) = delete;
    AtEnd& operator=(const AtEnd&) = delete;
    ~AtEnd() { _action(); }

private:
    Action _action;
};

}  // namespace

ObjectImporterAndExporter::ObjectImporterAndExporter(ObjectExportServices services)
    : _services(std::move(services)) {}

ObjectImporterAndExporter::~ObjectImporterAndExporter() {
    if (_currentAction) {
        core::ExecutionController::StopRoutine(_currentAction);
    }
}

bool ObjectImporterAndExporter::IsBusy() const {
    return _busy;
}

void ObjectImporterAndExporter::Finish() {
    _busy = false;
    _currentAction = {};
}

std::string ObjectImporterAndExporter::SuggestedFileName(const ElementSet& elements) const {
    std::string name = "Export_";
    if (!elements.empty() && _services.Elements) {
        name += _services.Elements->GetElementProperties(*elements.begin()).Uid().ToString().substr(0, 8);
    }
    if (elements.size() >= 2) {
        name += "+" + std::to_string(elements.size() - 1);
    }
    return name;
}

bool ObjectImporterAndExporter::ExportObjects(const std::string& path, const ObjExportSetting& setting) {
    if (_busy) {
        return false;
    }
    _busy = true;
    try {
        _currentAction = core::ExecutionController::StartRoutine(ExportRoutine(path, setting));
    } catch (const std::exception& error) {
        _busy = false;
        if (platform::IMessageBoxService* boxes = _services.Boxes ? _services.Boxes() : nullptr) {
            boxes->ShowError(Term("TXT_CantSaveFile") + ": " + error.what());
        }
        throw;
    }
    return true;
}

core::Routine ObjectImporterAndExporter::ExportRoutine(std::string path, ObjExportSetting setting) {
    const std::filesystem::path objPath(path);
    std::filesystem::path mtlPath = objPath;
    mtlPath.replace_extension("mtl");
    const std::string objectName = objPath.stem().string();
    auto succeeded = std::make_shared<bool>(false);
    bool filesOpened = false;
    std::string failure;
    const AtEnd cleanUp([&, this] {
        if (!*succeeded && filesOpened) {
            // A partial pair is not left behind.
            for (const auto& file : {objPath, mtlPath}) {
                std::error_code error;
                std::filesystem::remove(file, error);
                if (error) {
                    core::Logger().LogError("The partial export " + file.string() +
                                            " cannot be deleted: " + error.message());
                }
            }
        }
        Finish();
        if (OnExportEnded) {
            OnExportEnded(path, *succeeded);
        }
    });
    std::ofstream obj;
    std::ofstream mtl;
    try {
        obj.exceptions(std::ios::badbit | std::ios::failbit);
        mtl.exceptions(std::ios::badbit | std::ios::failbit);
        filesOpened = true;
        obj.open(objPath, std::ios::binary | std::ios::trunc);
        mtl.open(mtlPath, std::ios::binary | std::ios::trunc);
        // UTF-8 with its byte order mark.
        obj << "\xEF\xBB\xBF";
        mtl << "\xEF\xBB\xBF";
    } catch (const std::exception& error) {
        failure = "The file " + (obj.is_open() ? mtlPath.string() : objPath.string()) +
                  " cannot be written: " + std::strerror(errno);
        (void)error;
    }
    if (failure.empty()) {
        try {
            co_yield CreateObjForElement(setting.SelectedElements(), objectName, obj, mtl, true, succeeded,
                                         setting.SwapYZ, setting.IncludeModelOffset());
            mtl.close();
            obj.close();
        } catch (const std::ios::failure&) {
            *succeeded = false;
            failure = "The export to " + objPath.string() + " failed: the file cannot be written (" +
                      std::strerror(errno) + ")";
        } catch (const std::exception& error) {
            *succeeded = false;
            failure = "The export to " + objPath.string() + " failed: " + error.what();
        }
    }
    if (!failure.empty()) {
        core::Logger().LogError(failure);
        if (platform::IMessageBoxService* boxes = _services.Boxes ? _services.Boxes() : nullptr) {
            boxes->ShowError(Term("TXT_CantSaveFile") + ": " + failure);
        }
    }
}

core::Routine ObjectImporterAndExporter::CreateObjForElement(ElementSet elements, std::string objectName,
                                                             std::ostream& objStream, std::ostream& mtlStream,
                                                             bool withMessages,
                                                             std::shared_ptr<bool> succeeded, bool swapYZ,
                                                             bool includeModelOffset) {
    *succeeded = false;
    shell::ILoadingScreen* screen = _services.LoadingScreen ? _services.LoadingScreen() : nullptr;
    const AtEnd hide([screen] {
        if (screen != nullptr) {
            screen->SetEnabled(false);
        }
    });
    if (screen != nullptr) {
        screen->SetText(Term(withMessages ? "TXT_SelectedObjectsAreBeingExported"
                                          : "TXT_SelectedObjectsAreBeingConverted"));
        screen->SetEnabled(true);
        screen->InitialiseSteps(100, 0);
    }
    std::vector<Vector3> vertices;
    std::vector<std::int32_t> indices;
    std::vector<Vector3> normals;
    std::vector<math::types::Vector2> uvs;
    std::vector<Color32> colors;
    obj::ObjExporter::MaterialTable materials;
    std::int64_t vertexCount = 0;
    std::int64_t uvsCount = 0;
    Vector3 offset;
    std::size_t expected = 0;
    obj::ObjExporter::Options options;
    options.SwapYZ = swapYZ;
    if (includeModelOffset) {
        // Full plant coordinates: the scene position minus the model's translation, not centred.
        const auto translation = _services.GeometryTranslation
                                     ? _services.GeometryTranslation->GeometryTranslation()
                                     : std::nullopt;
        const math::Vector3D scene = translation.value_or(math::Vector3D(0.0, 0.0, 0.0));
        options.ModelOffset = math::Vector3D(scene.X, scene.Z, scene.Y);
    }
    auto meshData = RequestMeshDataForElement(
        std::move(elements),
        [&](const math::types::Bounds& bounds) {
            if (!includeModelOffset) {
                offset = -ToEngineering(bounds.center);
            }
        },
        [&](std::size_t count) { expected = count; });
    obj::ObjExporter::WriteObjHeader(objectName, objStream);
    std::size_t written = 0;
    for (auto it = meshData.begin(); it != meshData.end(); ++it) {
        if (!*it) {
            co_yield nullptr;
            continue;
        }
        const MeshObjectWithColor& item = **it;
        const auto& mesh = *item.MeshObject;
        vertices.clear();
        indices.clear();
        normals.clear();
        uvs.clear();
        colors.clear();
        {
            const auto sourceIndices = mesh.Indices()->Synchronized();
            indices.assign(sourceIndices.begin(), sourceIndices.end());
        }
        {
            const auto sourceVertices = mesh.Vertices()->Synchronized();
            vertices.reserve(static_cast<std::size_t>(sourceVertices.Count()));
            for (const Vector3& vertex : sourceVertices) {
                vertices.push_back(ToEngineering(vertex) + offset);
            }
        }
        {
            const auto sourceNormals = mesh.Normals()->Synchronized();
            normals.reserve(vertices.size());
            for (const auto& normal : sourceNormals) {
                normals.push_back(ToEngineering(normal.ToVector()));
            }
            // A mesh stored without normals still gets one line per vertex.
            normals.resize(vertices.size(), Vector3(0.0F, 0.0F, 0.0F));
        }
        {
            const auto sourceUvs = mesh.Uvs()->Synchronized();
            uvs.assign(sourceUvs.begin(), sourceUvs.end());
        }
        colors.assign(vertices.size(), item.Color);
        const std::string& material = materials.NameOf({item.Color, std::nullopt});
        const obj::ObjExporter::Group group{item.ObjectName, material, vertices, indices,
                                            normals,         colors,   uvs};
        obj::ObjExporter::MeshToString(group, vertexCount, uvsCount, objStream, options);
        vertexCount += static_cast<std::int64_t>(vertices.size());
        uvsCount += static_cast<std::int64_t>(uvs.size());
        ++written;
        if (screen != nullptr && expected > 0) {
            screen->SetProgress(static_cast<float>(written) / static_cast<float>(expected));
        }
    }
    obj::ObjExporter::MaterialListToString(materials, mtlStream);
    objStream.flush();
    mtlStream.flush();
    if (withMessages) {
        if (platform::IMessageBoxService* boxes = _services.Boxes ? _services.Boxes() : nullptr) {
            const bool large = vertexCount > LargeExportVertices;
            boxes->ShowMessage(Term(large ? "TXT_ObjectsAreBiggerThanAllowedInputSize"
                                          : "TXT_ObjectWasSuccessfullyExported"),
                               "", {});
        }
    }
    *succeeded = true;
}

base::Generator<std::optional<MeshObjectWithColor>> ObjectImporterAndExporter::RequestMeshDataForElement(
    ElementSet identifiers, std::function<void(const math::types::Bounds&)> boundsCallback,
    std::function<void(std::size_t)> meshCount) {
    auto requests = std::make_shared<model::streaming::MeshIdentifierSet>();
    std::vector<model::streaming::MeshIdentifier> order;
    std::unordered_map<model::streaming::PartIdentifier, Color32> partColors;
    std::map<model::elements::ElementIdentifier, std::string> names;
    std::optional<math::types::Bounds> bounds;
    if (_services.Elements) {
        for (const auto& identifier : identifiers) {
            const auto properties = _services.Elements->GetElementProperties(identifier);
            const std::int32_t parts = properties.PartsCount();
            for (std::int32_t part = 0; part < parts; ++part) {
                const auto info = properties.GetPartInfo(part);
                if (!info.HasLod(0)) {
                    continue;
                }
                const model::streaming::MeshIdentifier mesh(info.PartIdentifier(), 0);
                if (requests->Add(mesh)) {
                    order.push_back(mesh);
                }
                partColors[info.PartIdentifier()] = properties.GetCurrentPartColor(part);
                if (bounds) {
                    bounds->Encapsulate(info.Bounds());
                } else {
                    bounds = info.Bounds();
                }
            }
            names[identifier] = properties.Uid().ToString();
        }
    }
    if (boundsCallback) {
        boundsCallback(bounds.value_or(math::types::Bounds()));
    }
    if (meshCount) {
        meshCount(requests->Count());
    }
    const auto toItem = [&](const MeshRequestResult& result) -> std::optional<MeshObjectWithColor> {
        if (!result.MeshGroup) {
            return std::nullopt;
        }
        std::optional<std::vector<model::streaming::ShapeWithTransform>> shapes;
        if (result.ShapeDefinitions) {
            shapes = *result.ShapeDefinitions;
        }
        MeshObjectWithColor item;
        item.MeshIdentifier = result.MeshIdentifier;
        item.ObjectName = names[result.MeshIdentifier.PartIdentifier.ElementIdentifier];
        item.MeshObject = result.MeshGroup->CreateCombinedMesh(shapes);
        item.Color = partColors[result.MeshIdentifier.PartIdentifier];
        return item;
    };
    // Levels the view holds already need no request.
    if (_services.LoadedMesh) {
        for (const auto& mesh : order) {
            if (auto loaded = _services.LoadedMesh(mesh); loaded && loaded->MeshGroup) {
                requests->Remove(mesh);
                if (auto item = toItem(*loaded)) {
                    co_yield std::move(item);
                }
            }
        }
    }
    if (requests->Empty() || !_services.RequestMeshes) {
        co_return;
    }
    auto answers = _services.RequestMeshes(requests, std::make_shared<core::CancellationToken>());
    for (auto it = answers.begin(); it != answers.end(); ++it) {
        if (!*it) {
            co_yield std::nullopt;
            continue;
        }
        if (auto item = toItem(**it)) {
            co_yield std::move(item);
        }
    }
}

}  // namespace qzr::output::exporting
