// ClipPlayback: the playback core shared by the Animation and Animator components. It keeps the
// clip playing and its time, a cross-fade from a frozen pose, a queue of clips to follow, fires
// the animation events playback passes and writes the sampled pose onto the parts of the
// animated object.
//
// Events: each advance covers the clip times [from, to); when a pass reaches the clip's end the
// end itself is included, so every event fires exactly once per pass of the clip, also when a
// long frame jumps over its time. An event calls the bound method of that name (its int arg
// passed, 0 when it has none) on the first component of the animated object whose type has the
// method (engine/reflection.h); an event nobody receives logs one warning. Events fire only for
// the clip being played (a clip fading out fires none). When an event's method changes the
// playback (plays, cross-fades, stops), the rest of that advance is dropped. Event methods
// may destroy objects (deferred, as always) but must not destroy one immediately.
//
// A frame covers at most kMaxPassesPerFrame passes of a looping clip with their events; whole
// passes beyond that (a long stall) are skipped without events, keeping the clip's phase.
//
// Parts: bindParts finds each target of the clip set under the animated object (the path
// relative to it; a plain name not found there is looked for among all descendants,
// breadth-first) and records its rest pose. Missing parts are skipped with one warning per
// binding. Parts destroyed later are skipped quietly.
//
// Cost: binding allocates (the pose buffers are sized when the clip set is set, parts when
// bound); after that a frame allocates nothing. Per frame: O(events of the clip) for events,
// and when the pose changed, O(targets + tracks * log keys) to sample plus O(targets) to blend
// and write. A clip that has ended (and is not fading) writes nothing, nor does any clip while
// the time scale is 0. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/animation/clip.h"
#include "engine/animation/pose.h"
#include "engine/math.h"
#include "engine/object_ref.h"

namespace tp {

class SceneObject;

class ClipPlayback {
  public:
    static constexpr int kMaxPassesPerFrame = 4;

    // Sets the clip set (nullptr for none): stops playback, sizes the pose buffers and drops
    // bound parts (bind again).
    void setClips(std::shared_ptr<const ClipSet> clips);
    const ClipSet* clips() const { return clips_.get(); }

    void bindParts(SceneObject& owner);
    bool partsBound() const { return bound_; }
    // The part bound for a target, or nullptr when missing or gone.
    SceneObject* part(std::size_t target) const;

    // Clip indices are those of the clip set (asserted valid). speed scales playback (>= 0).
    // play: starts the clip at its beginning, no fade; empties the queue.
    void play(int clip, float speed = 1);
    // Freezes the pose shown now and blends from it to the clip, started at its beginning,
    // over seconds (<= 0 acts like play); empties the queue.
    void crossFade(int clip, float seconds, float speed = 1);
    // Plays the clip after the current one's end (a looping clip ends at its next loop end);
    // at once when nothing is playing.
    void enqueue(int clip);
    // Stops; the parts keep their pose.
    void stop();
    // Changes how fast the current clip plays (>= 0) without restarting it or its fade.
    void setSpeed(float speed) { speed_ = speed > 0 ? speed : 0; }
    float speed() const { return speed_; }

    int current() const { return current_; }  // -1 when none
    bool playing() const { return playing_; }
    bool fading() const { return fadeSeconds_ > 0; }
    // Passes of the current clip so far plus the part of this pass: 0 at its start, 1 at its
    // first end (a clip that does not loop stays at 1 once ended). 0 when none.
    double normalizedTime() const;
    // Changes on every play, crossFade, stop and setClips.
    std::uint64_t generation() const { return generation_; }

    // Advances by seconds of game time (the fade by seconds, the clip by seconds * speed),
    // firing the events passed on owner's components. Nothing happens for seconds <= 0.
    void advance(SceneObject& owner, double seconds);
    // Writes the current pose onto the bound parts when it changed since the last write.
    void applyPose();
    // The same when somebody may see the pose this frame or gameplay reads the parts
    // (engine/animation/pose_viewing.h); otherwise the write waits, the pose kept pending.
    void applyPoseIfSeen(const SceneObject& owner);
    // Whether a bound part (or anything under it) carries a component other than a mesh.
    bool partsReadByGameplay() const { return partsRead_; }
    // The pose last computed, one entry per target.
    const std::vector<PartPose>& pose() const { return pose_; }

  private:
    struct Part {
        // The part while it lives. Liveness is read with a plain load (expired) and the object
        // reached through the raw pointer: locking the weak pointer for every part of every
        // animal each frame is an atomic read-modify-write on a cold cache line, which stalls
        // the frame on each one in turn (it was 40 % of the clip players' time with 10,000).
        std::weak_ptr<SceneObject> alive;
        SceneObject* object = nullptr;
        // Bytes from the object to its local position, measured when bound, for prefetching.
        std::uint32_t transformOffset = 0;
        Vec3 restPosition{0, 0, 0};
        Quat restRotation{1, 0, 0, 0};
        Vec3 restScale{1, 1, 1};
    };

    void start(int clip, float speed);
    void prefetchParts() const;
    void computePose();
    // Fires the events of the clip in [from, to), or [from, to] when the pass ends at to.
    // Returns false when an event changed the playback.
    bool fireEvents(SceneObject& owner, const Clip& clip, double from, double to, bool passEnds);
    void fire(SceneObject& owner, const Clip& clip, std::size_t index);

    std::shared_ptr<const ClipSet> clips_;
    std::vector<Part> parts_;
    bool bound_ = false;
    bool partsRead_ = false;
    std::vector<PartPose> pose_;      // what the parts show
    std::vector<PartPose> fadeFrom_;  // the pose frozen when a fade began
    std::vector<std::uint8_t> eventWarned_;
    std::vector<int> queue_;
    int current_ = -1;
    bool playing_ = false;
    bool dirty_ = false;
    float speed_ = 1;
    double local_ = 0;         // seconds into the current pass
    std::int64_t passes_ = 0;  // completed passes of the current clip
    double fadeSeconds_ = 0;   // 0 when not fading
    double fadeElapsed_ = 0;
    std::uint64_t generation_ = 0;
};

}  // namespace tp
