// The UI renderer drawing real scenes into an offscreen framebuffer, read back pixel by pixel.
// Coordinates in these tests are framebuffer pixels with y down unless they say UI.
#include "backends/gl_render/ui_renderer.h"

#include <dlfcn.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "backends/gl_render/offscreen_context.h"
#include "engine/log.h"
#include "engine/minimap/current_minimap.h"
#include "engine/minimap/minimap_item.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/register_ui.h"
#include "engine/ui/screen.h"
#include "engine/ui/ui_focus.h"
#include "engine/world.h"
#include "tests/support/log_capture.h"
#include "tests/support/scene_loading.h"

namespace tp {
namespace {

using test::LogCapture;

// start() skips the test when this font is absent; the ink checks below are about text drawn with
// it.
const std::filesystem::path kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kPanelScene = TP_TEST_FIXTURES "/ui_panel.json";

// Channels run from 0 to 255. Equality is exact and includes alpha, so the frame comparisons below
// have no tolerance.
struct Pixel {
    int r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Pixel&) const = default;
};

// A read-back framebuffer, rows from the top.
class Frame {
  public:
    // Reads the framebuffer bound in the current context, so that context must be current and
    // drawing finished with.
    Frame(int width, int height) : width_(width), height_(height) {
        std::vector<std::uint8_t> raw(static_cast<std::size_t>(width * height * 4));
        // Rows are packed without padding whatever was set before, because the copy below counts
        // exactly width * 4 bytes a row.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
        rgba_.resize(raw.size());
        const std::size_t row = static_cast<std::size_t>(width) * 4;
        // OpenGL returns the bottom row first. At height 720, row 0 here is copied from raw row
        // 719.
        for (int y = 0; y < height; ++y)
            std::copy_n(&raw[static_cast<std::size_t>(height - 1 - y) * row], row,
                        &rgba_[static_cast<std::size_t>(y) * row]);
    }
    int width() const { return width_; }
    int height() const { return height_; }
    // There is no range check: x and y must lie inside the frame.
    Pixel at(int x, int y) const {
        const std::uint8_t* p = &rgba_[(static_cast<std::size_t>(y) * width_ + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // Compares the bytes, not the dimensions, so it is meant for frames of one size.
    bool operator==(const Frame& other) const { return rgba_ == other.rgba_; }

  private:
    int width_;
    int height_;
    std::vector<std::uint8_t> rgba_;
};

// An axis-aligned box of pixels, max exclusive.
struct Box {
    // slack widens the box on all four sides: 10..20 with a slack of 1 accepts 9 to 20 inclusive.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool contains(int x, int y, int slack = 0) const {
        return x >= x0 - slack && x < x1 + slack && y >= y0 - slack && y < y1 + slack;
    }
    int area() const { return (x1 - x0) * (y1 - y0); }
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "[" << b.x0 << ".." << b.x1 << " x " << b.y0 << ".." << b.y1 << ")";
}

// The pixels that differ between two frames: how many, and the box around them.
struct Difference {
    // The bounds start inside out, so the first differing pixel sets all four edges. With a count
    // of 0 they stay that way and describe nothing.
    int count = 0;
    Box bounds{1 << 30, 1 << 30, -1, -1};
    // Checking the two extreme corners is enough for an axis-aligned box; the -1 turns the
    // exclusive maximum into the last pixel. No difference at all passes too, so tests that expect
    // something drawn check count as well.
    bool allInside(const Box& box, int slack) const {
        return count == 0 || (box.contains(bounds.x0, bounds.y0, slack) &&
                              box.contains(bounds.x1 - 1, bounds.y1 - 1, slack));
    }
};

// Both frames must have the same size, since the loops follow the first. A single change at (5, 7)
// gives the bounds 5..6 x 7..8.
Difference difference(const Frame& a, const Frame& b) {
    Difference d;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.at(x, y) == b.at(x, y)) continue;
            ++d.count;
            d.bounds.x0 = std::min(d.bounds.x0, x);
            d.bounds.y0 = std::min(d.bounds.y0, y);
            d.bounds.x1 = std::max(d.bounds.x1, x + 1);
            d.bounds.y1 = std::max(d.bounds.y1, y + 1);
        }
    }
    return d;
}

// Channel averages on the 0 to 255 scale. Saturation is the spread between the strongest and
// weakest channel, so it is 0 for any grey.
struct Mean {
    double r = 0, g = 0, b = 0;
    double luminance() const { return 0.30 * r + 0.59 * g + 0.11 * b; }
    double saturation() const { return std::max({r, g, b}) - std::min({r, g, b}); }
};

// The box must lie inside the frame and hold at least one pixel, because the sums are divided by
// its area.
Mean meanOf(const Frame& f, const Box& box) {
    Mean m;
    for (int y = box.y0; y < box.y1; ++y) {
        for (int x = box.x0; x < box.x1; ++x) {
            const Pixel p = f.at(x, y);
            m.r += p.r;
            m.g += p.g;
            m.b += p.b;
        }
    }
    const double n = box.area();
    return {m.r / n, m.g / n, m.b / n};
}

template <class Pred>
int countIn(const Frame& f, const Box& box, Pred pred) {
    int n = 0;
    for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x)
            if (pred(f.at(x, y))) ++n;
    return n;
}

// The margins allow slight blending but leave out half-covered edge pixels. The clear colour,
// about (51, 153, 230), counts as neither red nor green.
bool isRed(const Pixel& p) {
    return p.r > 200 && p.g < 60 && p.b < 60;
}

bool isGreen(const Pixel& p) {
    return p.g > 200 && p.r < 60 && p.b < 60;
}

// Mesa unloads its driver module when the last EGL display shuts down. What the driver keeps in
// its own globals then looks unreferenced to the leak checker, which can no longer name the
// unloaded module to match a suppression either. Marking the loaded driver modules as never
// unloaded keeps them scanned; it changes nothing else.
void keepGraphicsDriversLoaded() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) {
            // The driver modules are recognised by the directory in their path. The callback only
            // collects names; the modules are reopened after the walk.
            if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "/dri/") != nullptr)
                static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
            // Returning 0 keeps the iteration going; any other value would end it at this module.
            return 0;
        },
        &drivers);
    // RTLD_NOLOAD loads nothing new and just finds a module already in the process, which lets
    // RTLD_NODELETE be added to it. That is why this has to run after a context has been created.
    for (const std::string& driver : drivers)
        dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

// One offscreen framebuffer with a renderer and a world, on a ScaledScreen of its size.
class UiRenderTest : public ::testing::Test {
  protected:
    // False (and the test should skip) when there is no offscreen OpenGL or no font. Called
    // again, it replaces the framebuffer and the renderer and keeps the world.
    bool start(int width, int height) {
        // An unmet requirement leaves a reason in skipReason_. A renderer that fails to initialise
        // returns false with no reason, which START_OR_SKIP turns into a failure instead of a
        // skip.
        if (!std::filesystem::exists(kFont)) {
            skipReason_ = "the DejaVu font is not installed";
            return false;
        }
        // On a second call the old renderer is destroyed first, with its own context current,
        // because the OpenGL objects it releases belong to that context. Only then can the context
        // go.
        if (context_) context_->makeCurrent();
        renderer_.reset();
        context_.reset();
        context_ = OffscreenContext::create(width, height);
        if (!context_) {
            skipReason_ = "no offscreen OpenGL 3.3 context (EGL) on this machine";
            return false;
        }
        keepGraphicsDriversLoaded();
        screen_.setFramebufferSize(width, height);
        // The scope is made once and refers to screen_, so a later call only has to change the
        // framebuffer size.
        if (!scope_) scope_ = std::make_unique<ScreenScope>(screen_);
        renderer_ = std::make_unique<UiRenderer>();
        return renderer_->init(kFont);
    }

    // The renderer goes while its context is current, and before the world whose buttons it may
    // point to. The context goes last. Leaving this to the member destructors would not make the
    // context current first.
    void TearDown() override {
        if (context_) context_->makeCurrent();
        renderer_.reset();
        world_.reset();
        scope_.reset();
        context_.reset();
    }

    // The types are registered before loading because the scene file refers to components by name.
    // A load error is recorded with its text, and the false result lets the caller stop with
    // ASSERT_TRUE.
    bool loadPanelScene() {
        registerUiTypes();
        const std::string error = test::loadSceneFile(*world_, kPanelScene);
        if (!error.empty()) ADD_FAILURE() << error;
        return error.empty();
    }

    // Clears to the same colour as blank(), so a difference between the two frames is exactly what
    // the UI drew. The frame is read back before anything else can draw over it.
    Frame render() {
        glClearColor(0.2f, 0.6f, 0.9f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        renderer_->draw(*world_, context_->width(), context_->height());
        glFinish();
        return Frame(context_->width(), context_->height());
    }

    Frame blank() {
        glClearColor(0.2f, 0.6f, 0.9f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFinish();
        return Frame(context_->width(), context_->height());
    }

    // A missing object is recorded as a failure without ending the test, and null is returned. An
    // object without that component also gives null, but no failure here.
    template <class T>
    T* find(const char* path) {
        SceneObject* o = world_->findByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return o != nullptr ? o->getComponent<T>() : nullptr;
    }

    std::string skipReason_;
    std::unique_ptr<OffscreenContext> context_;
    ScaledScreen screen_;
    std::unique_ptr<ScreenScope> scope_;
    // Created with the fixture, not in start(), so objects and pointers to them outlive a change
    // of framebuffer size.
    std::unique_ptr<World> world_ = std::make_unique<World>();
    std::unique_ptr<UiRenderer> renderer_;
};

// GTEST_SKIP and ASSERT_TRUE return from the function they stand in, so this has to be a macro: in
// a helper they would leave only the helper. The skip reason is looked at first because started is
// false in that case too.
#define START_OR_SKIP(w, h)                                        \
    do {                                                           \
        const bool started = start(w, h);                          \
        if (!skipReason_.empty()) GTEST_SKIP() << skipReason_;     \
        ASSERT_TRUE(started) << "the renderer did not initialise"; \
    } while (false)

// Rectangles of the fixture scene at 1280 x 720 (framebuffer pixels, y down).
constexpr Box kPanel{340, 160, 940, 560};
// The panel is 600 x 400 centred on the screen: (1280 - 600) / 2 = 340 and (720 - 400) / 2 = 160.
// The title, button and story lie inside it; the cooldown and the progress bar sit 40 pixels from
// the bottom corners.
constexpr Box kTitle{390, 180, 890, 260};
constexpr Box kPlayButton{390, 420, 610, 500};
constexpr Box kStory{670, 400, 890, 520};
constexpr Box kCooldown{40, 560, 160, 680};
constexpr Box kProgress{1040, 640, 1240, 680};

TEST_F(UiRenderTest, DrawsThePanelAndItsCanvasesInSortOrder) {
    START_OR_SKIP(1280, 720);
    ASSERT_TRUE(loadPanelScene());
    const Frame background = blank();
    const Frame f = render();
    // Inside the panel, clear of its children, the panel covers the background; outside it
    // nothing is drawn.
    EXPECT_NE(f.at(500, 340), background.at(500, 340));
    // This point is 20 pixels in from the panel's bottom-left corner, so it also shows that the
    // panel reaches that far.
    EXPECT_NE(f.at(360, 540), background.at(360, 540));
    EXPECT_EQ(f.at(200, 300), background.at(200, 300));
    EXPECT_EQ(f.at(1000, 300), background.at(1000, 300));
    // The badge canvas comes first in the file but sorts above the panel's canvas.
    const Pixel badge = f.at(370, 190);
    // The badge covers 340..400 x 160..220, which overlaps the panel's top-left corner. Blue here
    // means that it was drawn after the panel.
    EXPECT_GT(badge.b, 220);
    EXPECT_LT(badge.r, 30);
    EXPECT_LT(badge.g, 30);
}

TEST_F(UiRenderTest, DisabledCanvasesDrawNothing) {
    START_OR_SKIP(1280, 720);
    ASSERT_TRUE(loadPanelScene());
    const Frame background = blank();
    find<Canvas>("/Canvas")->setEnabled(false);
    const Frame onlyBadge = render();
    const Difference d = difference(onlyBadge, background);
    EXPECT_TRUE(d.allInside({340, 160, 400, 220}, 0)) << d.bounds;
    // The badge is 60 x 60, or 3600 pixels, so most of it must have been drawn; the bounds check
    // alone would accept an empty frame.
    EXPECT_GT(d.count, 3000);
    find<Canvas>("/Badges")->setEnabled(false);
    // With both canvases off the frame must match the cleared one bit for bit.
    EXPECT_TRUE(render() == background);
}

TEST_F(UiRenderTest, LabelTextStaysInsideItsRectangle) {
    START_OR_SKIP(1280, 720);
    ASSERT_TRUE(loadPanelScene());
    const Frame withTitle = render();
    // Drawing the same scene with the text removed leaves just the title's ink in the difference,
    // whatever lies behind it.
    find<Label>("/Canvas/Panel/Title")->setText("");
    const Frame withoutTitle = render();
    const Difference title = difference(withTitle, withoutTitle);
    EXPECT_GT(title.count, 400);
    EXPECT_TRUE(title.allInside(kTitle, 0)) << title.bounds;
    // Centred: the ink is about as far from either side.
    EXPECT_NEAR(title.bounds.x0 - kTitle.x0, kTitle.x1 - title.bounds.x1, 4);

    // A long story wraps into several lines, all within the label's rectangle.
    auto* story = find<Label>("/Canvas/Panel/Story");
    story->setText("The wolf follows the river down to the old oak by the lake.");
    // The frame without the title serves as the baseline, since the title is still empty here and
    // only the story has changed.
    const Difference wrapped = difference(render(), withoutTitle);
    EXPECT_TRUE(wrapped.allInside(kStory, 0)) << wrapped.bounds;
    // The ink must be taller than 60 pixels, which shows that the text wrapped instead of running
    // on in one line.
    EXPECT_GT(wrapped.bounds.y1 - wrapped.bounds.y0, 3 * 20) << "fewer than three lines";
}

struct AlignCase {
    TextAlignment alignment;
    const char* name;
};

class LabelAlignment : public UiRenderTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(LabelAlignment, PutsTheLineWhereAsked) {
    START_OR_SKIP(1280, 720);
    ASSERT_TRUE(loadPanelScene());
    auto* story = find<Label>("/Canvas/Panel/Story");
    // Taken before the story's text is set, so the difference below is the ink of "Go" and nothing
    // else.
    const Frame empty = render();
    story->setText("Go");
    story->setAlignment(GetParam().alignment);
    const Difference d = difference(render(), empty);
    ASSERT_GT(d.count, 50);
    EXPECT_TRUE(d.allInside(kStory, 0)) << d.bounds;
    const int centre = (d.bounds.x0 + d.bounds.x1) / 2;
    switch (GetParam().alignment) {
        case TextAlignment::Left:
            // Glyphs need not touch the edge of their advance box, hence a few pixels of play
            // instead of an exact match.
            EXPECT_LE(d.bounds.x0 - kStory.x0, 3);
            break;
        case TextAlignment::Center:
            EXPECT_NEAR(centre, (kStory.x0 + kStory.x1) / 2, 3);
            break;
        case TextAlignment::Right:
            EXPECT_LE(kStory.x1 - d.bounds.x1, 3);
            break;
    }
    // Vertically centred in the rectangle.
    EXPECT_NEAR((d.bounds.y0 + d.bounds.y1) / 2, (kStory.y0 + kStory.y1) / 2, 6);
}

INSTANTIATE_TEST_SUITE_P(Table, LabelAlignment,
                         ::testing::Values(AlignCase{TextAlignment::Left, "left"},
                                           AlignCase{TextAlignment::Center, "center"},
                                           AlignCase{TextAlignment::Right, "right"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiRenderTest, ButtonStatesLookDifferent) {
    START_OR_SKIP(1280, 720);
    ASSERT_TRUE(loadPanelScene());
    auto* button = find<Button>("/Canvas/Panel/PlayButton");
    const Mean normal = meanOf(render(), kPlayButton);

    // Being pressed is state of the renderer, not of the button. It is cleared again before the
    // disabled state is drawn, so each average shows one state alone.
    renderer_->setPressedButton(button);
    const Mean pressed = meanOf(render(), kPlayButton);
    renderer_->setPressedButton(nullptr);

    button->setInteractable(false);
    const Mean disabled = meanOf(render(), kPlayButton);

    // On the 0 to 255 scale, pressing must darken the whole button by more than 20 on average, its
    // label included.
    EXPECT_LT(pressed.luminance(), normal.luminance() - 20);
    EXPECT_LT(disabled.saturation(), normal.saturation() / 2) << "a disabled button is greyed";
    // Summed over the channels, the change must exceed 40, so a disabled button also differs
    // clearly from a normal one and is not just less colourful.
    EXPECT_GT(std::abs(disabled.r - normal.r) + std::abs(disabled.g - normal.g) +
                  std::abs(disabled.b - normal.b),
              40);
}

TEST_F(UiRenderTest, FocusedButtonIsOutlined) {
    START_OR_SKIP(1280, 720);
    ASSERT_TRUE(loadPanelScene());
    const Frame unfocused = render();
    // Frame has no default constructor, so this starts as a copy and is replaced inside the block.
    Frame focused = unfocused;
    {
        // The focus exists only within this block: the outline is drawn while the object lives,
        // and the last check renders again after it has gone.
        UiFocus focus(*world_);
        ASSERT_EQ(focus.focused(), find<Button>("/Canvas/Panel/PlayButton"));
        focused = render();
    }
    const Difference d = difference(focused, unfocused);
    // A frame a few pixels outside the button, and nothing else.
    const Box outline{kPlayButton.x0 - 8, kPlayButton.y0 - 8, kPlayButton.x1 + 8,
                      kPlayButton.y1 + 8};
    EXPECT_TRUE(d.allInside(outline, 0)) << d.bounds;
    const Box inside{kPlayButton.x0, kPlayButton.y0, kPlayButton.x1, kPlayButton.y1};
    // The bounds check sees only the outer extent of the change, so pixels inside the button are
    // counted separately.
    int changedInside = 0;
    for (int y = inside.y0; y < inside.y1; ++y)
        for (int x = inside.x0; x < inside.x1; ++x)
            if (!(focused.at(x, y) == unfocused.at(x, y))) ++changedInside;
    EXPECT_EQ(changedInside, 0) << "the button itself looks the same";
    // The button is 220 x 80. A frame 4 pixels thick along its four sides covers 2 * 4 * (220 +
    // 80) = 2400 pixels, and the outline must cover more.
    EXPECT_GT(d.count, 2 * 4 * (220 + 80));
    // Sampled 5 pixels left of the button at mid-height, (385, 460), where the outline should be
    // yellow: strong red and green, little blue.
    const Pixel left = focused.at(kPlayButton.x0 - 5, (kPlayButton.y0 + kPlayButton.y1) / 2);
    EXPECT_GT(left.r, 230);
    EXPECT_GT(left.g, 210);
    EXPECT_LT(left.b, 140);
    EXPECT_TRUE(render() == unfocused) << "no outline once the focus is gone";
}

TEST_F(UiRenderTest, PressedButtonIsForgottenWhenDestroyed) {
    START_OR_SKIP(1280, 720);
    ASSERT_TRUE(loadPanelScene());
    const Frame normal = render();
    SceneObject* play = world_->findByPath("/Canvas/Panel/PlayButton");
    // The renderer is left pointing at a button that is then destroyed along with its object,
    // before the next draw.
    renderer_->setPressedButton(play->getComponent<Button>());
    world_->destroyImmediate(play);
    // Drawing after the button is gone must not touch it (the sanitizer would catch it).
    const Frame after = render();
    const Difference d = difference(normal, after);
    // Only the button's own rectangle may change, so the rest of the panel must still be drawn as
    // before.
    EXPECT_TRUE(d.allInside(kPlayButton, 0)) << d.bounds;
}

class RadialFill : public UiRenderTest, public ::testing::WithParamInterface<float> {};

TEST_P(RadialFill, CoversThatShareOfTheImage) {
    START_OR_SKIP(1280, 720);
    ASSERT_TRUE(loadPanelScene());
    const float fill = GetParam();
    find<Image>("/Canvas/Cooldown")->setFillAmount(fill);
    const Frame f = render();
    // The image is 120 x 120, or 14400 pixels, so a fill of 0.25 should turn 3600 of them red. The
    // tolerance of 0.02 is 288 pixels, room for the slanted edges of the wedge.
    const double share = countIn(f, kCooldown, isRed) / static_cast<double>(kCooldown.area());
    EXPECT_NEAR(share, fill, 0.02) << "fill " << fill;
    // A strip 4 pixels high just above the image must hold no red: the wedge has to be cut to the
    // square, not drawn as part of a circle around it.
    EXPECT_EQ(
        countIn(f, {kCooldown.x0 - 4, kCooldown.y0 - 4, kCooldown.x1 + 4, kCooldown.y0}, isRed), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, RadialFill, ::testing::Values(0.0f, 0.25f, 0.5f, 0.75f, 1.0f));

TEST_F(UiRenderTest, QuarterRadialFillIsTheTopRightQuarter) {
    START_OR_SKIP(1280, 720);
    ASSERT_TRUE(loadPanelScene());
    const Frame f = render();  // the scene's own fill of 0.25
    // The image's centre is (100, 620), so this is the quarter a clock hand sweeps from twelve to
    // three.
    const Box topRight{100, 560, 160, 620};
    const int inside = countIn(f, topRight, isRed);
    // At least 95 % of the 3600 pixels here must be red, and fewer than 144 may be red in the
    // other three quarters. Together they fix the wedge's place as well as its size.
    EXPECT_GT(inside, topRight.area() * 95 / 100);
    EXPECT_LT(countIn(f, kCooldown, isRed) - inside, kCooldown.area() / 100);
}

TEST_F(UiRenderTest, HorizontalFillShowsTheLeftPart) {
    START_OR_SKIP(1280, 720);
    ASSERT_TRUE(loadPanelScene());
    const Frame f = render();  // the scene's own fill of 0.3
    // 0.3 of the 200-pixel bar is 60 pixels.
    const Box filled{kProgress.x0, kProgress.y0, kProgress.x0 + 60, kProgress.y1};
    EXPECT_EQ(countIn(f, filled, isGreen), filled.area());
    // The same count over the whole bar, 60 * 40 = 2400, means that nothing to the right of the
    // filled part is green.
    EXPECT_EQ(countIn(f, kProgress, isGreen), filled.area());
}

// The bounds of what differs from the background along the middle row and column.
Box middleCross(const Frame& f, const Frame& background) {
    // Starts inside out, like the bounds of a Difference. Only two lines are scanned because the
    // cooldown and the progress bar would stretch a full-frame box; neither the middle row nor the
    // middle column crosses them, so what is found is the panel.
    Box b{f.width(), f.height(), -1, -1};
    const int row = f.height() / 2;
    const int column = f.width() / 2;
    for (int x = 0; x < f.width(); ++x) {
        if (f.at(x, row) == background.at(x, row)) continue;
        b.x0 = std::min(b.x0, x);
        b.x1 = std::max(b.x1, x + 1);
    }
    for (int y = 0; y < f.height(); ++y) {
        if (f.at(column, y) == background.at(column, y)) continue;
        b.y0 = std::min(b.y0, y);
        b.y1 = std::max(b.y1, y + 1);
    }
    return b;
}

TEST_F(UiRenderTest, LayoutScalesWithTheWindow) {
    START_OR_SKIP(1280, 720);
    ASSERT_TRUE(loadPanelScene());
    // The pointer stays good through the loop below, because start() replaces the renderer and the
    // context but keeps the world.
    auto* title = find<Label>("/Canvas/Panel/Title");
    Box titleAt720;
    // 720 has to come first: its ink box is the reference for the other two sizes.
    for (const int height : {720, 1080, 540}) {
        const int width = height * 16 / 9;
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        START_OR_SKIP(width, height);
        // 1, 1.5 and 0.75. At 540 the panel's left edge is expected at 340 * 0.75 = 255.
        const double s = height / 720.0;
        // Each pass ends with an empty title, so the text is put back before drawing.
        title->setText("Timberpaw");
        const Frame background = blank();
        const Frame f = render();
        const Box panel = middleCross(f, background);
        EXPECT_NEAR(panel.x0, kPanel.x0 * s, 1.5);
        EXPECT_NEAR(panel.x1, kPanel.x1 * s, 1.5);
        EXPECT_NEAR(panel.y0, kPanel.y0 * s, 1.5);
        EXPECT_NEAR(panel.y1, kPanel.y1 * s, 1.5);

        // Text grows with the window too: the title's ink keeps its size relative to it.
        title->setText("");
        const Box ink = difference(f, render()).bounds;
        if (height == 720) titleAt720 = ink;
        // Glyphs are drawn at another pixel size in each window and do not scale exactly, so the
        // ink gets more room than the panel's edges.
        EXPECT_NEAR(ink.x0, titleAt720.x0 * s, 3 * s);
        EXPECT_NEAR(ink.x1, titleAt720.x1 * s, 3 * s);
        EXPECT_NEAR(ink.y0, titleAt720.y0 * s, 3 * s);
        EXPECT_NEAR(ink.y1, titleAt720.y1 * s, 3 * s);
    }
}

TEST_F(UiRenderTest, WideAndTallWindowsKeepTheReferenceScreenOnIt) {
    // 2:1 matches the height (the UI is 1440 wide), 4:3 the width (the UI is 960 tall); either
    // way the corner elements stay on screen at their corners, the same size as on 1280 x 720.
    for (const auto& [width, height] : {std::pair{1440, 720}, std::pair{1280, 960}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        // Both sizes work out to one pixel per unit, min(2, 1) apart: 720 / 720 for the first and
        // 1280 / 1280 for the second. That is why the boxes below are written in units without a
        // scale.
        START_OR_SKIP(width, height);
        // The world outlives the restart, so the scene is loaded on the first pass only; loading
        // it again would add its objects a second time.
        if (world_->roots().empty()) {
            ASSERT_TRUE(loadPanelScene());
        }
        const Frame f = render();
        // The cooldown sits 40 units from the bottom-left corner, 120 units square.
        const Box cooldown{40, height - 160, 160, height - 40};
        // A quarter of 14400 pixels is 3600, give or take 288 for the wedge's edges.
        EXPECT_NEAR(countIn(f, cooldown, isRed), cooldown.area() / 4, cooldown.area() / 50);
        // The progress bar 40 units from the bottom-right corner, 60 of its 200 units filled.
        const Box filled{width - 240, height - 80, width - 180, height - 40};
        EXPECT_EQ(countIn(f, filled, isGreen), filled.area());
    }
}

TEST_F(UiRenderTest, GlyphsAreRasterisedOnce) {
    START_OR_SKIP(1280, 720);
    ASSERT_TRUE(loadPanelScene());
    render();
    const std::size_t first = renderer_->cachedGlyphCount();
    EXPECT_GT(first, 0u);
    render();
    // An unchanged scene must add nothing to the cache on its second frame.
    EXPECT_EQ(renderer_->cachedGlyphCount(), first);
    // The typewriter's way: the text grows a character at a time from letters already seen.
    auto* title = find<Label>("/Canvas/Panel/Title");
    // Each step renders a new string, so a cache keyed by whole strings would grow here; one keyed
    // by glyph does not.
    for (const char* text : {"T", "Ti", "Tim", "Timber", "Timberpaw"}) {
        title->setText(text);
        render();
    }
    EXPECT_EQ(renderer_->cachedGlyphCount(), first);
}

TEST_F(UiRenderTest, MinimapShowsItemsAroundItsTarget) {
    START_OR_SKIP(1280, 720);
    World& world = *world_;
    SceneObject* canvas = world.createObject("MiniMapCanvas");
    canvas->addComponent<Canvas>();
    SceneObject* map = world.createObject("Map", canvas);
    map->addComponent<RectTransform>()->setSizeDelta({240, 240});  // UI 520..760 x 240..480
    map->addComponent<RawImage>()->setTexture("minimap");
    SceneObject* wolf = world.createObject("Wolf");
    wolf->setPosition({100, 0, 100});
    SceneObject* east = world.createObject("Deer");
    east->setPosition({130, 0, 100});  // 30 m east of the wolf
    east->addComponent<MinimapItem>();
    SceneObject* north = world.createObject("Hare");
    north->setPosition({100, 0, 130});  // 30 m north
    north->addComponent<MinimapItem>();
    // The map is centred on its target, so the wolf appears in the middle at (640, 360).
    minimap()->setTarget(wolf);

    const Frame f = render();
    // The minimap is reached through a global accessor and not owned by this test, so it must not
    // keep a target that goes away with this world.
    minimap()->setTarget(nullptr);
    // 120 pixels from the centre to the edge show 60 m: 30 m is 60 pixels.
    const Pixel centre = f.at(640, 360);
    // East is to the right: 640 + 60 = 700. North is up on the map, which is a smaller y in the
    // frame: 360 - 60 = 300 for the hare.
    const Pixel deer = f.at(700, 360);
    const Pixel hare = f.at(640, 300);
    // 40 pixels left of and below the centre, clear of both items and of the target's dot.
    const Pixel ground = f.at(600, 400);
    // The three channels sum to at most 765, so more than 700 means nearly pure white.
    EXPECT_GT(centre.r + centre.g + centre.b, 700) << "the target is a white dot";
    EXPECT_GT(deer.r, 200) << "the current item is drawn";
    EXPECT_LT(deer.b, 100);
    EXPECT_GT(hare.r, 200) << "every shown item is drawn";
    EXPECT_GT(hare.g, 180);
    EXPECT_LT(ground.r, 80) << "the map itself is dark green";

    north->getComponent<MinimapItem>()->setIconShown(false);
    const Pixel hidden = render().at(640, 300);
    EXPECT_LT(hidden.r, 80) << "a removed icon is not drawn";
}

TEST_F(UiRenderTest, UnknownNamesAreDrawnPlainAndReportedOnce) {
    START_OR_SKIP(1280, 720);
    World& world = *world_;
    SceneObject* canvas = world.createObject("Canvas");
    canvas->addComponent<Canvas>();
    SceneObject* icon = world.createObject("Icon", canvas);
    icon->addComponent<RectTransform>()->setAnchoredPosition({-100, 0});
    icon->addComponent<Image>()->setSprite("no_such_sprite");
    SceneObject* picture = world.createObject("Picture", canvas);
    picture->addComponent<RectTransform>()->setAnchoredPosition({100, 0});
    picture->addComponent<RawImage>()->setTexture("no_such_texture");
    // Capturing starts before the first draw, since that is when the unknown names are met.
    LogCapture log(LogLevel::Warning);
    const Frame background = blank();
    // Drawn twice on purpose: a warning repeated in every frame would be counted twice below.
    render();
    const Frame f = render();
    EXPECT_EQ(log.countContaining("no_such_sprite"), 1);
    EXPECT_EQ(log.countContaining("no_such_texture"), 1);
    // The elements are offset 100 units either way from the centre, so their middles are at x =
    // 540 and x = 740. Both must still show something.
    EXPECT_NE(f.at(540, 360), background.at(540, 360));
    EXPECT_NE(f.at(740, 360), background.at(740, 360));
}

TEST_F(UiRenderTest, OverlayRectAndTextUseTopLeftPixels) {
    START_OR_SKIP(320, 200);
    const Frame background = blank();
    glClearColor(0.2f, 0.6f, 0.9f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // x, y, width and height in pixels, then the colour and the framebuffer size. The result must
    // be exactly 30 * 40 = 1200 pixels at 10..40 x 20..60, with no softened edge.
    renderer_->drawRect(10, 20, 30, 40, {1, 0, 0, 1}, 320, 200);
    const Frame rect(320, 200);
    const Difference r = difference(rect, background);
    EXPECT_EQ(r.count, 30 * 40);
    EXPECT_EQ(r.bounds.x0, 10);
    EXPECT_EQ(r.bounds.y0, 20);
    EXPECT_EQ(r.bounds.x1, 40);
    EXPECT_EQ(r.bounds.y1, 60);
    EXPECT_TRUE(isRed(rect.at(10, 20)));

    // Wipes the rectangle, using the clear colour set above, so the next difference holds only the
    // text.
    glClear(GL_COLOR_BUFFER_BIT);
    renderer_->drawText(100, 50, 24, "16.7 ms", {1, 1, 1, 1}, 320, 200);
    const Difference t = difference(Frame(320, 200), background);
    EXPECT_GT(t.count, 100);
    // The position is the top-left corner of the text, not its baseline: the ink of the 24-pixel
    // text must begin no higher than y = 50, within one pixel, and fit in 28 pixels of height.
    EXPECT_TRUE(t.allInside({100, 50, 200, 50 + 28}, 1)) << t.bounds;
}

TEST(UiRendererInit, FailsWithoutItsFontAndThenDrawsNothing) {
    auto context = OffscreenContext::create(64, 64);
    if (!context) GTEST_SKIP() << "no offscreen OpenGL 3.3 context (EGL) on this machine";
    keepGraphicsDriversLoaded();
    LogCapture log(LogLevel::Warning);
    World world;
    {
        // The inner block ends the renderer's life while the context still exists, so the error
        // check after it covers the destructor as well.
        UiRenderer renderer;
        EXPECT_FALSE(renderer.init("/no/such/font.ttf"));
        // A failed init logs one line, and that line names the font path.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("/no/such/font.ttf"), std::string::npos);
        // Gives draw() an enabled canvas with an image on it, so an unchanged frame is due to the
        // failed init and not to an empty scene.
        SceneObject* canvas = world.createObject("Canvas");
        canvas->addComponent<Canvas>();
        world.createObject("Image", canvas)->addComponent<Image>();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        const Frame before(64, 64);
        renderer.draw(world, 64, 64);
        renderer.drawRect(0, 0, 64, 64, {1, 1, 1, 1}, 64, 64);
        EXPECT_TRUE(Frame(64, 64) == before);
    }
    // OpenGL keeps an error until it is asked for, so this one call covers everything done with
    // the context above.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace tp
