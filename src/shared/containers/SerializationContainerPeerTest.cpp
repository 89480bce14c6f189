// Our containers checked by the system's unzip and by Python's zipfile module.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "shared/containers/SerializationContainer.h"
#include "testing/base/RunCommand.h"

namespace qzr::shared {
namespace {

using testing::RunCommand;

// Builds one container with a file, a preview and a nested container, writes it to disk and lets
// two independent zip readers judge it. The checks are EXPECT rather than ASSERT, so a failed one
// still lets the run reach the removal of the folder at the end.
TEST(SerializationContainerPeerTest, UnzipAndZipfileAcceptOurContainersAndTheirNestedOnes) {
    SerializationContainer root;
    root.Info = Metadata{};
    root.Info->FeatureType = FeatureTypes::Files;
    root.Content = "{}";
    root.FileDependencies.insert({"drawing name.pdf", std::vector<std::uint8_t>(50000, 'p')});
    root.PreviewFiles.insert({"default.jpg", {1, 2, 3}});
    auto nested = std::make_shared<SerializationContainer>();
    nested->Info = Metadata{};
    nested->Content = "{\"a\":1}";
    nested->FileDependencies.insert({"f.txt", {'x'}});
    root.Dependencies.insert({"Sketch(1)", nested});

    const auto dir = std::filesystem::temp_directory_path() / "qzr_container_peer";
    std::filesystem::create_directories(dir);
    const auto path = dir / "project.qzrf";
    {
        // The stream has a block of its own so that it is flushed and closed before unzip opens
        // the file.
        std::ofstream out(path, std::ios::binary);
        root.Serialize(out);
    }
    int status = 0;
    auto output = RunCommand("unzip -t '" + path.string() + "'", status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("No errors detected"), std::string::npos) << output;

    // A failed assert ends the script with a nonzero status. The nested container is opened
    // straight from the bytes of its entry, and testzip returns None when its entries match their
    // checksums.
    const std::string script =
        "import sys, zipfile, io, json\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "print([i.filename for i in z.infolist()])\n"
        "assert all(i.compress_type == zipfile.ZIP_DEFLATED for i in z.infolist())\n"
        "assert json.loads(z.read('info.json'))['FeatureType'] == 21\n"
        "n = zipfile.ZipFile(io.BytesIO(z.read('containers/Sketch(1)')))\n"
        "assert n.testzip() is None\n"
        "assert n.read('content.json') == b'{\"a\":1}'\n"
        "print([i.filename for i in n.infolist()])\n";
    const auto scriptPath = dir / "check.py";
    // The unnamed stream is destroyed at the end of this statement, so the script is complete on
    // disk before Python starts.
    std::ofstream(scriptPath) << script;
    output = RunCommand("/usr/bin/python3 '" + scriptPath.string() + "' '" + path.string() + "'", status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("['info.json', 'content.json', 'files/drawing name.pdf', 'previews/default.jpg', "
                          "'containers/Sketch(1)']"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("['info.json', 'content.json', 'files/f.txt']"), std::string::npos) << output;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qzr::shared
