#pragma once
#include "app/App.h"

#include <string>
#include <vector>

namespace emberfrost::app {

// The names (without ".png") of the pictures `emberfrost gallery DIR` writes, in the order it writes them.
std::vector<std::string> GalleryShotNames();

// `emberfrost gallery DIR`: plays fixed, seeded scenes of the game without a display (SDL's offscreen
// driver) and writes one PNG of each into DIR (540x960, or options.gallerySize). The same build writes the same pictures.
// Returns 0, or 2 after one message on stderr (no GL, DIR cannot be written, a scene never got there).
int RunGallery(const Options& options);

// Plays the gallery's scenes as RunGallery does, in options.language at options.gallerySize, and lists every text that does not
// show whole in them, one line each ("01_menu: Screens/MenuPanel/Title: \"...\" needs 900x120 px in a box
// of 800x150 px"). Throws std::runtime_error when no offscreen window opens or a scene never gets there.
std::vector<std::string> GalleryTextFaults(const Options& options);

}  // namespace emberfrost::app
