#pragma once

// The built-in figures and vehicles as templates under their resource keys: a coloured block of the
// figure's size with a box collider, the avatar component with its step, body and camera numbers, a
// movement anchor at eye height and the clips "idle" and "walk".

namespace qzr::tools {

void RegisterAvatarFigures();
void UnregisterAvatarFigures();

}  // namespace qzr::tools
