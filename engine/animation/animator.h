// Animator: a small state machine over the clips of one clip-set file. Each state plays a clip;
// transitions move between states on triggers, bool flags and clip progress. It implements
// StateAnimator (platform/animation.h) and plays through the same core as Animation
// (engine/animation/clip_playback.h: pose writing, events, part binding, cost).
//
// Scene fields (registered type "Animator"):
//   clips         text, the clip-set file relative to the animation content folder
//   states        list of {"name": text, "clip": text, "speed"?: number >= 0 (default 1),
//                 "speedParameter"?: name, "strideSpeed"?: number > 0 (needs speedParameter)}
//   transitions   list of {"from": state or "Any", "to": state, "trigger"?: name,
//                 "bool"?: name, "value"?: true or false (default true, needs "bool"),
//                 "float"?: name, "greater"?: number, "less"?: number (one of the two, needs
//                 "float"), "exitTime"?: number >= 0, "fade"?: seconds >= 0 (default 0.25)}
//                 each with at least one of trigger, bool, float and exitTime
//   defaultState  text: the state entered first; the first state when empty
//
// A transition is taken when the machine is in its "from" state (any state but its "to" for
// "Any"), its trigger is set, its bool has the value and the current state's normalized time
// (ClipPlayback::normalizedTime: 1 at the clip's first end, 2 at its second...) has reached
// exitTime (for a clip that does not loop, an exitTime above 1 counts as 1), and its float
// parameter is above "greater" or below "less". Transitions are
// checked in the order written, every frame after the clip advanced (not at time scale 0), and
// at most one is taken per frame; taking it clears its trigger and cross-fades to the new state
// over "fade" seconds. A trigger stays set until a transition uses it or resetTrigger.
//
// The controller is read on first use (start, or an earlier call); names that do not fit
// together (a state's clip missing from the file, a transition to an unknown state, an unknown
// default state, a duplicate state name) are logged once and the part concerned is left out. A
// trigger no transition uses is logged once when set, and ignored. Float parameters (setFloat)
// read 0 until set. A state with a speedParameter plays its clip at speed * parameter /
// strideSpeed, read every frame: a gait clip whose feet cover strideSpeed metres per second at
// its own rate, driven by the animal's ground speed, keeps its feet from sliding. Entering a state
// emits "animator_state" to the trace with "path" and "state". Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/clip_playback.h"
#include "engine/component.h"
#include "platform/animation.h"

namespace tp {

template <class T>
class TypeBuilder;

struct AnimatorState {
    std::string name;
    std::string clip;
    float speed = 1;
    std::string speedParameter;  // "" for a fixed speed
    float strideSpeed = 1;
};

struct AnimatorTransition {
    std::string from;  // a state name or "Any"
    std::string to;
    std::string trigger;   // "" for none
    std::string boolName;  // "" for none
    bool value = true;
    std::string floatName;  // "" for none
    bool above = true;      // the float must be above threshold (else below)
    float threshold = 0;
    float exitTime = -1;  // < 0 for none
    float fade = 0.25f;
};

class Animator : public Component, public StateAnimator {
  public:
    static void describe(TypeBuilder<Animator>& t);

    // --- StateAnimator -------------------------------------------------------------------
    void play(std::string_view state) override;
    void setTrigger(std::string_view trigger) override;
    void resetTrigger(std::string_view trigger) override;
    void setBool(std::string_view name, bool value) override;
    bool getBool(std::string_view name) const override;
    std::string_view currentState() const override;

    // --- set-up from code ----------------------------------------------------------------
    // Replaces the controller (as the scene fields do); it is read again on the next use.
    void setController(std::string clips, std::vector<AnimatorState> states,
                       std::vector<AnimatorTransition> transitions, std::string defaultState);
    // Named numbers the transitions and state speeds read; one never set reads 0.
    void setFloat(std::string_view name, float value);
    float getFloat(std::string_view name) const;
    // True when the trigger is set and waiting for a transition.
    bool triggerSet(std::string_view trigger) const;
    // The current state's normalized time (0 when there is none).
    double normalizedTime() const { return playback_.normalizedTime(); }
    void rebind();
    const ClipPlayback& playback() const { return playback_; }

  protected:
    void start() override;
    void lateUpdate() override;

  private:
    struct BoundState {
        int clip = -1;  // -1: the clip is missing; the state holds the pose
        float speed = 1;
        int rate = -1;  // the float parameter scaling the speed, -1 for none
        float stride = 1;
    };
    struct BoundTransition {
        int from = -1;  // -1: any state
        int to = 0;
        int trigger = -1;
        int flag = -1;
        bool value = true;
        int number = -1;
        bool above = true;
        float threshold = 0;
        float exitTime = -1;
        float fade = 0;
    };
    struct Number {
        std::string name;
        float value = 0;
    };
    struct Flag {
        std::string name;
        bool value = false;
        bool used = false;  // a transition tests it
    };

    bool ensureController();
    int stateIndex(std::string_view name) const;
    static int flagIndex(const std::vector<Flag>& flags, std::string_view name);
    int numberIndex(std::string_view name) const;
    int numberFor(const std::string& name);
    float stateSpeed(const BoundState& state) const;
    void enter(int state, float fade);
    void takeTransition();

    std::string clips_;
    std::vector<AnimatorState> states_;
    std::vector<AnimatorTransition> transitions_;
    std::string defaultState_;

    ClipPlayback playback_;
    bool bindTried_ = false;
    bool bound_ = false;
    std::vector<BoundState> boundStates_;
    std::vector<BoundTransition> boundTransitions_;
    std::vector<Flag> triggers_;
    std::vector<Flag> bools_;
    std::vector<Number> numbers_;
    int current_ = -1;
    std::vector<std::string> unknownNames_;
};

}  // namespace tp
