// libFuzzer target for project files: the container is parsed with the project limits and every object
// of it built, as a load does before anything enters the tree. Any input must end in a tree, an error of
// ours, never a crash, a sanitizer report or an unbounded allocation.

#include <cstdint>
#include <span>
#include <vector>

#include "base/Errors.h"
#include "shared/containers/SerializationContainer.h"
#include "testing/fuzz/FuzzSeeds.h"
#include "trees/FolderObject.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"

namespace {

using namespace qzr::trees;

TreeManager& Manager() {
    static TreeManager* manager = [] {
        RegisterBaseObjectTypes();
        return new TreeManager("Model");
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
    SaveLoadManager projects(Manager());
    try {
        const auto container =
            qzr::shared::SerializationContainer::Parse(std::span(data, size), SaveLoadManager::ReadLimits());
        projects.LoadFromContainerRecursive(container, nullptr);
    } catch (const qzr::base::Error&) {
    }
    return 0;
}
