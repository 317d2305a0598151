// Animation as the game drives it: a clip player that plays, cross-fades and queues named
// clips, and a state animator whose states switch on triggers, flags and clip progress.
//
// Clips are keyframed transform tracks on the parts (child objects) of a model; a clip either
// loops or holds its last pose. Time is game time: both stand still at time scale 0. Names that
// the animation data does not know are logged once and otherwise ignored, so a typo in a level
// script never stops the game. Main thread only.
#pragma once

#include <string_view>

namespace tp {

class ClipPlayer {
  public:
    virtual ~ClipPlayer() = default;

    // Stops every other clip and starts this one at its beginning (also when it is playing).
    virtual void play(std::string_view clip) = 0;
    // Blends from the pose shown now to the clip over seconds (>= 0; 0 acts like play). The clip
    // starts at its beginning; cross-fading to the clip that is already playing changes nothing.
    virtual void crossFade(std::string_view clip, float seconds = 0.25f) = 0;
    // Plays the clip once the current one is through: when a clip that does not loop reaches its
    // end, or when a looping clip reaches its next loop end (the queued clip replaces it there).
    // Several queued clips play in the order queued; with nothing playing it plays at once.
    // play, crossFade and stop empty the queue.
    virtual void playQueued(std::string_view clip) = 0;
    // True while that clip advances: a looping clip until replaced or stopped, another until its
    // end.
    virtual bool isPlaying(std::string_view clip) const = 0;
    // The clip playing or last played ("" when none, or after stop). Valid while the player
    // lives.
    virtual std::string_view current() const = 0;
    // Stops playback; the parts keep the pose they have.
    virtual void stop() = 0;
};

class StateAnimator {
  public:
    virtual ~StateAnimator() = default;

    // Enters the state at once (no blend), restarting it when it is current.
    virtual void play(std::string_view state) = 0;
    // Sets a trigger: it stays set until a transition that uses it is taken (which clears it)
    // or until resetTrigger.
    virtual void setTrigger(std::string_view trigger) = 0;
    virtual void resetTrigger(std::string_view trigger) = 0;
    // Named flags the transitions test; a flag never set reads false.
    virtual void setBool(std::string_view name, bool value) = 0;
    virtual bool getBool(std::string_view name) const = 0;
    // The state the machine is in ("" when it has none). Valid while the animator lives.
    virtual std::string_view currentState() const = 0;
};

}  // namespace tp
