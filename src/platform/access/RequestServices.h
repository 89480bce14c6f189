#pragma once

// What the request handlers report to and hand files over to. These services belong to higher libraries
// (the status bar, the message boxes and the localisation of the window, the render-streaming manager, a
// hosting program's framework), which come after the platform; the handlers get them as getters that
// their maker hands in and ask them when they act. An empty getter, or one that answers null, means the
// service is not there: the handler does without it.

#include <functional>

namespace qzr::platform {

class IExternalHttpHost;
class IMessageBoxService;
class IRenderStreamingDownload;
class IStatusBar;
class ITermLocalizer;

struct RequestServices {
    // Localised lead texts of the error reports and titles; without one the term key is shown.
    std::function<const ITermLocalizer*()> Localizer;
    // Where failed requests are shown (unless a request turns that off).
    std::function<IStatusBar*()> StatusBar;
    // Asks before a local file is overwritten; without boxes nothing is overwritten.
    std::function<IMessageBoxService*()> Boxes;
    // A hosting program's framework that carries out HTTP(S) requests instead of the program's own client.
    std::function<IExternalHttpHost*()> Host;
    // Hands a file to the remote client in control of a render-streaming session.
    std::function<IRenderStreamingDownload*()> Streaming;

    const ITermLocalizer* FindLocalizer() const { return Localizer ? Localizer() : nullptr; }
    IStatusBar* FindStatusBar() const { return StatusBar ? StatusBar() : nullptr; }
    IMessageBoxService* FindBoxes() const { return Boxes ? Boxes() : nullptr; }
    IExternalHttpHost* FindHost() const { return Host ? Host() : nullptr; }
    IRenderStreamingDownload* FindStreaming() const { return Streaming ? Streaming() : nullptr; }
};

}  // namespace qzr::platform
