// Every clip the game lists is made by our synthesiser: at exactly its length, audible, below
// full scale, the same every time, and (for the loops) without a seam.
#include "backends/openal_audio/sound_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tp {
namespace {

std::map<std::string, double> gameClips() {
    std::ifstream in(std::string(TP_CONTENT_DIR) + "/sounds.json");
    EXPECT_TRUE(in) << "content/sounds.json";
    std::map<std::string, double> clips;
    if (!in) return clips;
    const nlohmann::json doc = nlohmann::json::parse(in);
    for (const auto& [name, seconds] : doc.at("clips").items())
        clips[name] = seconds.get<double>();
    return clips;
}

double rms(const std::vector<std::int16_t>& pcm) {
    double sum = 0;
    for (std::int16_t s : pcm)
        sum += double(s) * s;
    return std::sqrt(sum / double(std::max<std::size_t>(1, pcm.size()))) / 32768.0;
}

int peak(const std::vector<std::int16_t>& pcm) {
    int p = 0;
    for (std::int16_t s : pcm)
        p = std::max(p, std::abs(int(s)));
    return p;
}

// The clips are made once for the whole file: the two music loops are long.
class GameClips : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        clips_ = new std::map<std::string, double>(gameClips());
        made_ = new std::map<std::string, std::vector<std::int16_t>>();
        for (const auto& [name, seconds] : *clips_)
            if (auto pcm = synthesiseClip(name, seconds)) (*made_)[name] = std::move(*pcm);
    }
    static void TearDownTestSuite() {
        delete clips_;
        delete made_;
    }
    static std::map<std::string, double>* clips_;
    static std::map<std::string, std::vector<std::int16_t>>* made_;
};
std::map<std::string, double>* GameClips::clips_ = nullptr;
std::map<std::string, std::vector<std::int16_t>>* GameClips::made_ = nullptr;

TEST_F(GameClips, EveryListedClipIsMadeAtItsLengthAudibleAndBelowFullScale) {
    ASSERT_FALSE(clips_->empty());
    for (const auto& [name, seconds] : *clips_) {
        ASSERT_TRUE(made_->contains(name)) << name << " has no recipe";
        const std::vector<std::int16_t>& pcm = made_->at(name);
        EXPECT_EQ(pcm.size(), clipFrames(seconds, kSynthSampleRate)) << name;
        EXPECT_EQ(pcm.size(), std::size_t(std::llround(seconds * 44100))) << name;
        EXPECT_GT(rms(pcm), 0.01) << name << " is (nearly) silent";
        EXPECT_GT(peak(pcm), 32768 / 10) << name;
        EXPECT_LT(peak(pcm), 32767 * 95 / 100) << name << " reaches full scale";
    }
}

TEST_F(GameClips, TheCreatureAndFightSoundsOfTheLevelsAreListed) {
    for (const char* name : {"wolf_howl", "wolf_growl", "deer_call", "boar_grunt", "hare_squeak",
                             "bear_roar", "footstep", "hit", "bite", "splash", "super_attack"})
        EXPECT_TRUE(clips_->contains(name)) << name;
    // And nothing the synthesiser can make is missing from the game's list.
    for (std::string_view name : clipRecipeNames())
        EXPECT_TRUE(clips_->contains(std::string(name))) << name;
}

TEST_F(GameClips, MakingAClipTwiceGivesTheSameBytes) {
    for (const auto& [name, pcm] : *made_)
        EXPECT_TRUE(synthesiseClip(name, clips_->at(name)) == pcm) << name;
}

TEST_F(GameClips, LoopsRunOnAcrossTheirEndWithoutAJump) {
    for (const auto& [name, pcm] : *made_) {
        if (!isLoopingRecipe(name)) continue;
        // The sample-to-sample steps inside the clip, and the step from its end to its start.
        std::vector<int> steps;
        for (std::size_t i = 1; i < pcm.size(); ++i)
            steps.push_back(std::abs(pcm[i] - pcm[i - 1]));
        auto high = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() * 999 / 1000);
        std::nth_element(steps.begin(), high, steps.end());
        const int typical = *high;
        const int seam = std::abs(pcm.front() - pcm.back());
        EXPECT_LE(seam, std::max(typical, 32768 / 100)) << name;
        // Not silence at the seam either: the sound carries on through it.
        double around = 0;
        for (std::size_t i = 0; i < 2205; ++i)
            around += std::abs(pcm[i]) + std::abs(pcm[pcm.size() - 1 - i]);
        EXPECT_GT(around / (2 * 2205) / 32768.0, 0.005) << name;
    }
}

TEST_F(GameClips, OneShotsEndInSilence) {
    for (const auto& [name, pcm] : *made_) {
        if (isLoopingRecipe(name)) continue;
        EXPECT_LE(std::abs(pcm.back()), 32768 / 500) << name << " ends on a click";
    }
}

TEST(SoundSynth, AnyLengthGivesExactlyThatManySamples) {
    struct Case {
        const char* name;
        double seconds;
        int sampleRate;
    };
    for (Case c : {Case{"music_forest", 3.0, 44100}, Case{"music_menu", 1.5, 44100},
                   Case{"ambience_forest", 0.5, 48000}, Case{"click", 1.0, 48000},
                   Case{"wolf_howl", 0.2, 44100}, Case{"hit", 1e-5, 44100}}) {
        const auto pcm = synthesiseClip(c.name, c.seconds, c.sampleRate);
        ASSERT_TRUE(pcm) << c.name;
        EXPECT_EQ(pcm->size(), std::max<std::size_t>(1, clipFrames(c.seconds, c.sampleRate)))
            << c.name << " at " << c.seconds << " s";
        EXPECT_LT(peak(*pcm), 32767) << c.name;
    }
}

TEST(SoundSynth, KnowsItsRecipesByName) {
    EXPECT_EQ(synthesiseClip("no such sound", 1.0), std::nullopt);
    EXPECT_FALSE(hasClipRecipe("no such sound"));
    EXPECT_FALSE(isLoopingRecipe("no such sound"));
    EXPECT_TRUE(hasClipRecipe("click"));
    EXPECT_FALSE(isLoopingRecipe("click"));
    EXPECT_TRUE(isLoopingRecipe("music_menu"));
    const std::vector<std::string_view> names = clipRecipeNames();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    for (std::string_view name : names)
        EXPECT_TRUE(hasClipRecipe(name)) << name;
}

TEST(SoundSynth, TheTwoMusicLoopsAreDifferentPieces) {
    const auto forest = synthesiseClip("music_forest", 5.0);
    const auto menu = synthesiseClip("music_menu", 5.0);
    ASSERT_TRUE(forest && menu);
    EXPECT_FALSE(*forest == *menu);
}

}  // namespace
}  // namespace tp
