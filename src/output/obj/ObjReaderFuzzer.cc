// libFuzzer target for the OBJ reader: any text an imported file holds ends in a mesh or a refusal that
// names its line, never a crash, an index outside the mesh or a cost beyond what the text holds.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Errors.h"
#include "core/text/Extensions.h"
#include "output/obj/ObjImporter.h"
#include "testing/fuzz/FuzzSeeds.h"

// libFuzzer calls this once, before the first input. Seeds are written only when a seed folder is
// given.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qzr::testing::DropLogLines();
    qzr::testing::SetMaxInputLength(argc, argv, 64 * 1024);
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        qzr::testing::WriteSeed(
            *folder, "quad",
            std::string_view("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//1 4//1\n"));
        // Leaves the middle vertex without a colour and uses relative corners, so both the white
        // filling and the counting back are reached.
        qzr::testing::WriteSeed(*folder, "colours",
                                std::string_view("v 0 0 0 1 0 0\nv 1 0 0\nv 0 1 0 0 0 1\nf -3 -2 -1\n"));
        qzr::testing::WriteSeed(*folder, "material",
                                std::string_view("mtllib a.mtl\ng x\nusemtl m\nv 1e3 -2 +3\nf 1 1 1\n"));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using qzr::output::obj::ObjImporter;
    std::vector<std::string> lines;
    for (std::string& line :
         qzr::core::Extensions::GetTextLines(std::string(reinterpret_cast<const char*>(data), size))) {
        lines.push_back(std::move(line));
    }
    static const auto storage = std::make_shared<qzr::model::streaming::MeshStorage>();
    ObjImporter importer(storage, nullptr);
    // A FormatError is the one accepted refusal; another exception leaves the function and is
    // reported as a crash.
    try {
        for (auto& line : lines) {
            ObjImporter::CleanLine(line);
        }
        // The parity of the length picks the swap option, so both forms are reached without
        // spending input bytes: 8 bytes swap, 9 do not.
        const ObjImporter::MeshStruct parsed = importer.CreateMeshStruct(lines, size % 2 == 0);
        const auto vertices = parsed.Mesh->Vertices()->Count();
        for (const std::int32_t index : parsed.Mesh->Indices()->Synchronized()) {
            if (index < 0 || index >= vertices) {
                // Stops the process at once, which libFuzzer records together with the input.
                __builtin_trap();
            }
        }
        const auto colors = parsed.Mesh->Colors()->Count();
        // Colours are all or nothing, one for each vertex or none, while normals must match the
        // vertices even in an empty mesh.
        if ((colors != 0 && colors != vertices) || parsed.Mesh->Normals()->Count() != vertices) {
            __builtin_trap();
        }
        if (vertices > 0) {
            (void)ObjImporter::SplitMeshStruct(parsed);
        }
    } catch (const qzr::base::FormatError&) {
    }
    return 0;
}
