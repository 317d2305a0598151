/*
 * Measures colours in a region of a screenshot and turns each measurement into a verdict with a
 * line of detail. Each check first rounds and clips its region to a Box, which keeps the pixel
 * loops inside the image, and fails early when too little is left to measure. Brightness spread
 * and colour count come from one shared pass; the comparison with the surroundings averages two
 * sets of pixels; the text check needs two passes, as it must know the background before it can
 * find strokes. The image is only read, and its rgba must hold four bytes for each of width *
 * height pixels.
 */
#include "apps/timberpaw-shot-check/shot_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace tp {

namespace {

// A region in whole pixels, clipped to the image.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 exclusive
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    // The empty test comes first because two negative extents would multiply to a positive area.
    long area() const { return empty() ? 0 : static_cast<long>(x1 - x0) * (y1 - y0); }
    bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// Rounds the edges, not the size: x 10.4 with w 5.2 gives 10 to 16, six pixels. A region wholly
// outside has both edges clamped to the same border, so its Box is empty.
Box clip(const ShotImage& image, float x, float y, float w, float h) {
    Box b;
    b.x0 = std::clamp(static_cast<int>(std::lround(x)), 0, image.width);
    b.y0 = std::clamp(static_cast<int>(std::lround(y)), 0, image.height);
    b.x1 = std::clamp(static_cast<int>(std::lround(x + w)), 0, image.width);
    b.y1 = std::clamp(static_cast<int>(std::lround(y + h)), 0, image.height);
    return b;
}

const std::uint8_t* pixel(const ShotImage& image, int x, int y) {
    return image.rgba.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
}

struct Mean {
    double c[3] = {0, 0, 0};
    long n = 0;
    void add(const std::uint8_t* p) {
        for (int i = 0; i < 3; ++i)
            c[i] += p[i];
        ++n;
    }
    double channel(int i) const { return n > 0 ? c[i] / static_cast<double>(n) : 0; }
};

// The arguments reach snprintf as doubles, so patterns may use only floating-point conversions,
// even for counts; text past 159 characters is cut.
std::string format(const char* pattern, double a, double b = 0, double c = 0) {
    char out[160];
    std::snprintf(out, sizeof out, pattern, a, b, c);
    return out;
}

}  // namespace

namespace {

struct Variety {
    double deviation = 0;
    std::size_t colours = 0;
    long pixels = 0;
};

// The brightness deviation and the colours (at 4 bits a channel) inside a box.
Variety varietyIn(const ShotImage& image, const Box& box) {
    double sum = 0, squares = 0;
    long n = 0;
    std::set<int> colours;
    for (int y = box.y0; y < box.y1; ++y) {
        for (int x = box.x0; x < box.x1; ++x) {
            const std::uint8_t* p = pixel(image, x, y);
            const double luma = 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
            sum += luma;
            squares += luma * luma;
            ++n;
            // Keeps the top four bits of each channel, so (200, 100, 50) becomes 12, 6, 3 and near
            // shades count once.
            colours.insert((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
        }
    }
    if (n == 0) return {};
    const double mean = sum / static_cast<double>(n);
    // Variance is the mean square minus the squared mean: half the pixels at 0 and half at 16 give
    // 128 - 64, a deviation of 8. Rounding can push a flat region slightly below zero, which max
    // keeps out of sqrt.
    return {std::sqrt(std::max(0.0, squares / static_cast<double>(n) - mean * mean)),
            colours.size(), n};
}

}  // namespace

ShotVerdict checkVaried(const ShotImage& image) {
    const Variety v = varietyIn(image, clip(image, 0, 0, static_cast<float>(image.width),
                                            static_cast<float>(image.height)));
    if (v.pixels == 0) return {false, "the image is empty"};
    const bool ok = v.deviation >= 8 && v.colours >= 24;
    return {ok, format("brightness deviation %.1f, %.0f colours", v.deviation,
                       static_cast<double>(v.colours))};
}

ShotVerdict checkPicture(const ShotImage& image, const PixelRect& region) {
    const Variety v =
        varietyIn(image, clip(image, region.x, region.y, region.width, region.height));
    if (v.pixels == 0) return {false, "the region lies outside the image"};
    const bool ok = v.deviation >= 8 && v.colours >= 4;
    return {ok, format("brightness deviation %.1f, %.0f colours", v.deviation,
                       static_cast<double>(v.colours))};
}

ShotVerdict checkStandsOut(const ShotImage& image, const PixelRect& region) {
    const Box inside = clip(image, region.x, region.y, region.width, region.height);
    if (inside.empty()) return {false, "the region lies outside the image"};
    // A 200 by 40 region gets a band of 10 pixels.
    const float band = std::clamp(std::min(region.width, region.height) / 4, 6.0f, 40.0f);
    const Box outer = clip(image, region.x - band, region.y - band, region.width + 2 * band,
                           region.height + 2 * band);
    Mean in, around;
    for (int y = outer.y0; y < outer.y1; ++y)
        for (int x = outer.x0; x < outer.x1; ++x)
            (inside.contains(x, y) ? in : around).add(pixel(image, x, y));
    if (around.n == 0) return {false, "the region covers the whole image"};
    double difference = 0;
    // Takes the largest channel difference, so a change of hue at equal brightness still counts.
    for (int i = 0; i < 3; ++i)
        difference = std::max(difference, std::abs(in.channel(i) - around.channel(i)));
    return {difference >= 30,
            format("mean colour differs from its surroundings by %.1f", difference)};
}

ShotVerdict checkText(const ShotImage& image, const PixelRect& region) {
    const Box box = clip(image, region.x, region.y, region.width, region.height);
    // Also stops an empty box, so counts has an entry for max_element and the height divided by
    // below is not zero.
    if (box.area() < 16) return {false, "the region is too small for text"};
    std::map<int, long> counts;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) {
            const std::uint8_t* p = pixel(image, x, y);
            ++counts[(p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3)];
        }
    const auto mode =
        std::max_element(counts.begin(), counts.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    const int common = mode->first;
    // Rebuilds the middle of the winning 8-level bin: red 200 falls in bin 25 and gives 204.
    const int base[3] = {((common >> 10) & 31) * 8 + 4, ((common >> 5) & 31) * 8 + 4,
                         (common & 31) * 8 + 4};
    long strokes = 0, runs = 0;
    for (int y = box.y0; y < box.y1; ++y) {
        // Starts afresh on each row, so a stroke at the right edge does not join one on the next
        // row.
        bool inRun = false;
        for (int x = box.x0; x < box.x1; ++x) {
            const std::uint8_t* p = pixel(image, x, y);
            int far = 0;
            for (int i = 0; i < 3; ++i)
                far = std::max(far, std::abs(p[i] - base[i]));
            const bool stroke = far > 64;
            if (stroke) ++strokes;
            if (stroke && !inRun) ++runs;
            inRun = stroke;
        }
    }
    // With no strokes the mean run is 0, which would pass as thin; the lower limit on share fails
    // that case.
    const double meanRun = runs > 0 ? static_cast<double>(strokes) / static_cast<double>(runs) : 0;
    const double share = static_cast<double>(strokes) / static_cast<double>(box.area());
    // Glyph strokes are thin for their size: a stroke is a tenth to a fifth of the text's
    // height, and a label's rectangle is at least as tall as its text. Scenery or a panel edge
    // behind the region gives long runs instead.
    const double runShare = meanRun / static_cast<double>(box.y1 - box.y0);
    // In a 100 by 20 region, 300 stroke pixels in 100 runs give a share of 0.15 and runs of 3,
    // 0.15 of the height, which passes; runs of 10 would be 0.5 and fail.
    return {share >= 0.003 && share <= 0.60 && runShare <= 0.22,
            format("%.2f%% of the region contrasts with its background, in runs of %.1f pixels "
                   "(%.0f%% of its height)",
                   share * 100, meanRun, runShare * 100)};
}

}  // namespace tp
