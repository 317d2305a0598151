// PNG files from RGBA8 pixels: screenshots of the window and of offscreen renders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "engine/result.h"

namespace tp {

// Writes width x height RGBA8 pixels, top row first (what GlRenderer::readPixels returns), as
// a PNG file, replacing any file there (through writeFileAtomically, engine/safe_file.h). An error
// when the sizes are not positive, rgba does not hold exactly width * height * 4 bytes, or the file
// cannot be written.
Result<void> writePng(const std::filesystem::path& file, int width, int height,
                      std::span<const std::uint8_t> rgba);

}  // namespace tp
