#include "engine/animation/clip_playback.h"

#include "engine/animation/pose_viewing.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <deque>
#include <string>

#include "engine/component.h"
#include "engine/log.h"
#include "engine/reflection.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene_object.h"

namespace tp {

namespace {

// A plain part name may sit deeper than the animated object's children (a head under the
// body): the nearest descendant of that name is taken, breadth-first so the shallowest wins.
SceneObject* findPart(SceneObject& owner, const std::string& path) {
    if (SceneObject* direct = owner.findChild(path)) return direct;
    if (path.find('/') != std::string::npos) return nullptr;
    std::deque<SceneObject*> open(owner.children().begin(), owner.children().end());
    while (!open.empty()) {
        SceneObject* o = open.front();
        open.pop_front();
        if (o->name() == path) return o;
        open.insert(open.end(), o->children().begin(), o->children().end());
    }
    return nullptr;
}

// Whether anything in the subtree is more than a mesh: such a part's pose is read by gameplay
// (a collider, a script), not only seen.
bool holdsMoreThanMeshes(const SceneObject& o) {
    for (const auto& c : o.components())
        if (dynamic_cast<const MeshRenderer*>(c.get()) == nullptr) return true;
    for (const SceneObject* child : o.children())
        if (holdsMoreThanMeshes(*child)) return true;
    return false;
}

}  // namespace

void ClipPlayback::setClips(std::shared_ptr<const ClipSet> clips) {
    clips_ = std::move(clips);
    const std::size_t targets = clips_ ? clips_->targets.size() : 0;
    pose_.assign(targets, PartPose{});
    fadeFrom_.assign(targets, PartPose{});
    eventWarned_.assign(clips_ ? clips_->eventCount : 0, 0);
    parts_.clear();
    bound_ = false;
    queue_.clear();
    queue_.reserve(4);
    current_ = -1;
    playing_ = false;
    dirty_ = false;
    fadeSeconds_ = 0;
    ++generation_;
}

void ClipPlayback::bindParts(SceneObject& owner) {
    if (!clips_) return;
    std::vector<Part> previous = std::move(parts_);
    parts_.assign(clips_->targets.size(), Part{});
    partsRead_ = false;
    std::string missing;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        SceneObject* o = findPart(owner, clips_->targets[i].path);
        if (o == nullptr) {
            missing += (missing.empty() ? "" : ", ") + clips_->targets[i].path;
            continue;
        }
        partsRead_ = partsRead_ || holdsMoreThanMeshes(*o);
        // A part bound before keeps the rest pose recorded then: it may be posed by now.
        if (i < previous.size() && !previous[i].alive.expired() && previous[i].object == o) {
            parts_[i] = previous[i];
            continue;
        }
        const auto offset = reinterpret_cast<std::uintptr_t>(&o->localPosition()) -
                            reinterpret_cast<std::uintptr_t>(o);
        parts_[i] = {o->weak_from_this(),
                     o,
                     static_cast<std::uint32_t>(offset),
                     o->localPosition(),
                     o->localRotation(),
                     o->localScale()};
    }
    if (!missing.empty())
        logWarning("animation " + owner.path() + ": no part " + missing + " for the clips of " +
                   clips_->file + "; skipped");
    bound_ = true;
    dirty_ = dirty_ || current_ >= 0;
}

SceneObject* ClipPlayback::part(std::size_t target) const {
    if (target >= parts_.size() || parts_[target].alive.expired()) return nullptr;
    return parts_[target].object;
}

void ClipPlayback::start(int clip, float speed) {
    assert(clips_ && clip >= 0 && static_cast<std::size_t>(clip) < clips_->clips.size());
    current_ = clip;
    speed_ = speed > 0 ? speed : 0;
    local_ = 0;
    passes_ = 0;
    playing_ = true;
    dirty_ = true;
}

void ClipPlayback::play(int clip, float speed) {
    start(clip, speed);
    queue_.clear();
    fadeSeconds_ = 0;
    ++generation_;
}

void ClipPlayback::crossFade(int clip, float seconds, float speed) {
    if (!(seconds > 0)) {
        play(clip, speed);
        return;
    }
    // The fade starts from what the parts show this moment, whatever produced it.
    computePose();
    std::copy(pose_.begin(), pose_.end(), fadeFrom_.begin());
    start(clip, speed);
    queue_.clear();
    fadeSeconds_ = seconds;
    fadeElapsed_ = 0;
    ++generation_;
}

void ClipPlayback::enqueue(int clip) {
    assert(clips_ && clip >= 0 && static_cast<std::size_t>(clip) < clips_->clips.size());
    if (!playing_) {
        play(clip);
        return;
    }
    queue_.push_back(clip);
}

void ClipPlayback::stop() {
    current_ = -1;
    playing_ = false;
    dirty_ = false;
    queue_.clear();
    fadeSeconds_ = 0;
    ++generation_;
}

double ClipPlayback::normalizedTime() const {
    if (current_ < 0) return 0;
    const double length = clips_->clips[static_cast<std::size_t>(current_)].length;
    return static_cast<double>(passes_) + local_ / length;
}

void ClipPlayback::advance(SceneObject& owner, double seconds) {
    if (!(seconds > 0) || !clips_) return;
    if (fadeSeconds_ > 0) {
        fadeElapsed_ += seconds;
        // Past the fade the pose is the clip's own; the last blend step is the clip's pose.
        if (fadeElapsed_ >= fadeSeconds_) fadeSeconds_ = 0;
        dirty_ = true;
    }
    if (current_ < 0 || !playing_) return;
    double remaining = seconds * speed_;
    if (!(remaining > 0)) return;
    dirty_ = true;
    // An event method may swap the clip set; this keeps the clips walked here alive.
    const std::shared_ptr<const ClipSet> set = clips_;
    int passes = 0;
    while (remaining > 0) {
        const Clip& clip = set->clips[static_cast<std::size_t>(current_)];
        const double length = clip.length;
        const double toEnd = length - local_;
        if (remaining < toEnd) {
            const double to = local_ + remaining;
            if (!fireEvents(owner, clip, local_, to, false)) return;
            local_ = to;
            return;
        }
        if (!fireEvents(owner, clip, local_, length, true)) return;
        remaining -= toEnd;
        if (!queue_.empty()) {
            const int next = queue_.front();
            queue_.erase(queue_.begin());
            start(next, 1);
            ++passes;
            continue;
        }
        if (!clip.loop) {
            local_ = length;
            passes_ = 1;
            playing_ = false;
            return;
        }
        local_ = 0;
        ++passes_;
        if (++passes >= kMaxPassesPerFrame && remaining >= length) {
            // A stall spanning many loops: skip the whole ones, keep the phase.
            const double whole = std::floor(remaining / length);
            passes_ += static_cast<std::int64_t>(whole);
            remaining -= whole * length;
        }
    }
}

bool ClipPlayback::fireEvents(SceneObject& owner, const Clip& clip, double from, double to,
                              bool passEnds) {
    const std::uint64_t generation = generation_;
    for (std::size_t i = 0; i < clip.events.size(); ++i) {
        const double t = clip.events[i].time;
        if (t < from) continue;
        if (t > to || (t == to && !passEnds)) break;
        fire(owner, clip, i);
        if (generation != generation_) return false;
    }
    return true;
}

void ClipPlayback::fire(SceneObject& owner, const Clip& clip, std::size_t index) {
    const AnimationEvent& event = clip.events[index];
    for (const auto& c : owner.components()) {
        if (c->destroyed() || c->type() == nullptr) continue;
        if (const MethodInfo* method = c->type()->method(event.method)) {
            // The call may add components to the object, so the list is not touched after it.
            Component* receiver = c.get();
            method->call(*receiver, event.arg);
            return;
        }
    }
    std::uint8_t& warned = eventWarned_[clip.firstEvent + index];
    if (warned) return;
    warned = 1;
    logWarning("animation " + owner.path() + ": event \"" + event.method + "\" of clip \"" +
               clip.name + "\" in " + clips_->file +
               " has no receiver: no component of the object has that method");
}

void ClipPlayback::computePose() {
    if (current_ < 0 || !clips_) return;
    const Clip& clip = clips_->clips[static_cast<std::size_t>(current_)];
    const float time = static_cast<float>(std::min(local_, static_cast<double>(clip.length)));
    if (fadeSeconds_ > 0) {
        // Sample into pose_ and blend it toward itself from the frozen pose: no third buffer.
        samplePose(clip, time, pose_);
        blendPoses(fadeFrom_, pose_, static_cast<float>(fadeElapsed_ / fadeSeconds_), pose_);
    } else {
        samplePose(clip, time, pose_);
    }
}

void ClipPlayback::prefetchParts() const {
    // Each part is its own heap object with its own shared count, cold by the time the clip
    // players run: fetching them while the pose is computed hides most of the wait. The count of
    // an object made by make_shared sits just before it; a wrong guess only wastes a fetch.
    for (const Part& part : parts_) {
        if (part.object == nullptr) continue;
        const auto at = reinterpret_cast<std::uintptr_t>(part.object);
        __builtin_prefetch(reinterpret_cast<const void*>(at - 2 * sizeof(void*)));
        // The local values with the stale flag and stamp just before them: 48 bytes that may
        // straddle two cache lines.
        __builtin_prefetch(reinterpret_cast<const void*>(at + part.transformOffset - 8), 1);
        __builtin_prefetch(reinterpret_cast<const void*>(at + part.transformOffset + 40), 1);
    }
}

void ClipPlayback::applyPoseIfSeen(const SceneObject& owner) {
    if (!dirty_ || !bound_) return;
    if (partsRead_ || poseSeenThisFrame(owner)) applyPose();
}

void ClipPlayback::applyPose() {
    if (!dirty_ || !bound_ || !clips_) return;
    prefetchParts();
    if (current_ >= 0) computePose();
    dirty_ = false;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        if (parts_[i].alive.expired()) continue;
        SceneObject* o = parts_[i].object;
        const Part& part = parts_[i];
        const PartPose& p = pose_[i];
        const std::uint8_t channels = clips_->targets[i].channels;
        o->setLocalPose(
            channels & kChannelPosition ? part.restPosition + p.offset : o->localPosition(),
            channels & kChannelRotation ? part.restRotation * p.rotation : o->localRotation(),
            channels & kChannelScale ? part.restScale * p.scale : o->localScale());
    }
}

}  // namespace tp
