#include "engine/render/Screen.h"

#include <utility>

#include "engine/render/RenderTexture.h"

namespace qzr::engine {

namespace {

struct ScreenState {
    std::int32_t width = 640;
    std::int32_t height = 480;
    float dpi = 0.0F;
    std::shared_ptr<RenderTexture> offscreen;
};

ScreenState& State() {
    static ScreenState state;
    return state;
}

}  // namespace

std::int32_t Screen::width() {
    return State().offscreen ? State().offscreen->width() : State().width;
}

std::int32_t Screen::height() {
    return State().offscreen ? State().offscreen->height() : State().height;
}

float Screen::dpi() {
    return State().dpi;
}

void Screen::SetSize(std::int32_t width, std::int32_t height) {
    State().width = width;
    State().height = height;
}

void Screen::setDpi(float dpi) {
    State().dpi = dpi;
}

void Screen::setOffscreenTarget(std::shared_ptr<RenderTexture> target) {
    State().offscreen = std::move(target);
}

RenderTexture* Screen::offscreenTarget() {
    return State().offscreen.get();
}

}  // namespace qzr::engine
