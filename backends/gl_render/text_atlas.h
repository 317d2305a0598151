// TextAtlas: the glyphs of the UI's fonts, rasterised once per face, size and character with
// SDL2_ttf and packed into one coverage image that the renderer keeps as a texture.
//
// The image is kAtlasWidth texels wide and grows downwards (doubling, up to kMaxAtlasHeight) as
// glyphs are added; when even that is full it is cleared and generation() goes up, so glyph
// positions taken before then must be taken again. The top-left 2 x 2 texels are solid (coverage
// 255): flat shapes sample them, so shapes and text share the texture.
//
// Not thread-safe; main thread only. Cost: a glyph seen before is a hash look-up; a new one is
// rasterised once (a fraction of a millisecond).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "engine/math.h"
#include "engine/result.h"

namespace tp {

enum class FontFace { Regular, Bold };

struct Glyph {
    // Where the glyph's coverage sits in the atlas, in texels; width and height are 0 for a
    // glyph without ink (a space).
    int atlasX = 0;
    int atlasY = 0;
    int width = 0;
    int height = 0;
    // From the pen position at the top of the line to the bitmap's top-left corner, in pixels.
    int offsetX = 0;
    int offsetY = 0;
    // How far the pen moves after the glyph, in pixels.
    int advance = 0;
};

struct FontMetrics {
    int height = 0;    // pixels from the top of a line to the bottom of its lowest descender
    int ascent = 0;    // pixels from the top of a line to its baseline
    int lineSkip = 0;  // pixels from one line's top to the next one's
};

class TextAtlas {
  public:
    static constexpr int kAtlasWidth = 1024;
    static constexpr int kInitialAtlasHeight = 256;
    static constexpr int kMaxAtlasHeight = 2048;
    // Sizes are clamped to 1..kMaxPixelSize pixels.
    static constexpr int kMaxPixelSize = 256;

    TextAtlas();
    ~TextAtlas();
    TextAtlas(const TextAtlas&) = delete;
    TextAtlas& operator=(const TextAtlas&) = delete;

    // Opens the regular face (required) and the bold one (optional: an empty path or a file
    // that cannot be opened leaves bold text in the regular face). Fails with the file's name
    // when the regular face cannot be opened or SDL2_ttf cannot start.
    Result<void> open(const std::filesystem::path& regular, const std::filesystem::path& bold);
    bool isOpen() const;
    bool hasBold() const;

    // The glyph of a character; a character the font lacks shows as U+FFFD (or '?'), control
    // characters as nothing. The reference stays valid until the next call.
    const Glyph& glyph(FontFace face, int pixelSize, char32_t character);
    FontMetrics metrics(FontFace face, int pixelSize);
    // The pen adjustment between two characters, in pixels (usually 0 or negative).
    int kerning(FontFace face, int pixelSize, char32_t previous, char32_t current);

    // The coverage image: width() x height() bytes, row by row from the top.
    int width() const;
    int height() const;
    const std::uint8_t* pixels() const;
    // The centre of the solid block, in texels.
    Vec2 solidTexel() const { return {1, 1}; }
    // True when pixels changed since the last markUploaded().
    bool dirty() const;
    void markUploaded();
    // Goes up each time the atlas was cleared because it was full.
    int generation() const;
    // Glyphs held now, of every face and size.
    std::size_t glyphCount() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tp
