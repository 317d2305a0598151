/*
 * Plays the wolf selection screen through its buttons and checks what each press leaves behind:
 * the saved "Player" number, the camera position, the arrow locks, the sounds and the reported
 * events. Each test builds its own WolfScreen, which has already entered scene 1, and then
 * alternates clicks with simulated time. The waiting matters, because glides, the banner step and
 * the rewarded video advance only while frames run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "game/front_end/wolf_selection.h"
#include "tests/game/screens/front_end_run.h"

namespace tp {
namespace {

constexpr const char* kRight = "/Canvas/RightArrow";
constexpr const char* kLeft = "/Canvas/LeftArrow";
constexpr const char* kArrowSound = "/Sounds/Arrow";

// A FrontEndRun already on the wolf selection screen: the base is built with the prefs first, so
// they are in place when scene 1 is entered. camera() and view() look their objects up on each
// call and so give current positions.
struct WolfScreen : FrontEndRun {
    explicit WolfScreen(const Prefs& prefs = {{"Policy", 1}}) : FrontEndRun(prefs) { enter(1); }
    Vec3 camera() const { return at("/WolfCamera")->position(); }
    Vec3 view(int wolf) const {
        return at("/ViewingPositions/Wolf" + std::to_string(wolf))->position();
    }
    // One arrow press and the whole glide after it.
    void press(char arrow) {
        // The click's result is dropped, so a press on a locked arrow would pass unnoticed here.
        // The second of waiting lets the glide end and the arrows unlock before the next press.
        click(arrow == 'R' ? kRight : kLeft);
        seconds(1);
    }
};

void expectNear(const Vec3& got, const Vec3& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-4) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4) << what;
}

TEST(WolfSelection, EntryShowsTheFirstWolfAndMakesEveryWolfPlayable) {
    // Starting from a saved wolf 3 shows that entering the screen sets the choice back to 0.
    WolfScreen screen({{"Policy", 1}, {"Player", 3}});
    EXPECT_EQ(screen.store->getInt("Player"), 0);
    for (const char* flag : {"Player1", "Player2", "Player3", "Player4"})
        EXPECT_EQ(screen.store->getInt(flag), 1) << flag;
    EXPECT_EQ(BGMLoop::activeScene, 3);
    EXPECT_TRUE(screen.interactable("/Canvas/PlayButton"));
    expectNear(screen.camera(), screen.view(0), "entry");
    EXPECT_TRUE(screen.interactable(kRight));
    EXPECT_TRUE(screen.interactable(kLeft));
    // The banner goes one second after the screen starts.
    screen.seconds(0.9);
    // Checks at 0.9 s and 1.1 s bracket the one-second delay without depending on the exact frame.
    EXPECT_EQ(MobAdsNetwork::live()->statusOfBanner, BannerStatus::Show);
    screen.seconds(0.2);
    EXPECT_EQ(MobAdsNetwork::live()->statusOfBanner, BannerStatus::Hide);
}

TEST(WolfSelection, ArrowsMoveTheViewAndStoreTheWolfShown) {
    struct Case {
        const char* presses;
        int wolf;
    };
    // Counting starts at 0 and stops at either end instead of wrapping: "RRL" goes 1, 2, 1,
    // "RRRRR" stays at 3 after the third press, and "RLL" goes 1, 0, 0.
    for (Case c : {Case{"R", 1}, Case{"RRL", 1}, Case{"RRR", 3}, Case{"RRRRR", 3}, Case{"L", 0},
                   Case{"RLL", 0}}) {
        WolfScreen screen;
        for (const char* p = c.presses; *p != '\0'; ++p) {
            screen.press(*p);
            EXPECT_EQ(screen.store->getInt("Player"),
                      screen.component<wolfSelection>("/WolfSelection")->count)
                << c.presses;
        }
        EXPECT_EQ(screen.component<wolfSelection>("/WolfSelection")->count, c.wolf) << c.presses;
        EXPECT_EQ(screen.store->getInt("Player"), c.wolf) << c.presses;
        expectNear(screen.camera(), screen.view(c.wolf), c.presses);
        // Every press plays the arrow sound, also at either end.
        EXPECT_EQ(screen.soundsFrom(kArrowSound), static_cast<int>(std::strlen(c.presses)))
            << c.presses;
        EXPECT_TRUE(screen.interactable(kRight)) << c.presses;
        EXPECT_TRUE(screen.interactable(kLeft)) << c.presses;
    }
}

TEST(WolfSelection, CameraGlidesAtFifteenUnitsPerSecondWithTheArrowsLocked) {
    WolfScreen screen;
    // Taken before the click, as the camera leaves this position once the glide starts.
    const Vec3 from = screen.camera();
    const Vec3 to = screen.view(1);
    const float distance = glm::length(to - from);
    ASSERT_GT(distance, 1.0f);
    ASSERT_TRUE(screen.click(kRight));
    EXPECT_FALSE(screen.interactable(kRight));
    EXPECT_FALSE(screen.interactable(kLeft));
    EXPECT_FALSE(screen.click(kRight));  // a locked arrow ignores the press
    screen.frames(12);                   // 0.2 s
    EXPECT_NEAR(glm::length(screen.camera() - from), 15 * 0.2, 1e-3);
    EXPECT_FALSE(screen.interactable(kRight));
    // The last step lands on the target; the arrows open in the next frame.
    const int glideFrames = static_cast<int>(std::ceil(distance / (15.0f / 60.0f) - 1e-4f));
    // One frame covers 15 / 60 = 0.25 units, so a distance of 10 would take 40 frames, 28 of them
    // still to run here. The small amount subtracted before rounding up keeps a float error from
    // adding a frame.
    screen.frames(glideFrames - 12);
    EXPECT_EQ(screen.camera(), to);
    EXPECT_FALSE(screen.interactable(kRight));
    screen.frames(1);
    EXPECT_TRUE(screen.interactable(kRight));
    EXPECT_TRUE(screen.interactable(kLeft));
    EXPECT_EQ(screen.camera().y, from.y);  // only the position along the row changes
}

TEST(WolfSelection, PlayReportsTheWolfInViewAndStartsTheLoadingPanel) {
    for (int wolf = 0; wolf < 4; ++wolf) {
        WolfScreen screen;
        for (int i = 0; i < wolf; ++i)
            screen.press('R');
        // Drops the events of the arrow presses, so the list below can be compared whole with the
        // single event of the Play button.
        screen.trace.clear();
        ASSERT_TRUE(screen.click("/Canvas/PlayButton"));
        EXPECT_EQ(screen.store->getInt("Player"), wolf);
        EXPECT_EQ(screen.designIds(),
                  std::vector<std::string>{"WolfSelection:SelectedWolf:" + std::to_string(wolf)});
        EXPECT_TRUE(screen.active("/Canvas/LoadScreen"));
        EXPECT_EQ(screen.soundsFrom("/Sounds/Click"), 1);
    }
}

TEST(WolfSelection, TheCoinsOfferSlidesUpFromBelowWhileTheScreenIsFrozen) {
    WolfScreen screen;
    // As the main menu does after consent; the service has its video a moment later.
    MobAdsNetwork::live()->InitializeAds();
    screen.seconds(1.5);
    ASSERT_TRUE(screen.click("/Canvas/Coins/AddButton"));
    ASSERT_TRUE(screen.active("/Canvas/WatchAdForCoins"));
    EXPECT_EQ(screen.world->time().timeScale, 0);
    // Reads the panel's height afresh at each call; 0 is its resting place.
    auto y = [&] {
        return screen.component<RectTransform>("/Canvas/WatchAdForCoins")->anchoredPosition().y;
    };
    // One screen below its place, then a share of the rest every frame (smooth 0.25: 15.6 %).
    EXPECT_FLOAT_EQ(y(), -Screen::size().y);
    screen.frames(1);
    // The share is 0.25 * 0.25 * (3 - 2 * 0.25) = 0.15625, which leaves 0.84375 of the way. The
    // time scale is 0 here, so the slide cannot rely on scaled time. After 60 more frames the rest
    // is 0.84375 to the power of 61, about 0.00003 of the screen height.
    EXPECT_NEAR(y(), -Screen::size().y * (1 - 0.15625f), 0.01);
    screen.frames(60);
    EXPECT_NEAR(y(), 0, 0.5);
    // The offer's watch button: 100 coins into the wallet and its label.
    ASSERT_TRUE(screen.click("/Canvas/WatchAdForCoins/WatchButton"));
    screen.seconds(6);
    EXPECT_FALSE(screen.active("/Canvas/CoinsNoInternet"));
    EXPECT_FALSE(screen.active("/Canvas/WatchAdForCoins"));
    EXPECT_EQ(screen.store->getInt("Coins"), 100);
    EXPECT_EQ(screen.component<Label>("/Canvas/Coins/Balance")->text(), "100 $");
    const auto ids = screen.designIds();
    // Searched for instead of compared whole, because the trace was not cleared and may hold
    // earlier events.
    EXPECT_NE(std::find(ids.begin(), ids.end(), "WolfSelection:RewardGiven_Coins:1"), ids.end());
}

}  // namespace
}  // namespace tp
