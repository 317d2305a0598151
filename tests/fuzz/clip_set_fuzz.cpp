// Fuzzes the clip-set reader: the input is the text of an animation clip file. A bad file must
// come back as an Error naming it; a good one as clips that keep their documented invariants
// and sample to finite poses everywhere, looping or held.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/animation/clip.h"
#include "engine/animation/clip_reader.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

bool finite(const tp::Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string label = "clips.json";
    auto set = tp::readClipSetText(text, label);
    if (!set) {
        require(set.error().message.starts_with(label));
        return 0;
    }
    for (const tp::Clip& clip : set->clips) {
        require(!clip.name.empty() && std::isfinite(clip.length) && clip.length > 0);
        require(set->indexOf(clip.name) >= 0);
        for (const tp::Track& track : clip.tracks) {
            require(track.target < set->targets.size() && !track.keys.empty());
            for (std::size_t k = 1; k < track.keys.size(); ++k)
                require(track.keys[k].time > track.keys[k - 1].time);
            for (float f : {-1.0f, 0.0f, 0.37f, 0.5f, 1.0f, 2.0f}) {
                const double seconds = static_cast<double>(clip.length) * f;
                require(finite(tp::sampleTrack(track, tp::clipTime(clip, seconds))));
            }
        }
        for (std::size_t e = 1; e < clip.events.size(); ++e)
            require(clip.events[e].time >= clip.events[e - 1].time);
    }
    return 0;
}
