/*
 * Looks glyphs up in a cache and, on a miss, renders them with SDL2_ttf, trims them to their ink
 * and copies their alpha into a shared coverage image. Fonts are opened lazily per face and size,
 * with the regular face at 24 pixels as the fallback, so open() must succeed before glyphs,
 * metrics or kerning are asked for. When the image cannot grow further, glyph() clears it with the
 * cache and raises the generation count. The dirty flag tells the renderer to upload again and
 * stays set until markUploaded().
 */
#include "backends/gl_render/text_atlas.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cassert>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/log.h"

namespace tp {

namespace {

constexpr int kPadding = 1;  // empty texels around each glyph so filtering never bleeds
constexpr char32_t kReplacement = 0xFFFD;

// Packs the three values into separate bit ranges: character in bits 0 to 23, size from bit 24,
// face from bit 40. Sizes are clamped to 256 before they get here, so they cannot run into the
// face.
std::uint64_t glyphKey(FontFace face, int size, char32_t character) {
    return (static_cast<std::uint64_t>(face) << 40) | (static_cast<std::uint64_t>(size) << 24) |
           static_cast<std::uint64_t>(character & 0xFFFFFF);
}

int fontKey(FontFace face, int size) {
    return (static_cast<int>(face) << 16) | size;
}

}  // namespace

struct TextAtlas::Impl {
    bool ttfStarted = false;
    std::filesystem::path regular;
    std::filesystem::path bold;
    bool boldUsable = false;
    std::unordered_map<int, TTF_Font*> fonts;
    std::unordered_set<int> failed;
    std::unordered_map<std::uint64_t, Glyph> glyphs;

    int height = kInitialAtlasHeight;
    std::vector<std::uint8_t> pixels;
    // Shelf packing: glyphs go left to right along the current shelf, a new shelf starts below
    // the tallest glyph of the current one.
    int shelfX = 0;
    int shelfY = 0;
    int shelfHeight = 0;
    bool dirty = true;
    int generation = 0;
    bool warnedFull = false;

    // Fonts must be closed while SDL2_ttf is still running, so TTF_Quit comes last, and only if
    // TTF_Init succeeded.
    ~Impl() {
        for (auto& [key, font] : fonts)
            TTF_CloseFont(font);
        if (ttfStarted) TTF_Quit();
    }

    // Empties image and cache together, since cached glyphs hold positions in the image. The
    // height is kept, so an atlas that has grown stays grown, and open fonts are untouched.
    void reset() {
        pixels.assign(static_cast<std::size_t>(kAtlasWidth) * static_cast<std::size_t>(height), 0);
        // Four solid texels rather than one: solidTexel() is the corner where they meet, so a
        // linear filter there blends only 255s.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                pixels[static_cast<std::size_t>(y * kAtlasWidth + x)] = 255;
        glyphs.clear();
        // The solid block takes the start of the first shelf.
        shelfX = 2 + kPadding;
        shelfY = 0;
        shelfHeight = 2;
        dirty = true;
    }

    // The returned font belongs to the map and is closed by the destructor. Metrics and kerning
    // come here directly, so the bold fallback is needed here as well as in glyph().
    TTF_Font* font(FontFace face, int size) {
        if (face == FontFace::Bold && !boldUsable) face = FontFace::Regular;
        const int key = fontKey(face, size);
        if (auto it = fonts.find(key); it != fonts.end()) return it->second;
        // open() keeps the regular face at 24 pixels, so there is always a stand-in for a
        // size the font library rejects; the rejection is reported once per face and size.
        TTF_Font* standIn = fonts.at(fontKey(FontFace::Regular, 24));
        if (failed.contains(key)) return standIn;
        const std::filesystem::path& file = face == FontFace::Bold ? bold : regular;
        TTF_Font* opened = TTF_OpenFont(file.c_str(), size);
        if (opened == nullptr) {
            failed.insert(key);
            logWarning("font " + file.string() + " cannot be used at " + std::to_string(size) +
                       " pixels (" + TTF_GetError() + "); using 24 pixels");
            return standIn;
        }
        TTF_SetFontHinting(opened, TTF_HINTING_LIGHT);
        fonts.emplace(key, opened);
        return opened;
    }

    // Finds room for a w x h bitmap; false when the atlas cannot hold it even grown.
    bool place(int w, int h, int& x, int& y) {
        // A glyph wider than a whole row would not fit on a new shelf either, so it is refused
        // before the shelf moves. The widest that fits is 1023 texels plus 1 of padding.
        if (w + kPadding > kAtlasWidth) return false;
        // After a reset, a 10 x 12 glyph lands at (3, 0) and the next starts at x = 14. If the
        // shelf then fills up with nothing taller, the next shelf starts at y = 0 + 12 + 1 = 13.
        if (shelfX + w + kPadding > kAtlasWidth) {
            shelfY += shelfHeight + kPadding;
            shelfX = 0;
            shelfHeight = 0;
        }
        // A loop, since one doubling may not make enough room for a tall glyph.
        while (shelfY + h + kPadding > height) {
            if (height >= kMaxAtlasHeight) return false;
            height *= 2;
            // The width never changes, so existing rows keep their place and stored glyph
            // positions stay valid. The buffer itself may move, so a pointer taken earlier from
            // pixels() must be fetched again.
            pixels.resize(static_cast<std::size_t>(kAtlasWidth) * static_cast<std::size_t>(height),
                          0);
            dirty = true;
        }
        x = shelfX;
        y = shelfY;
        shelfX += w + kPadding;
        shelfHeight = std::max(shelfHeight, h);
        return true;
    }

    // Returns an all-zero glyph for control characters or failed metrics, and one with only its
    // advance when there is nothing to draw. A width of -1 means place() found no room.
    Glyph rasterise(TTF_Font* f, char32_t character) {
        Glyph g;
        if (character < 0x20) return g;
        if (!TTF_GlyphIsProvided32(f, character))
            character = TTF_GlyphIsProvided32(f, kReplacement) ? kReplacement : U'?';
        int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
        if (TTF_GlyphMetrics32(f, character, &minX, &maxX, &minY, &maxY, &advance) != 0) return g;
        g.advance = advance;
        SDL_Surface* surface =
            TTF_RenderGlyph32_Blended(f, character, SDL_Color{255, 255, 255, 255});
        if (surface == nullptr) return g;
        // The surface holds the glyph as a one-character line: its left edge is the pen
        // position moved left by any overhang, its top row the top of the line. Only the inked
        // part goes into the atlas.
        SDL_LockSurface(surface);
        std::vector<std::uint8_t> coverage(static_cast<std::size_t>(surface->w) *
                                           static_cast<std::size_t>(surface->h));
        int inkX0 = surface->w, inkY0 = surface->h, inkX1 = -1, inkY1 = -1;
        for (int y = 0; y < surface->h; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(
                static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
            for (int x = 0; x < surface->w; ++x) {
                Uint8 r, gr, b, a;
                SDL_GetRGBA(row[x], surface->format, &r, &gr, &b, &a);
                // The text is rendered in white, so its shape is in the alpha channel alone; that
                // is the coverage.
                coverage[static_cast<std::size_t>(y * surface->w + x)] = a;
                if (a != 0) {
                    inkX0 = std::min(inkX0, x);
                    inkX1 = std::max(inkX1, x);
                    inkY0 = std::min(inkY0, y);
                    inkY1 = std::max(inkY1, y);
                }
            }
        }
        const int surfaceWidth = surface->w;
        SDL_UnlockSurface(surface);
        SDL_FreeSurface(surface);
        // No texel had ink, as with a space: the advance is kept and no atlas room is used.
        if (inkX1 < 0) return g;

        const int w = inkX1 - inkX0 + 1;
        const int h = inkY1 - inkY0 + 1;
        int ax = 0, ay = 0;
        if (!place(w, h, ax, ay)) {
            g.width = -1;  // tells the caller the atlas is full
            return g;
        }
        // Copied row by row, because the surface and the atlas have different row lengths.
        for (int y = 0; y < h; ++y)
            std::copy_n(&coverage[static_cast<std::size_t>((inkY0 + y) * surfaceWidth + inkX0)], w,
                        &pixels[static_cast<std::size_t>((ay + y) * kAtlasWidth + ax)]);
        g.atlasX = ax;
        g.atlasY = ay;
        g.width = w;
        g.height = h;
        // With minX = -2 the surface starts 2 pixels left of the pen, so ink in column 0 gives -2.
        // With minX = 3 it starts at the pen, and ink in column 3 gives 3.
        g.offsetX = std::min(0, minX) + inkX0;
        g.offsetY = inkY0;
        dirty = true;
        return g;
    }
};

TextAtlas::TextAtlas() : impl_(std::make_unique<Impl>()) {
    impl_->reset();
}

TextAtlas::~TextAtlas() = default;

// After a failure no font is held, so isOpen() stays false and open() may be tried again;
// ttfStarted keeps the library from being started twice.
Result<void> TextAtlas::open(const std::filesystem::path& regular,
                             const std::filesystem::path& bold) {
    assert(!isOpen());
    if (!impl_->ttfStarted) {
        if (TTF_Init() != 0)
            return makeError(std::string("SDL2_ttf did not start: ") + TTF_GetError());
        impl_->ttfStarted = true;
    }
    impl_->regular = regular;
    TTF_Font* probe = TTF_OpenFont(regular.c_str(), 24);
    if (probe == nullptr)
        return makeError("font " + regular.string() + " cannot be opened: " + TTF_GetError());
    impl_->fonts.emplace(fontKey(FontFace::Regular, 24), probe);
    if (!bold.empty()) {
        if (TTF_Font* b = TTF_OpenFont(bold.c_str(), 24)) {
            impl_->bold = bold;
            impl_->boldUsable = true;
            impl_->fonts.emplace(fontKey(FontFace::Bold, 24), b);
        }
    }
    return {};
}

bool TextAtlas::isOpen() const {
    return !impl_->fonts.empty();
}

bool TextAtlas::hasBold() const {
    return impl_->boldUsable;
}

const Glyph& TextAtlas::glyph(FontFace face, int pixelSize, char32_t character) {
    assert(isOpen());
    const int size = std::clamp(pixelSize, 1, kMaxPixelSize);
    // Resolved before the key is made, so bold and regular requests share one cached glyph when
    // there is no bold face.
    if (face == FontFace::Bold && !impl_->boldUsable) face = FontFace::Regular;
    const std::uint64_t key = glyphKey(face, size, character);
    if (auto it = impl_->glyphs.find(key); it != impl_->glyphs.end()) return it->second;
    TTF_Font* f = impl_->font(face, size);
    Glyph g = impl_->rasterise(f, character);
    if (g.width < 0) {
        // Full even at its largest: start afresh. Text drawn this frame with older positions
        // is redrawn by the renderer, which watches generation().
        if (!impl_->warnedFull) {
            impl_->warnedFull = true;
            logWarning("text atlas full at " + std::to_string(kAtlasWidth) + " x " +
                       std::to_string(impl_->height) + " texels; clearing it");
        }
        impl_->reset();
        ++impl_->generation;
        g = impl_->rasterise(f, character);
        // Still no room in an empty atlas: the glyph is cached as blank with its advance, so the
        // text keeps its spacing.
        if (g.width < 0) g = Glyph{0, 0, 0, 0, 0, 0, g.advance};
    }
    return impl_->glyphs.emplace(key, g).first->second;
}

FontMetrics TextAtlas::metrics(FontFace face, int pixelSize) {
    assert(isOpen());
    TTF_Font* f = impl_->font(face, std::clamp(pixelSize, 1, kMaxPixelSize));
    return {TTF_FontHeight(f), TTF_FontAscent(f), TTF_FontLineSkip(f)};
}

int TextAtlas::kerning(FontFace face, int pixelSize, char32_t previous, char32_t current) {
    assert(isOpen());
    // Zero stands for no previous character, as at the start of a line.
    if (previous == 0) return 0;
    TTF_Font* f = impl_->font(face, std::clamp(pixelSize, 1, kMaxPixelSize));
    return TTF_GetFontKerningSizeGlyphs32(f, previous, current);
}

int TextAtlas::width() const {
    return kAtlasWidth;
}

int TextAtlas::height() const {
    return impl_->height;
}

const std::uint8_t* TextAtlas::pixels() const {
    return impl_->pixels.data();
}

bool TextAtlas::dirty() const {
    return impl_->dirty;
}

void TextAtlas::markUploaded() {
    impl_->dirty = false;
}

int TextAtlas::generation() const {
    return impl_->generation;
}

std::size_t TextAtlas::glyphCount() const {
    return impl_->glyphs.size();
}

}  // namespace tp
