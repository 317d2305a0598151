// What timberpaw-shot-check looks for in a screenshot. The checks compare colours, not exact
// pixels, so they hold whatever the renderer's look is: a region is given in image pixels
// (origin top-left, y down), clipped to the image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/layout.h"

namespace tp {

struct ShotImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // top row first
};

// The outcome of one check: passed, and what was measured, for the report line.
struct ShotVerdict {
    bool ok = false;
    std::string detail;
};

// Not one flat picture: the brightness varies (standard deviation of at least 8 of 255) and
// at least 24 colours (at 4 bits a channel) appear.
ShotVerdict checkVaried(const ShotImage& image);

// The region holds a picture, not one flat colour (a placeholder square): its brightness varies
// (standard deviation of at least 8 of 255) and at least 4 colours (at 4 bits a channel) appear.
ShotVerdict checkPicture(const ShotImage& image, const PixelRect& region);

// The region's mean colour differs by at least 30 of 255 in some channel from the mean of the
// band around it (a quarter of the region's smaller side wide, 6 to 40 pixels). A region that
// covers the whole image has no surroundings and fails.
ShotVerdict checkStandsOut(const ShotImage& image, const PixelRect& region);

// Text strokes inside the region: between 0.3% and 60% of its pixels differ by more than 64 of
// 255 in some channel from the region's most common colour, and they are thin the way glyph
// strokes are: along a row, their runs average at most 22% of the region's height.
ShotVerdict checkText(const ShotImage& image, const PixelRect& region);

}  // namespace tp
