/*
 * Checks how a list of command line arguments becomes an options value, or one exact error
 * message, and that the help text names the options. Arguments are passed without the program's
 * name. The good cases read fields of the result after asserting success; the bad cases run
 * through tables that pair arguments with the expected message. No state is shared between the
 * tests.
 */
#include <gtest/gtest.h>

#include "apps/timberpaw/options.h"

namespace tp {
namespace {

TEST(Options, GoodCommandLines) {
    auto o = parseOptions({"--headless",
                           "--seconds",
                           "2.5",
                           "--fixed-step",
                           "0.02",
                           "--seed",
                           "42",
                           "--level",
                           "10",
                           "--wolf",
                           "3",
                           "--trace",
                           "--data-dir",
                           "/tmp/x",
                           "--scene",
                           "1",
                           "--input-script",
                           "s.txt",
                           "--trace-file",
                           "t.jsonl",
                           "--url-opener",
                           "true"});
    // Stops the test on failure, since the lines below read through the result.
    ASSERT_TRUE(o) << o.error().message;
    EXPECT_TRUE(o->headless);
    EXPECT_DOUBLE_EQ(o->seconds, 2.5);
    EXPECT_DOUBLE_EQ(o->fixedStep, 0.02);
    EXPECT_EQ(o->seed, 42u);
    EXPECT_EQ(o->level, 10);
    EXPECT_EQ(o->wolf, 3);
    // The scene is optional: comparing it with 1 also fails when it was never set, and the next
    // line checks that it stays empty without the option.
    EXPECT_EQ(o->scene, 1);
    EXPECT_FALSE(parseOptions({})->scene.has_value());
    EXPECT_EQ(o->dataDir, "/tmp/x");
    EXPECT_EQ(o->inputScript, "s.txt");
    EXPECT_EQ(o->traceFile, "t.jsonl");
    EXPECT_EQ(o->urlOpener, "true");
    auto defaults = parseOptions({});
    ASSERT_TRUE(defaults);
    // Without --fixed-step the simulation step is a sixtieth of a second.
    EXPECT_DOUBLE_EQ(defaults->fixedStep, 1.0 / 60.0);
    EXPECT_FALSE(defaults->level.has_value());
}

TEST(Options, BadCommandLinesGiveOneClearMessage) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // The numeric cases pin both ends of a range (0 and 11 for levels 1 to 10) and text left over
    // after a number ("3x"). "nan" needs its own case because comparisons with it are false, so a
    // plain below-or-above test would let it through. "--wolf -1" shows that a value starting with
    // a dash is still taken as the value, not as another option.
    const Case cases[] = {
        {{"--frobnicate"}, "unknown option \"--frobnicate\"; see --help"},
        {{"--level", "0"}, "--level expects a level from 1 to 10, got \"0\""},
        {{"--level", "11"}, "--level expects a level from 1 to 10, got \"11\""},
        {{"--level", "3x"}, "--level expects a level from 1 to 10, got \"3x\""},
        {{"--wolf", "4"}, "--wolf expects a wolf from 0 to 3, got \"4\""},
        {{"--wolf", "-1"}, "--wolf expects a wolf from 0 to 3, got \"-1\""},
        {{"--seconds"}, "--seconds needs a value; see --help"},
        {{"--seconds", "nan"}, "--seconds expects a number from 0.0000 to 10000000., got \"nan\""},
        {{"--fixed-step", "0"}, "--fixed-step expects a number from 0.0001 to 1.000000, got \"0\""},
        {{"--data-dir", ""}, "--data-dir needs a non-empty path"},
        {{"--seed", "-3"}, "--seed expects a whole number 0 or more, got \"-3\""},
        {{"--ad-fill", "1.5"}, "--ad-fill expects a number from 0.0000 to 1.000000, got \"1.5\""},
        {{"--network", "wifi"}, "--network expects none or local, got \"wifi\""},
        {{"--url-opener", ""}, "--url-opener needs a non-empty path"},
    };
    for (const Case& c : cases) {
        auto o = parseOptions(c.args);
        // The first argument labels a failure, so a case needs at least one argument.
        ASSERT_FALSE(o) << c.args[0];
        EXPECT_EQ(o.error().message, c.message);
    }
}

TEST(Options, HelpListsEveryOption) {
    const std::string help = usageText();
    // "--trace " ends with a space on purpose: without it the entry for --trace-file would satisfy
    // the search even if --trace were missing from the help.
    for (const char* option : {"--help", "--headless", "--data-dir", "--seconds", "--fixed-step",
                               "--seed", "--scene", "--level", "--wolf", "--trace ", "--trace-file",
                               "--input-script", "--analytics-dump", "--url-opener"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

TEST(Options, ScreenshotAndSize) {
    auto o = parseOptions({"--screenshot", "menu.png", "--at", "2.5", "--size", "640x360"});
    ASSERT_TRUE(o) << o.error().message;
    EXPECT_EQ(o->screenshot, "menu.png");
    EXPECT_DOUBLE_EQ(o->screenshotAt, 2.5);
    EXPECT_EQ(o->width, 640);
    EXPECT_EQ(o->height, 360);
    // secondsGiven tells a duration the player asked for from the default one, which the value of
    // seconds alone cannot show.
    EXPECT_FALSE(o->secondsGiven);
    auto defaults = parseOptions({"--seconds", "3"});
    ASSERT_TRUE(defaults);
    EXPECT_TRUE(defaults->secondsGiven);
    // The default size has the same numbers as kHeadlessScreenWidth and kHeadlessScreenHeight.
    EXPECT_EQ(defaults->width, 1280);
    EXPECT_EQ(defaults->height, 720);
    EXPECT_FALSE(defaults->screenshot.has_value());

    // --screenshot and --at are refused when either comes without the other. A size needs exactly
    // two numbers within the limits: "640" lacks the height, "10x10" is below 64, and "800x600x2"
    // has text left after the height.
    const std::pair<std::vector<std::string>, const char*> bad[] = {
        {{"--screenshot", "a.png"}, "--screenshot needs --at S, the simulated second"},
        {{"--at", "3"}, "--at needs --screenshot FILE"},
        {{"--screenshot", "", "--at", "1"}, "--screenshot needs a non-empty path"},
        {{"--screenshot", "a.png", "--at", "-1"},
         "--at expects a number from 0.0000 to 10000000., got \"-1\""},
        {{"--size", "640"}, "--size expects WIDTHxHEIGHT in pixels, each 64 to 8192, got \"640\""},
        {{"--size", "10x10"},
         "--size expects WIDTHxHEIGHT in pixels, each 64 to 8192, got \"10x10\""},
        {{"--size", "800x600x2"},
         "--size expects WIDTHxHEIGHT in pixels, each 64 to 8192, got \"800x600x2\""},
    };
    for (const auto& [args, message] : bad) {
        auto r = parseOptions(args);
        ASSERT_FALSE(r) << args[0];
        EXPECT_EQ(r.error().message, message);
    }
    for (const char* option : {"--screenshot", "--at", "--size"})
        EXPECT_NE(usageText().find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace tp
