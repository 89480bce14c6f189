// libFuzzer target for the redirect channel: any bytes handed over its socket as a second instance of the
// program hands over the link the desktop started it with, received by the running program and passed on
// as it passes them: a login redirect to the login (none waits here), any other link to the deep-link
// handler.

#include <cstdint>
#include <string>

#include "api/controller/ApiController.h"
#include "api/controller/ViewerStub.h"
#include "api/links/MobileDeeplinkHandler.h"
#include "platform/auth/RedirectChannel.h"
#include "testing/fuzz/FuzzSeeds.h"

namespace {

const std::filesystem::path& Socket() {
    static const std::filesystem::path socket =
        qzr::testing::ScratchFolder("redirect_channel") / "redirect.socket";
    return socket;
}

qzr::platform::RedirectChannel& Channel() {
    static qzr::platform::RedirectChannel channel(Socket());
    static const bool listening = [] {
        if (!channel.Listen(nullptr)) {
            __builtin_trap();
        }
        return true;
    }();
    (void)listening;
    return channel;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        qzr::testing::WriteSeed(*folder, "login.txt", "qzrapi://auth?code=abc&state=xyz#done");
        qzr::testing::WriteSeed(*folder, "link.txt", "qzrapi:///models/plant?Name=P-101&CMD!Select");
        qzr::testing::WriteSeed(*folder, "no-answer.txt", "qzrapi://auth?");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    qzr::platform::RedirectChannel& channel = Channel();
    if (qzr::platform::RedirectChannel::Send(bytes, Socket())) {
        __builtin_trap();  // the channel listens: the handing over cannot fail
    }
    qzr::api::ViewerStub viewer;
    qzr::api::ApiController controller(viewer);
    qzr::api::MobileDeeplinkHandler links(controller, [](const std::string&) {});
    // The sender has written everything and closed its end before Send returned: the first look takes it,
    // unless it was too long, which the channel drops.
    for (const std::string& url : channel.Receive()) {
        if (url != bytes) {
            __builtin_trap();
        }
        if (qzr::api::MobileDeeplinkHandler::IsLoginRedirect(url)) {
            (void)qzr::platform::RedirectChannel::Deliver(url);
        } else {
            links.Call(url);
        }
    }
    return 0;
}
