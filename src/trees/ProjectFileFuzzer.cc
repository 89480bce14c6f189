// libFuzzer target for project files: the container is parsed with the project limits and every object
// of it built, as a load does before anything enters the tree. Any input must end in a tree, an error of
// ours, never a crash, a sanitizer report or an unbounded allocation.

#include <cstdint>
#include <span>
#include <vector>

#include "testing/fuzz/FuzzSeeds.h"
#include "trees/FolderObject.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/ProjectFuzzing.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"

namespace {

using namespace qzr::trees;

TreeManager& Manager() {
    static TreeManager* manager = [] {
        // The kinds live as long as the tree that reads with them: the whole run.
        auto* kinds = new ObjectTypeRegistry();
        RegisterBaseObjectTypes(*kinds);
        return new TreeManager("Model", *kinds);
    }();
    return *manager;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        auto& manager = Manager();
        auto folderObject =
            manager.AddNewObject(manager.DocumentRoot(), ObjectTypes::Folder, std::string("N"));
        manager.AddNewObject(folderObject, ObjectTypes::Folder, std::string("n"));
        auto file = Make<FileObject>("pdf", std::vector<std::uint8_t>{'%', 'P', 'D', 'F'}, "report.pdf");
        manager.LoadIntoTree(file, false, true);
        file->SetParent(folderObject);
        SaveLoadManager projects(manager);
        qzr::testing::WriteSeed(*folder, "project", projects.SaveToBytes(manager.DocumentRoot()));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qzr::trees::fuzzing::LoadProjectInput(Manager(), std::span(data, size));
    return 0;
}
