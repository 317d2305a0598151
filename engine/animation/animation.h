// Animation: the clip player of an animated object (a deer, a wolf): plays, cross-fades and
// queues the clips of one clip-set file on the object's parts. It implements ClipPlayer
// (platform/animation.h).
//
// Scene fields (registered type "Animation"):
//   clips              text, the clip-set file relative to the animation content folder
//                      (engine/animation/clip_library.h), e.g. "animation/deer.json"
//   playAutomatically  true or false, default true: at start, unless a clip was played already,
//                      plays defaultClip
//   defaultClip        text, default "": the clip played automatically; the file's first clip
//                      when empty
// The file is read through the clip library on first use (start, or an earlier call); a file
// that fails to read is logged once as an error and the player then does nothing. Unknown clip
// names are logged once per name and ignored.
//
// Each lateUpdate it advances by the frame's scaled time (nothing moves at time scale 0),
// fires the animation events passed and writes the pose onto the parts (as often as somebody
// may see them: engine/animation/pose_viewing.h); see
// engine/animation/clip_playback.h for events, part binding and cost. Parts are bound at the
// first lateUpdate, after every component of the frame has run start and update, so a model
// built by its own component in awake or start is there; rebind() binds again after a model is
// rebuilt. play and crossFade emit "clip_played" to the trace with "path" (the object's path)
// and "clip". Main thread only.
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

class Animation : public Component, public ClipPlayer {
  public:
    static void describe(TypeBuilder<Animation>& t);

    // --- ClipPlayer ----------------------------------------------------------------------
    void play(std::string_view clip) override;
    void crossFade(std::string_view clip, float seconds = 0.25f) override;
    void playQueued(std::string_view clip) override;
    bool isPlaying(std::string_view clip) const override;
    std::string_view current() const override;
    void stop() override;

    // --- set-up from code ----------------------------------------------------------------
    // Uses another clip-set file (as the "clips" field); playback stops and the file is read on
    // the next use.
    void setClips(std::string clips);
    const std::string& clipsPath() const { return clips_; }
    // The clip set in use, reading it if needed; nullptr when there is none or it failed.
    const ClipSet* clipSet();
    // Finds the parts again (after the model under the object was rebuilt).
    void rebind();
    const ClipPlayback& playback() const { return playback_; }

  protected:
    void start() override;
    void lateUpdate() override;

  private:
    bool ensureClips();
    // The clip's index, or -1 after logging an unknown name (once per name).
    int clipIndex(std::string_view clip);
    void tracePlayed(int clip);

    std::string clips_;
    bool playAutomatically_ = true;
    std::string defaultClip_;

    ClipPlayback playback_;
    bool loadTried_ = false;
    bool played_ = false;  // any play so far: playAutomatically then keeps out of the way
    std::vector<std::string> unknownNames_;
};

}  // namespace tp
