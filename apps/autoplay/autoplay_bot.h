// AutoplayBot: plays Timberpaw through the same input a player gives. Each frame it looks at
// the game as a player sees it (which panel is open, what the current task asks, where the
// target is) and answers with the on-screen joystick's direction, button presses and clicks on
// panel buttons — never by calling game code directly, so a level it finishes is a level a
// person can finish.
//
// Playing a level: it confirms the story, follows the path the navigation mesh gives to the
// task's goal or marked animal (the mesh keeps it out of deep water and off ravine floors),
// sprints when far, slows down near the target, strikes when the animal is within reach in
// front of it, and uses a super attack when one is ready and the animal stands where the strike
// lands, once the wolf is badly hurt or the prey has kept away for long. A wolf that
// stops making progress steps aside and tries again.
//
// One level (Mode::One): plays the level the game loaded and asks the world to quit when the
// level is complete or failed. All levels (Mode::All): starts at the main menu, accepts the
// privacy notice if asked, goes through the wolf selection to the level selection, plays
// level 1, and after each result returns through the menu to the level selection for the next
// level, until level 10 is done. Loop (Mode::Loop): as All, starting again at level 1 after
// level 10, until the run ends. It never uses a revive.
//
// Results: one per level played, with the simulated seconds from the task's first story to the
// result, the sum of the level's time limits, the kills (animal deaths seen in the trace) and
// revives used (always 0). Deterministic: it draws no random numbers, so a seed and the game
// give the same run every time. Main thread only.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace tp {

class World;
class SceneObject;

class AutoplayBot {
  public:
    enum class Mode { One, All, Loop };

    struct LevelResult {
        int level = 0;
        std::string result;  // "complete", "failed" or "unfinished"
        double seconds = 0;  // simulated, from the first story to the result
        double timeLimit = 0;
        int kills = 0;
        int revives = 0;
    };

    AutoplayBot(World& world, Mode mode);
    ~AutoplayBot();
    AutoplayBot(const AutoplayBot&) = delete;
    AutoplayBot& operator=(const AutoplayBot&) = delete;

    const std::vector<LevelResult>& results() const { return results_; }
    // Writes every input the bot gives as an input script (apps/timberpaw/input_script.h) to
    // out, exactly enough that playing it back with the same seed repeats the run; nullptr
    // stops. The stream must outlive the bot or be unset first.
    void recordInputTo(std::ostream* out) { record_ = out; }
    // Called with each result as it comes.
    void setOnResult(std::function<void(const LevelResult&)> onResult) {
        onResult_ = std::move(onResult);
    }
    // The run is over: a level in play is closed as "unfinished" (in Mode::Loop, where the run
    // ends when its time is up, it is dropped instead).
    void finish();
    // One line per result: "level 3: complete in 84.2 s (limit 120 s), kills 1, revives 0".
    static std::string summaryLine(const LevelResult& r);

  private:
    void frame();
    bool handlePanels();
    bool clickIfLive(const std::string& path);
    void playTask();
    void steerTo(const Vec3& target, float arriveRadius, bool hunting);
    void setStick(const Vec3& worldDirection, float strength);
    bool superAttackReady(std::string_view key) const;
    void levelEnded(const std::string& result);
    std::optional<Vec3> currentTarget(bool& hunting, SceneObject*& prey) const;

    World& world_;
    Mode mode_;
    int hook_ = -1;
    int traceListener_ = -1;

    int nextLevel_ = 1;       // the level the all-levels run goes for next
    int playing_ = 0;         // level in play, 0 outside gameplay
    double levelStart_ = -1;  // simulated time of the first story
    int kills_ = 0;
    bool resultSeen_ = false;
    double panelSince_ = -1;  // when the panel being answered appeared
    std::string panelSeen_;
    double waitUntil_ = 0;  // no clicks before this (let a panel settle)

    // Path following.
    std::vector<Vec3> corners_;
    std::size_t corner_ = 0;
    Vec3 plannedFor_{1e9f};
    double plannedAt_ = -1;
    // Progress watch: where the wolf was when it last made headway.
    Vec3 progressAt_{1e9f};
    double progressTime_ = 0;
    double sidestepUntil_ = -1;
    int sidesteps_ = 0;
    double superAttackWait_ = 0;  // no super attack before this (scaled seconds)
    const SceneObject* huntedPrey_ = nullptr;
    double huntSince_ = 0;
    bool done_ = false;

    std::vector<LevelResult> results_;
    std::function<void(const LevelResult&)> onResult_;
    std::ostream* record_ = nullptr;
    Vec2 recordedStick_{0.0f, 0.0f};
    void recordFrame();
};

}  // namespace tp
