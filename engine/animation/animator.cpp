/*
 * Runs a state machine whose states each play one clip of a shared clip set. The codecs check
 * states and transitions from scene data; ensureController then turns their names into indices
 * once, on first use, and enters the first state. Scripts write triggers, bools and numbers into
 * lists that the bound transitions address by index. Each lateUpdate advances the playback, takes
 * at most one transition and writes the pose. Because everything bound is an index into states_ or
 * these lists, setController has to clear them all together.
 */
#include "engine/animation/animator.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/animation/clip_library.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/trace.h"
#include "engine/type_builder.h"
#include "engine/world.h"

namespace tp {

namespace {

using nlohmann::json;

// A misspelled key becomes a load error here instead of a setting that silently keeps its default.
// The first unknown key ends the check.
Result<void> onlyKeys(const json& o, const LoadScope& s,
                      std::initializer_list<std::string_view> keys, std::string_view expected) {
    for (auto it = o.begin(); it != o.end(); ++it)
        if (std::find(keys.begin(), keys.end(), it.key()) == keys.end())
            return s.child(it.key()).errorText("unknown key; expected " + std::string(expected));
    return {};
}

// An absent optional name leaves out as it was, while an empty text is an error even for an
// optional key. An empty member can therefore mean "not given" in the checks that follow.
Result<void> readName(const json& o, const char* key, bool required, const LoadScope& s,
                      std::string& out) {
    auto it = o.find(key);
    if (it == o.end())
        return required ? s.errorText("missing \"" + std::string(key) + "\"") : Result<void>();
    if (!it->is_string() || it->get_ref<const std::string&>().empty())
        return s.child(key).error("a non-empty text", *it);
    out = it->get<std::string>();
    return {};
}

// An absent key keeps the default already in out. The value is stored before its range is checked,
// so after an error out may hold the rejected number.
Result<void> readNonNegative(const json& o, const char* key, const LoadScope& s, float& out) {
    auto it = o.find(key);
    if (it == o.end()) return {};
    if (auto r = FieldCodec<float>::read(out, *it, s.child(key)); !r) return r;
    if (out < 0) return s.child(key).error("a number of 0 or more", *it);
    return {};
}

}  // namespace

// The controller's states and transitions are objects in the component's fields; these codecs
// check them as strictly as the scene loader checks everything else.
template <>
struct FieldCodec<AnimatorState> {
    static constexpr const char* expected =
        "a state {\"name\": text, \"clip\": text, \"speed\"?: number, \"speedParameter\"?: "
        "text, \"strideSpeed\"?: number}";
    static Result<void> read(AnimatorState& out, const json& v, const LoadScope& s) {
        if (!v.is_object()) return s.error(expected, v);
        if (auto r = onlyKeys(v, s, {"name", "clip", "speed", "speedParameter", "strideSpeed"},
                              "name, clip, speed, speedParameter or strideSpeed");
            !r)
            return r;
        if (auto r = readName(v, "name", true, s, out.name); !r) return r;
        if (auto r = readName(v, "clip", true, s, out.clip); !r) return r;
        if (auto r = readNonNegative(v, "speed", s, out.speed); !r) return r;
        if (auto r = readName(v, "speedParameter", false, s, out.speedParameter); !r) return r;
        // stateSpeed divides by strideSpeed, so it must be above 0, and it has a meaning only
        // beside the parameter that is divided by it.
        if (auto it = v.find("strideSpeed"); it != v.end()) {
            if (out.speedParameter.empty())
                return s.child("strideSpeed")
                    .errorText("\"strideSpeed\" needs a \"speedParameter\"");
            if (auto r = FieldCodec<float>::read(out.strideSpeed, *it, s.child("strideSpeed")); !r)
                return r;
            if (!(out.strideSpeed > 0))
                return s.child("strideSpeed").error("a number above 0", *it);
        }
        return {};
    }
    // The remap goes unused because the fields read above are texts and numbers, not object
    // references.
    static void copy(AnimatorState& d, const AnimatorState& s, const RefRemap&) { d = s; }
};

template <>
struct FieldCodec<AnimatorTransition> {
    static constexpr const char* expected =
        "a transition {\"from\": state, \"to\": state} with a trigger, bool or exitTime";
    static Result<void> read(AnimatorTransition& out, const json& v, const LoadScope& s) {
        if (!v.is_object()) return s.error(expected, v);
        if (auto r = onlyKeys(v, s,
                              {"from", "to", "trigger", "bool", "value", "float", "greater", "less",
                               "exitTime", "fade"},
                              "from, to, trigger, bool, value, float, greater, less, exitTime or "
                              "fade");
            !r)
            return r;
        if (auto r = readName(v, "from", true, s, out.from); !r) return r;
        if (auto r = readName(v, "to", true, s, out.to); !r) return r;
        if (auto r = readName(v, "trigger", false, s, out.trigger); !r) return r;
        if (auto r = readName(v, "bool", false, s, out.boolName); !r) return r;
        if (auto it = v.find("value"); it != v.end()) {
            if (out.boolName.empty())
                return s.child("value").errorText("\"value\" needs a \"bool\"");
            if (auto r = FieldCodec<bool>::read(out.value, *it, s.child("value")); !r) return r;
        }
        if (auto r = readName(v, "float", false, s, out.floatName); !r) return r;
        const bool greater = v.contains("greater");
        const bool less = v.contains("less");
        if (out.floatName.empty() && (greater || less))
            return s.child(greater ? "greater" : "less")
                .errorText("\"greater\" and \"less\" need a \"float\"");
        if (!out.floatName.empty()) {
            // Equal means both keys are present or both are missing; exactly one of them must
            // choose the direction of the comparison.
            if (greater == less)
                return s.errorText("a \"float\" needs either \"greater\" or \"less\"");
            const char* key = greater ? "greater" : "less";
            out.above = greater;
            if (auto r = FieldCodec<float>::read(out.threshold, v.at(key), s.child(key)); !r)
                return r;
        }
        if (v.contains("exitTime")) {
            if (auto r = readNonNegative(v, "exitTime", s, out.exitTime); !r) return r;
        } else {
            // A negative exitTime means no exit condition. 0 cannot serve for that, since it is a
            // valid time that is due at once.
            out.exitTime = -1;
        }
        if (auto r = readNonNegative(v, "fade", s, out.fade); !r) return r;
        if (out.trigger.empty() && out.boolName.empty() && out.floatName.empty() &&
            out.exitTime < 0)
            return s.errorText(
                "a transition needs a \"trigger\", a \"bool\", a \"float\" or an \"exitTime\"; "
                "without one it would be taken every frame");
        return {};
    }
    static void copy(AnimatorTransition& d, const AnimatorTransition& s, const RefRemap&) { d = s; }
};

void Animator::describe(TypeBuilder<Animator>& t) {
    t.field("clips", &Animator::clips_)
        .field("states", &Animator::states_)
        .field("transitions", &Animator::transitions_)
        .field("defaultState", &Animator::defaultState_);
}

// The new controller is bound on its next use, not here. Parameters set before this call are lost
// with the old lists, so they have to be set again afterwards.
void Animator::setController(std::string clips, std::vector<AnimatorState> states,
                             std::vector<AnimatorTransition> transitions,
                             std::string defaultState) {
    clips_ = std::move(clips);
    states_ = std::move(states);
    transitions_ = std::move(transitions);
    defaultState_ = std::move(defaultState);
    playback_.setClips(nullptr);
    bindTried_ = false;
    bound_ = false;
    boundStates_.clear();
    boundTransitions_.clear();
    triggers_.clear();
    bools_.clear();
    numbers_.clear();
    current_ = -1;
    unknownNames_.clear();
}

// The first match wins, so the later one of two states with the same name cannot be reached by
// name.
int Animator::stateIndex(std::string_view name) const {
    for (std::size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

int Animator::flagIndex(const std::vector<Flag>& flags, std::string_view name) {
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (flags[i].name == name) return static_cast<int>(i);
    return -1;
}

int Animator::numberIndex(std::string_view name) const {
    for (std::size_t i = 0; i < numbers_.size(); ++i)
        if (numbers_[i].name == name) return static_cast<int>(i);
    return -1;
}

// Finds or adds the number, starting at 0. The index stays valid because numbers_ only grows until
// setController clears it together with the bound states and transitions.
int Animator::numberFor(const std::string& name) {
    int index = numberIndex(name);
    if (index < 0) {
        numbers_.push_back({name, 0});
        index = static_cast<int>(numbers_.size()) - 1;
    }
    return index;
}

// A state without a speed parameter plays at its fixed speed. Otherwise the clip is scaled to the
// parameter: speed 1, stride 4 and a value of 6 give 1 * 6 / 4 = 1.5. A value of 0 or less gives
// 0, so the clip holds still and does not run backwards.
float Animator::stateSpeed(const BoundState& state) const {
    if (state.rate < 0) return state.speed;
    const float value = numbers_[static_cast<std::size_t>(state.rate)].value;
    return value > 0 ? state.speed * value / state.stride : 0.0f;
}

void Animator::setFloat(std::string_view name, float value) {
    // The result is ignored: the value is kept even when the controller cannot be bound, and
    // getFloat can read it back.
    ensureController();
    // An infinite value would otherwise go through stateSpeed and become an infinite clip speed.
    if (!std::isfinite(value)) value = 0;
    const int index = numberIndex(name);
    if (index >= 0)
        numbers_[static_cast<std::size_t>(index)].value = value;
    else
        numbers_.push_back({std::string(name), value});
}

float Animator::getFloat(std::string_view name) const {
    const int index = numberIndex(name);
    return index >= 0 ? numbers_[static_cast<std::size_t>(index)].value : 0.0f;
}

bool Animator::ensureController() {
    // Binding is tried once and its outcome remembered, so a broken controller logs its problem
    // once and not every frame.
    if (bindTried_) return bound_;
    bindTried_ = true;
    const std::string who = "animator " + object().path() + ": ";
    if (states_.empty()) {
        logWarning(who + "no states; it plays nothing");
        return false;
    }
    if (clips_.empty()) {
        logWarning(who + "no clips file set; it plays nothing");
        return false;
    }
    auto set = clipLibrary().get(resolveClipPath(clips_));
    if (!set) {
        logError(who + set.error().message);
        return false;
    }
    playback_.setClips(set.value());
    const ClipSet& clips = *set.value();

    // Kept parallel to states_, duplicates included, so that one index serves both lists.
    boundStates_.assign(states_.size(), BoundState{});
    for (std::size_t i = 0; i < states_.size(); ++i) {
        const AnimatorState& s = states_[i];
        if (stateIndex(s.name) != static_cast<int>(i))
            logWarning(who + "state \"" + s.name + "\" is named twice; the first one is used");
        boundStates_[i].clip = clips.indexOf(s.clip);
        boundStates_[i].speed = s.speed;
        if (!s.speedParameter.empty()) {
            boundStates_[i].rate = numberFor(s.speedParameter);
            boundStates_[i].stride = s.strideSpeed;
        }
        // The state stays in the machine with clip -1. Entering it stops the playback, and no
        // exitTime comes due there, so only a trigger, bool or float can lead out of it.
        if (boundStates_[i].clip < 0)
            logWarning(who + "state \"" + s.name + "\" plays clip \"" + s.clip + "\", which " +
                       clips.file + " does not have; the state holds the pose");
    }

    // Flags are found by index every frame, so transitions never compare names while playing.
    auto flagFor = [](std::vector<Flag>& flags, const std::string& name) {
        // Transitions that name the same flag share one entry. New flags start false, and the used
        // mark is what lets setTrigger accept the name.
        int index = flagIndex(flags, name);
        if (index < 0) {
            flags.push_back({name, false, true});
            index = static_cast<int>(flags.size()) - 1;
        }
        flags[static_cast<std::size_t>(index)].used = true;
        return index;
    };
    boundTransitions_.clear();
    for (std::size_t i = 0; i < transitions_.size(); ++i) {
        const AnimatorTransition& t = transitions_[i];
        const std::string which =
            who + "transition " + std::to_string(i) + " (" + t.from + " to " + t.to + ")";
        BoundTransition b;
        // "Any" is a reserved word here and is stored as -1, the same number stateIndex gives for
        // an unknown name. The next test therefore looks at the text again to tell the two apart.
        b.from = t.from == "Any" ? -1 : stateIndex(t.from);
        b.to = stateIndex(t.to);
        if (t.from != "Any" && b.from < 0) {
            logWarning(which + " starts at an unknown state; left out");
            continue;
        }
        if (b.to < 0) {
            logWarning(which + " leads to an unknown state; left out");
            continue;
        }
        if (!t.trigger.empty()) b.trigger = flagFor(triggers_, t.trigger);
        if (!t.boolName.empty()) b.flag = flagFor(bools_, t.boolName);
        b.value = t.value;
        if (!t.floatName.empty()) b.number = numberFor(t.floatName);
        b.above = t.above;
        b.threshold = t.threshold;
        b.exitTime = t.exitTime;
        b.fade = t.fade;
        // The codec refuses such a transition in scene data, but setController takes its lists
        // unchecked. Bound without a condition, it would be taken on every frame spent in its from
        // state.
        if (b.trigger < 0 && b.flag < 0 && b.number < 0 && b.exitTime < 0) {
            logWarning(which + " has no condition; left out");
            continue;
        }
        boundTransitions_.push_back(b);
    }

    int first = defaultState_.empty() ? 0 : stateIndex(defaultState_);
    if (first < 0) {
        logWarning(who + "default state \"" + defaultState_ + "\" is unknown; starting in \"" +
                   states_.front().name + "\"");
        first = 0;
    }
    bound_ = true;
    // Entered last, because enter reads the bound states and numbers filled in above. Numbers
    // bound here are still 0, so a default state with a speed parameter begins at speed 0 until
    // lateUpdate picks up the value set since.
    enter(first, 0);
    return true;
}

// Expects a valid index into boundStates_. The fade counts only when the new state has a clip; a
// state without one stops the playback at once.
void Animator::enter(int state, float fade) {
    current_ = state;
    const BoundState& s = boundStates_[static_cast<std::size_t>(state)];
    if (s.clip < 0)
        playback_.stop();
    else if (fade > 0)
        playback_.crossFade(s.clip, fade, stateSpeed(s));
    else
        playback_.play(s.clip, stateSpeed(s));
    if (trace().enabled())
        trace().emit("animator_state", {{"path", object().path()},
                                        {"state", states_[static_cast<std::size_t>(state)].name}});
}

// Jumps to the state without a fade and without asking the transitions. Triggers that are set stay
// set and may lead out of the new state in the next lateUpdate.
void Animator::play(std::string_view state) {
    if (!ensureController()) return;
    const int index = stateIndex(state);
    if (index >= 0) {
        enter(index, 0);
        return;
    }
    if (std::find(unknownNames_.begin(), unknownNames_.end(), state) == unknownNames_.end()) {
        unknownNames_.emplace_back(state);
        logWarning("animator " + object().path() + ": no state \"" + std::string(state) +
                   "\"; ignored");
    }
}

void Animator::setTrigger(std::string_view trigger) {
    if (!ensureController()) return;
    const int index = flagIndex(triggers_, trigger);
    if (index >= 0) {
        // An entry that is not used was added by an earlier call with an unknown name; the trigger
        // is dropped here without a second warning.
        if (triggers_[static_cast<std::size_t>(index)].used)
            triggers_[static_cast<std::size_t>(index)].value = true;
        return;
    }
    // Recorded as unused so the warning is given once.
    triggers_.push_back({std::string(trigger), false, false});
    logWarning("animator " + object().path() + ": no transition uses trigger \"" +
               std::string(trigger) + "\"; ignored");
}

// Does not bind the controller: a trigger can only be set after binding, so before that there is
// nothing to clear. Unknown names are ignored silently.
void Animator::resetTrigger(std::string_view trigger) {
    if (const int index = flagIndex(triggers_, trigger); index >= 0)
        triggers_[static_cast<std::size_t>(index)].value = false;
}

bool Animator::triggerSet(std::string_view trigger) const {
    const int index = flagIndex(triggers_, trigger);
    return index >= 0 && triggers_[static_cast<std::size_t>(index)].value;
}

void Animator::setBool(std::string_view name, bool value) {
    // Binding first gives each bool that a transition tests its entry, so the value lands where
    // takeTransition looks. It is stored even when binding fails.
    ensureController();
    // A flag no transition tests is still kept: scripts may read their own flags back.
    const int index = flagIndex(bools_, name);
    if (index >= 0)
        bools_[static_cast<std::size_t>(index)].value = value;
    else
        bools_.push_back({std::string(name), value, false});
}

bool Animator::getBool(std::string_view name) const {
    const int index = flagIndex(bools_, name);
    return index >= 0 && bools_[static_cast<std::size_t>(index)].value;
}

std::string_view Animator::currentState() const {
    if (current_ < 0) return {};
    return states_[static_cast<std::size_t>(current_)].name;
}

void Animator::rebind() {
    if (ensureController()) playback_.bindParts(object());
}

// The list order is the priority: the first transition whose conditions all hold is taken. A
// trigger is used up only by the transition it starts; if another condition still fails, it stays
// set and waits for a later frame.
void Animator::takeTransition() {
    const double normalized = playback_.normalizedTime();
    const ClipSet* clips = playback_.clips();
    const BoundState& state = boundStates_[static_cast<std::size_t>(current_)];
    const bool loops = state.clip >= 0 && clips->clips[static_cast<std::size_t>(state.clip)].loop;
    for (const BoundTransition& t : boundTransitions_) {
        // A transition from "Any" is skipped when it leads to the current state, or a condition
        // that stays true would enter that state again every frame. One that names its from state
        // may lead back to itself.
        if (t.from >= 0 ? t.from != current_ : t.to == current_) continue;
        if (t.trigger >= 0 && !triggers_[static_cast<std::size_t>(t.trigger)].value) continue;
        if (t.flag >= 0 && bools_[static_cast<std::size_t>(t.flag)].value != t.value) continue;
        if (t.number >= 0) {
            const float value = numbers_[static_cast<std::size_t>(t.number)].value;
            // Both comparisons are strict: with a threshold of 0.5, a value of exactly 0.5 passes
            // neither "greater" nor "less".
            if (t.above ? !(value > t.threshold) : !(value < t.threshold)) continue;
        }
        if (t.exitTime >= 0) {
            // For a clip that does not loop the exit time is capped at its end: 1.5 becomes 1, as
            // a larger value might never be reached. A looping clip keeps 1.5 and leaves once its
            // normalized time gets there.
            const double due = loops ? t.exitTime : std::min(t.exitTime, 1.0f);
            // Without a clip there is no time to measure, so the exit condition never holds.
            if (state.clip < 0 || normalized < due) continue;
        }
        if (t.trigger >= 0) triggers_[static_cast<std::size_t>(t.trigger)].value = false;
        enter(t.to, t.fade);
        // The loop must end here: state, loops and normalized still describe the state just left.
        // A chain of transitions therefore takes one frame per step.
        return;
    }
}

void Animator::start() {
    ensureController();
}

void Animator::lateUpdate() {
    if (!ensureController()) return;
    if (!playback_.partsBound()) playback_.bindParts(object());
    const double dt = world().time().deltaTime;
    // At time scale 0 no transition is taken either, so triggers set during a pause wait until
    // time runs again. The pose is still written below.
    if (dt > 0) {
        const BoundState& state = boundStates_[static_cast<std::size_t>(current_)];
        // The parameter may change while the state lasts, so the speed is renewed every frame and
        // not only on entry. The clip test leaves the speed alone while the playback is on some
        // other clip.
        if (state.rate >= 0 && state.clip == playback_.current())
            playback_.setSpeed(stateSpeed(state));
        playback_.advance(object(), dt);
        // Runs after advance so that exit times see this frame's time, and before the pose is
        // written so that a state entered now already shows in this frame.
        takeTransition();
    }
    playback_.applyPoseIfSeen(object());
}

}  // namespace tp
