// libFuzzer target for the links the desktop hands to the viewer and the texts read from QR codes: any
// bytes as a link, once on the start screen (the start-up request) and once with a model loaded (a link
// query for it or a refusal of another model), and as a scanned text. Every input must end in batches
// queued, a refusal or a logged parse problem.

#include <cstdint>
#include <string>
#include <string_view>

#include "api/controller/ApiController.h"
#include "api/controller/ViewerStub.h"
#include "api/links/MobileDeeplinkHandler.h"
#include "core/services/Globals.h"
#include "testing/fuzz/FuzzSeeds.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        qzr::testing::WriteSeed(*folder, "query.txt", "qzrapi:///models/plant?Name=P-101&CMD!Select&CMD!Fit");
        qzr::testing::WriteSeed(*folder, "other-model.txt", "qzrapi://C:/other/model?Tag=V-1&Combine=OR");
        qzr::testing::WriteSeed(*folder, "login.txt", "qzrapi://auth?code=abc&state=xyz");
        qzr::testing::WriteSeed(*folder, "scanned.txt",
                                "?Name=P-1&CMD!Color=%23FF0000&CMD!SetCameraView=1!2!3!4!5!6");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string link(reinterpret_cast<const char*>(data), size);
    qzr::api::ViewerStub viewer;
    // The batches stay queued: no frame runs them, and they go with the controller.
    qzr::api::ApiController controller(viewer);
    int refusals = 0;
    qzr::api::MobileDeeplinkHandler handler(controller, [&refusals](const std::string&) { ++refusals; });
    (void)qzr::api::MobileDeeplinkHandler::IsLoginRedirect(link);
    for (const char* loaded : {"", "/models/plant"}) {
        qzr::core::Globals::LoadedProjectPath = loaded;
        handler.Call(link);
    }
    handler.CallScanned(link);
    qzr::core::Globals::LoadedProjectPath.clear();
    return 0;
}
