// A saved sketch container read by Python's zipfile and json modules: the archive, its metadata and the
// content as another program finds them.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pid/sketch/SketchPersistence.h"
#include "shared/containers/SerializationContainer.h"
#include "testing/base/RunCommand.h"

namespace qzr::pid::sketch {
namespace {

TEST(SketchPersistencePeerTest, PythonReadsTheSketchContainerAsWritten) {
    SorviPidSketchConfig config;
    config.Identifier = core::Guid::NewGuid();
    auto drawing = std::make_shared<model::SerializationModel::DrawingElement>();
    drawing->FileName = "PID-100.svg";
    drawing->DrawingFolder = "Area 1";
    drawing->DisplayName = "PID-100";
    config.DrawingElement = drawing;
    auto layer = std::make_shared<SorviPidLayerDescriptor>();
    layer->Type = SketchItemType::SorviPidLayer;
    layer->Name = "Valves";
    layer->ObjectId = core::Guid::NewGuid();
    auto rectangle = std::make_shared<RectangleDescriptor>();
    rectangle->Type = SketchItemType::Rectangle;
    rectangle->ObjectId = core::Guid::NewGuid();
    rectangle->Width = 30.5F;
    // The script expects '#FF800080' for this: 0.5 * 255 = 127.5 rounds to 128, hex 80, and the
    // alpha is written last.
    rectangle->Color = math::types::Color(1, 0.5F, 0, 0.5F);
    // Neither item has a layer name of its own; FromConfig gives both "Valves". The script checks
    // the item types in this same order.
    config.Descriptors = {layer, rectangle};
    const core::Guid uid = core::Guid::NewGuid();
    config.CustomPidObjectColors[uid] = "#FF0000FF";
    auto model = DrawingSerializationModel::FromConfig(config);
    // FromConfig leaves this at its default. With a fresh value the script's comparison of content
    // and metadata can't pass just because both are unset.
    model.VersionIdentifier = core::Guid::NewGuid();
    auto container = ToContainer(model, shared::FeatureTypes::SorvipidSketch);
    // ToContainer sets no name, so it is added before the archive is written.
    container->Info->Name = "Valves";

    // The process id keeps test runs at the same time out of each other's directory.
    const auto dir =
        std::filesystem::temp_directory_path() / ("qzr_sketch_peer_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / "sketch.qzrip";
    {
        // The stream closes at the end of this block, so the archive is complete on disk before
        // Python opens it.
        std::ofstream out(path, std::ios::binary);
        container->Serialize(out);
    }
    // A failed assert ends Python with a non-zero status and its message in the output; "ok" is
    // printed only after the last check. The list comparison also fixes the order of the keys.
    const std::string script =
        "import sys, zipfile, json\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "assert z.testzip() is None\n"
        "info = json.loads(z.read('info.json'))\n"
        "assert info['FeatureType'] == 3, info\n"
        "assert (info['MajorVersion'], info['MinorVersion']) == (1, 0), info\n"
        "assert info['Name'] == 'Valves', info\n"
        "d = json.loads(z.read('content.json'))['Drawings']\n"
        "assert len(d) == 1\n"
        "d = d[0]\n"
        "assert list(d) == ['Folder', 'DrawingName', 'SketchColor', 'Items', 'Colors', 'LineWidthFactors',\n"
        "                   'Identifier', 'VersionIdentifier'], list(d)\n"
        "assert d['Identifier'] == info['Identifier'] and d['VersionIdentifier'] == "
        "info['VersionIdentifier']\n"
        "assert (d['Folder'], d['DrawingName'], d['LineWidthFactors']) == ('Area 1', 'PID-100', None)\n"
        "assert [i['Type'] for i in d['Items']] == [9, 5]\n"
        "assert all(i['LayerName'] == 'Valves' for i in d['Items'])\n"
        "assert d['Items'][1]['Width'] == 30.5 and d['Items'][1]['Color'] == '#FF800080'\n"
        "assert d['Colors'] == {sys.argv[2]: '#FF0000FF'}, d['Colors']\n"
        "print('ok')\n";
    const auto scriptPath = dir / "check.py";
    // The temporary stream is closed at the end of the statement, so the script is fully written
    // before it runs.
    std::ofstream(scriptPath) << script;
    int status = 0;
    // The GUID differs in each run, so the script gets it as an argument. The quotes keep paths
    // with spaces whole.
    const auto output = testing::RunCommand(
        "/usr/bin/python3 '" + scriptPath.string() + "' '" + path.string() + "' " + uid.ToString(), status);
    // Removed before the expectations; the output they report is already in memory.
    std::filesystem::remove_all(dir);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("ok"), std::string::npos) << output;
}

}  // namespace
}  // namespace qzr::pid::sketch
