// Reads clip-set files: the clips of one kind of model, as JSON.
//
//   {"clips": [
//     {"name": "walk", "loop": true, "length": 0.8,
//      "tracks": [
//        {"target": "LegFL", "property": "rotation",
//         "keys": [{"time": 0, "value": [25, 0, 0]}, {"time": 0.4, "value": [-25, 0, 0]},
//                  {"time": 0.8, "value": [25, 0, 0]}]}],
//      "events": [{"time": 0.2, "method": "Footstep", "arg": 1}]}
//   ]}
//
// "about" (optional text) is a note for people: what the model is assumed to look like.
// Per clip: "name" (required, unique in the file), "loop" (default false: the clip holds its
// last pose), "length" (seconds above 0; default the time of its last key or event), "tracks"
// and "events" (both optional). Per track: "target" (a part path relative to the animated
// object, see engine/animation/clip.h), "property" ("position", "rotation" or "scale") and
// "keys", at least one, each {"time": seconds, "value": [x, y, z]} in strictly increasing time
// within the length. At most one track per target and property in a clip. Per event: "time"
// (within the length), "method" (a bound method name) and an optional whole-number "arg".
//
// A target the model turns out not to have is not an error here: the file does not know the
// model, so the player skips that part with one warning when it binds. Unknown keys are
// errors, so a typo never goes unnoticed.
//
// A bad file yields one Error naming the file, the JSON path of the bad value and what was
// expected, in the style of scene files (engine/scene_data.h). Limits protect the game from
// broken or hostile files.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/animation/clip.h"
#include "engine/result.h"

namespace tp {

struct ClipLimits {
    std::size_t maxFileBytes = 4u << 20;  // 4 MiB
    int maxDepth = 32;                    // nesting of JSON arrays and objects
    std::size_t maxClips = 256;
    std::size_t maxTargets = 256;  // distinct parts in the whole set
    std::size_t maxTracksPerClip = 256;
    std::size_t maxKeysPerTrack = 4096;
    std::size_t maxEventsPerClip = 256;
    std::size_t maxNameLength = 256;
    double maxClipSeconds = 3600;
};

// Reads and checks a clip-set file; the file label in errors is the path as given.
Result<ClipSet> readClipSet(const std::filesystem::path& path, const ClipLimits& limits = {});
// The same for text in memory; fileLabel names it in errors.
Result<ClipSet> readClipSetText(std::string_view text, std::string fileLabel,
                                const ClipLimits& limits = {});

}  // namespace tp
