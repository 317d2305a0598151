/*
 * Checks the pixel buffer against its stated size, encodes it to PNG in memory and only then
 * touches the disk, so a failed check or encoding leaves an existing file as it was.
 */
#include "backends/gl_render/png_writer.h"

#include <stb/stb_image_write.h>

#include <string>

#include "engine/safe_file.h"

namespace tp {

Result<void> writePng(const std::filesystem::path& file, int width, int height,
                      std::span<const std::uint8_t> rgba) {
    if (width <= 0 || height <= 0)
        return makeError("PNG " + file.string() + ": the image size " + std::to_string(width) +
                         " x " + std::to_string(height) + " is not positive");
    // Widened before multiplying, as the product can exceed int: 40000 x 20000 x 4 is
    // 3,200,000,000. The sign check must come first, since a negative size would convert to a huge
    // unsigned one.
    const std::size_t expected =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    if (rgba.size() != expected)
        return makeError("PNG " + file.string() + ": " + std::to_string(rgba.size()) +
                         " bytes of pixels for a " + std::to_string(width) + " x " +
                         std::to_string(height) + " RGBA image, which needs " +
                         std::to_string(expected));
    // Encoded in memory and written in one go through the safe writer: a link at the path is
    // replaced, never followed, and a crash leaves no half picture.
    std::string png;
    // Captures nothing, so it converts to the plain function pointer stb takes; the string arrives
    // through context.
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<std::size_t>(size));
    };
    // The last argument is the row stride in bytes: rows are unpadded, so 3 pixels take 12.
    if (stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4) == 0)
        return makeError("PNG " + file.string() + ": the picture could not be encoded");
    if (auto written = writeFileAtomically(file, png); !written)
        return makeError("PNG " + file.string() + ": the file could not be written (" +
                         written.error().message + ")");
    return {};
}

}  // namespace tp
