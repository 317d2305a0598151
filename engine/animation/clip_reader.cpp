/*
 * Turns the JSON text of a clip file into a checked ClipSet, or into one Error for the first thing
 * found wrong. Data flows from readClipSet (file to text) through readClipSetText (text to JSON
 * document) to a Reader, which walks clips, then their tracks and events, and adds to one shared
 * set. A LoadScope goes down alongside the JSON value and gains a step per key or index, so an
 * error can say where it arose. Clips depend on what came before them: target indices, the
 * duplicate-name check and event numbering all build on the clips already read.
 */
#include "engine/animation/clip_reader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/json_text.h"
#include "engine/reflection.h"
#include "engine/type_builder.h"

namespace tp {

using nlohmann::json;

namespace {

// Seconds as an author writes them: "1", "0.25" (the JSON form would say "1.0").
std::string numberText(double d) {
    // The bound also keeps the cast within long long, where an out-of-range double would be
    // undefined. So 3600.0 gives "3600", while 0.25 is no whole number and goes to the JSON form.
    if (d == std::floor(d) && std::abs(d) < 1e15) return std::to_string(static_cast<long long>(d));
    return json(d).dump();
}

// Checks that an object holds only the listed keys; the error lists them for the author.
Result<void> onlyKeys(const json& o, const LoadScope& s,
                      std::initializer_list<std::string_view> keys) {
    // The caller must have checked that o is an object, since nlohmann iterators throw on key()
    // for other kinds. An empty object passes, so required keys need their own check.
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (std::find(keys.begin(), keys.end(), it.key()) != keys.end()) continue;
        std::string list;
        std::size_t i = 0;
        for (std::string_view k : keys) {
            // Joins the keys as a sentence would: the last one gets " or ", the others a comma, so
            // three keys read "target, property or keys" and two read "time or value".
            if (i > 0) list += (i + 1 == keys.size()) ? " or " : ", ";
            list += k;
            ++i;
        }
        return s.child(it.key()).errorText("unknown key; expected " + list);
    }
    return {};
}

// Returns nullptr for an absent key, but a pointer to a null value for a key written as null.
// Callers rely on the difference: leaving out "tracks" is fine, while "tracks": null is refused as
// not being a list. The pointer refers into o and holds only while o lives unchanged.
const json* member(const json& o, const char* key) {
    auto it = o.find(key);
    return it == o.end() ? nullptr : &*it;
}

// Holds the set while it grows, one Reader per file. Its methods stop at the first error and may
// leave targets in the set from a track that failed later, so the set is fit for use only when
// every clip() call succeeded. limits is a reference and must outlive the Reader.
struct Reader {
    const ClipLimits& limits;
    ClipSet set;

    // A missing value (nullptr) fails here too and is reported as null. is_string has to be tested
    // before get_ref, which throws on any other type. out is written only on success.
    Result<void> name(const json* v, const LoadScope& s, std::string& out) const {
        if (v == nullptr || !v->is_string() || v->get_ref<const std::string&>().empty() ||
            v->get_ref<const std::string&>().size() > limits.maxNameLength)
            return s.error("a non-empty text of at most " + std::to_string(limits.maxNameLength) +
                               " characters",
                           v == nullptr ? json() : *v);
        out = v->get<std::string>();
        return {};
    }

    // A time in seconds: finite, >= 0 and within the clip's length when that is known.
    Result<void> time(const json& v, const LoadScope& s, double maxTime, double& out) const {
        if (!v.is_number()) return s.error("a time in seconds", v);
        const double t = v.get<double>();
        if (!std::isfinite(t) || t < 0) return s.error("a time of 0 or more seconds", v);
        // The limit itself is allowed: with a length of 0.8, a key at 0.8 passes and one at 0.9
        // fails.
        if (t > maxTime)
            return s.error("a time within the clip's length of " + numberText(maxTime) + " seconds",
                           v);
        out = t;
        return {};
    }

    // Finds the target with this path or appends it, and marks the property as one that some clip
    // moves. Clips share targets: if one clip rotates "LegFL" and another moves it, there is a
    // single entry with both bits set. Tracks store the returned index, so entries must not be
    // removed or reordered. The limit applies only to a new path; a known one still works when the
    // list is full.
    Result<std::uint32_t> target(const std::string& path, TrackProperty property,
                                 const LoadScope& s) {
        const std::uint8_t bit = property == TrackProperty::Position   ? kChannelPosition
                                 : property == TrackProperty::Rotation ? kChannelRotation
                                                                       : kChannelScale;
        for (std::size_t i = 0; i < set.targets.size(); ++i) {
            if (set.targets[i].path == path) {
                set.targets[i].channels |= bit;
                return static_cast<std::uint32_t>(i);
            }
        }
        if (set.targets.size() >= limits.maxTargets)
            return s.errorText("too many parts; a clip set moves at most " +
                               std::to_string(limits.maxTargets));
        set.targets.push_back({path, bit});
        return static_cast<std::uint32_t>(set.targets.size() - 1);
    }

    // Reads one track and appends it to clip once all of it is valid. maxTime bounds the key
    // times, and lastTime is raised to the last key's time for a clip that gives no length.
    Result<void> track(const json& t, const LoadScope& s, double maxTime, Clip& clip,
                       double& lastTime) {
        if (!t.is_object())
            return s.error("a track {\"target\": part, \"property\": ..., \"keys\": [...]}", t);
        if (auto r = onlyKeys(t, s, {"target", "property", "keys"}); !r) return r;
        std::string path;
        if (auto r = name(member(t, "target"), s.child("target"), path); !r) return r;
        // front() is defined here because name() has already refused an empty path.
        if (path.front() == '/')
            return s.child("target").error("a part path relative to the animated object",
                                           t["target"]);
        const json* prop = member(t, "property");
        TrackProperty property;
        // Comparing JSON with text is simply false for a number or list, so a property of the
        // wrong type ends in the same error as an unknown word.
        if (prop != nullptr && *prop == "position")
            property = TrackProperty::Position;
        else if (prop != nullptr && *prop == "rotation")
            property = TrackProperty::Rotation;
        else if (prop != nullptr && *prop == "scale")
            property = TrackProperty::Scale;
        else
            return s.child("property")
                .error("\"position\", \"rotation\" or \"scale\"", prop == nullptr ? json() : *prop);
        // Runs before target() so a duplicate is refused before the set changes. prop cannot be
        // null at this point, as the branch above returned in that case.
        for (const Track& earlier : clip.tracks)
            if (set.targets[earlier.target].path == path && earlier.property == property)
                return s.errorText("a track for " + path + " " + prop->get<std::string>() +
                                   " comes earlier in this clip");
        auto index = target(path, property, s.child("target"));
        if (!index) return index.error();

        Track out;
        out.target = index.value();
        out.property = property;
        const json* keys = member(t, "keys");
        LoadScope ks = s.child("keys");
        if (keys == nullptr || !keys->is_array() || keys->empty())
            return ks.error("a list of at least one key {\"time\": seconds, \"value\": [x, y, z]}",
                            keys == nullptr ? json() : *keys);
        if (keys->size() > limits.maxKeysPerTrack)
            return ks.errorText("too many keys; a track holds at most " +
                                std::to_string(limits.maxKeysPerTrack));
        out.keys.reserve(keys->size());
        // Below any time that time() accepts, so a first key at 0 passes the strict comparison.
        // After that, keys at 0, 0.4, 0.4 fail on the third, since 0.4 <= 0.4.
        double previous = -1;
        for (std::size_t i = 0; i < keys->size(); ++i) {
            const json& k = (*keys)[i];
            LoadScope kscope = ks.child(i);
            if (!k.is_object())
                return kscope.error("a key {\"time\": seconds, \"value\": [x, y, z]}", k);
            if (auto r = onlyKeys(k, kscope, {"time", "value"}); !r) return r;
            const json* tv = member(k, "time");
            if (tv == nullptr) return kscope.errorText("missing \"time\"");
            double when = 0;
            if (auto r = time(*tv, kscope.child("time"), maxTime, when); !r) return r;
            if (when <= previous)
                return kscope.child("time").error(
                    "a time after the previous key's " + numberText(previous), *tv);
            previous = when;
            const json* vv = member(k, "value");
            if (vv == nullptr) return kscope.errorText("missing \"value\"");
            float n[3];
            if (auto r = readNumbers(*vv, kscope.child("value"), n, 3, 3, "[x, y, z]"); !r)
                return r;
            out.keys.push_back({static_cast<float>(when), Vec3{n[0], n[1], n[2]}});
        }
        // There is at least one key and times increase, so previous is now the track's latest
        // time. The maximum is needed because a later track may end earlier than one before it.
        lastTime = std::max(lastTime, previous);
        clip.tracks.push_back(std::move(out));
        return {};
    }

    // Reads one event and appends it in the order written; clip() sorts the list afterwards. That
    // is why times are not compared with the previous event here, and why lastTime takes a
    // maximum.
    Result<void> event(const json& e, const LoadScope& s, double maxTime, Clip& clip,
                       double& lastTime) const {
        if (!e.is_object())
            return s.error("an event {\"time\": seconds, \"method\": name, \"arg\"?: number}", e);
        if (auto r = onlyKeys(e, s, {"time", "method", "arg"}); !r) return r;
        const json* tv = member(e, "time");
        if (tv == nullptr) return s.errorText("missing \"time\"");
        double when = 0;
        if (auto r = time(*tv, s.child("time"), maxTime, when); !r) return r;
        AnimationEvent out;
        out.time = static_cast<float>(when);
        if (auto r = name(member(e, "method"), s.child("method"), out.method); !r) return r;
        // Without "arg", out.arg keeps the value it was initialized with.
        if (const json* a = member(e, "arg")) {
            if (auto r = FieldCodec<int>::read(out.arg, *a, s.child("arg")); !r) return r;
        }
        lastTime = std::max(lastTime, when);
        clip.events.push_back(std::move(out));
        return {};
    }

    // Builds the clip in a local and moves it into the set as the last step, so the name check
    // compares it with finished clips and never with itself.
    Result<void> clip(const json& c, const LoadScope& s) {
        if (!c.is_object()) return s.error("a clip {\"name\": ..., \"tracks\": [...]}", c);
        if (auto r = onlyKeys(c, s, {"name", "loop", "length", "tracks", "events"}); !r) return r;
        Clip out;
        const json* nameValue = member(c, "name");
        if (nameValue == nullptr) return s.errorText("missing \"name\"");
        if (auto r = name(nameValue, s.child("name"), out.name); !r) return r;
        if (set.indexOf(out.name) >= 0)
            return s.child("name").errorText("a clip named \"" + out.name +
                                             "\" comes earlier in this file");
        if (const json* loop = member(c, "loop")) {
            if (!loop->is_boolean()) return s.child("loop").error("true or false", *loop);
            out.loop = loop->get<bool>();
        }
        // The length bounds every key and event, so it is read first whatever the key order.
        double maxTime = limits.maxClipSeconds;
        bool lengthGiven = false;
        if (const json* length = member(c, "length")) {
            if (!length->is_number() || !std::isfinite(length->get<double>()) ||
                length->get<double>() <= 0 || length->get<double>() > limits.maxClipSeconds)
                return s.child("length").error("a length above 0 and at most " +
                                                   numberText(limits.maxClipSeconds) + " seconds",
                                               *length);
            maxTime = length->get<double>();
            lengthGiven = true;
        }
        double lastTime = 0;
        if (const json* tracks = member(c, "tracks")) {
            LoadScope ts = s.child("tracks");
            if (!tracks->is_array()) return ts.error("a list of tracks", *tracks);
            // Checked before reserve, so an oversized list is refused before memory is set aside
            // for it.
            if (tracks->size() > limits.maxTracksPerClip)
                return ts.errorText("too many tracks; a clip holds at most " +
                                    std::to_string(limits.maxTracksPerClip));
            out.tracks.reserve(tracks->size());
            for (std::size_t i = 0; i < tracks->size(); ++i)
                if (auto r = track((*tracks)[i], ts.child(i), maxTime, out, lastTime); !r) return r;
        }
        if (const json* events = member(c, "events")) {
            LoadScope es = s.child("events");
            if (!events->is_array()) return es.error("a list of events", *events);
            if (events->size() > limits.maxEventsPerClip)
                return es.errorText("too many events; a clip holds at most " +
                                    std::to_string(limits.maxEventsPerClip));
            out.events.reserve(events->size());
            for (std::size_t i = 0; i < events->size(); ++i)
                if (auto r = event((*events)[i], es.child(i), maxTime, out, lastTime); !r) return r;
        }
        // A given length wins even when the last key comes earlier, leaving a tail without keys.
        // Otherwise the latest key or event decides: last key at 0.4 and last event at 0.6 give
        // 0.6. If everything sits at time 0, or there is nothing at all, no length can be derived
        // and the clip is refused.
        if (lengthGiven) {
            // Key and event times go through the same conversion to float. Rounding keeps their
            // order, so none ends up past the length.
            out.length = static_cast<float>(maxTime);
        } else if (lastTime > 0) {
            out.length = static_cast<float>(lastTime);
        } else {
            return s.errorText(
                "a clip needs a length above 0: give \"length\" or keys after time 0");
        }
        // Playback walks events in time order; authors may list them as they please.
        std::stable_sort(
            out.events.begin(), out.events.end(),
            [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
        // Numbers events across the whole set: clips with 2, 0 and 3 events get firstEvent 0, 2
        // and 2, and eventCount ends at 5. An event's number is firstEvent plus its place in the
        // sorted list, so no two events share one.
        out.firstEvent = set.eventCount;
        set.eventCount += static_cast<std::uint32_t>(out.events.size());
        set.clips.push_back(std::move(out));
        return {};
    }
};

}  // namespace

Result<ClipSet> readClipSetText(std::string_view text, std::string fileLabel,
                                const ClipLimits& limits) {
    LoadScope top(fileLabel, "", nullptr, nullptr);
    auto parsed =
        parseJsonText(text, fileLabel, {limits.maxFileBytes, limits.maxDepth, "clip files"});
    if (!parsed) return parsed.error();
    json doc = std::move(parsed.value());
    if (!doc.is_object()) return top.error("an object {\"clips\": [...]}", doc);
    if (auto r = onlyKeys(doc, top, {"about", "clips"}); !r) return r.error();
    // Only the type of "about" is checked; its text is not kept in the set.
    if (const json* about = member(doc, "about"); about != nullptr && !about->is_string())
        return top.child("about").error("a text", *about);
    const json* clips = member(doc, "clips");
    LoadScope cs = top.child("clips");
    if (clips == nullptr || !clips->is_array() || clips->empty())
        return cs.error("a list of at least one clip", clips == nullptr ? json() : *clips);
    if (clips->size() > limits.maxClips)
        return cs.errorText("too many clips; a file holds at most " +
                            std::to_string(limits.maxClips));
    Reader reader{limits, {}};
    reader.set.file = fileLabel;
    reader.set.clips.reserve(clips->size());
    for (std::size_t i = 0; i < clips->size(); ++i)
        if (auto r = reader.clip((*clips)[i], cs.child(i)); !r) return r.error();
    // A member of a local is not moved implicitly on return, so without std::move the whole set
    // would be copied.
    return std::move(reader.set);
}

Result<ClipSet> readClipSet(const std::filesystem::path& path, const ClipLimits& limits) {
    const std::string label = path.string();
    std::error_code ec;
    // The size is checked before opening, so an oversized file is never loaded into memory. The
    // error_code overload reports a missing file through ec instead of throwing.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return Error{label + ": cannot read the clip file (" + ec.message() + ")"};
    if (size > limits.maxFileBytes)
        return Error{label + ": /: file is " + std::to_string(size) +
                     " bytes; clip files may hold at most " + std::to_string(limits.maxFileBytes)};
    // Binary mode hands the parser the bytes as stored, without newline translation on Windows.
    std::ifstream in(path, std::ios::binary);
    if (!in) return Error{label + ": cannot open the clip file"};
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return readClipSetText(buffer.str(), label, limits);
}

}  // namespace tp
