/*
 * Runs JSON clip texts through the reader and checks either the exact error message or the parsed
 * set, then checks how the library caches files and how clip paths resolve. The bad texts come
 * from small builders that nest: keys go into a track, a track into a clip, a clip into the
 * top-level object. One loop reads every table row under the name bad.json and compares whole
 * messages, so a change of wording in the reader must be matched here. The library test works on
 * fixture paths and also sets the content folder that later path lookups use.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/animation/clip_library.h"
#include "engine/animation/clip_reader.h"

namespace tp {
namespace {

// Wraps the fields of a single clip, so faults in them are reported under /clips/0. The wrapper
// adds 15 bytes: with the 27 bytes of a name and a length it makes the 42 bytes that the "file too
// large" row expects. Changing the spacing here changes that number.
std::string withClip(const std::string& fields) {
    return R"({"clips": [{)" + fields + "}]}";
}
// The clip gets no "length", so the reader must derive it from the last key. That is why a lone
// key at time 0 fails for want of a length, while a key at time 1 is enough.
std::string withTrack(const std::string& track) {
    return withClip(R"("name": "walk", "tracks": [)" + track + "]");
}
// The target and property are valid, which leaves the keys as the only possible fault. Key errors
// then start with the path held in kKeys.
std::string withKeys(const std::string& keys) {
    return withTrack(R"({"target": "LegFL", "property": "rotation", "keys": [)" + keys + "]}");
}
// The fixed length of 1 gives event times a bound: 0.5 is accepted and 2 is reported as outside
// the clip.
std::string withEvent(const std::string& event) {
    return withClip(R"("name": "walk", "length": 1, "events": [)" + event + "]");
}

// Must stay above kBadClips: both are built at run time, in order of definition within this file,
// and the rows copy this text. It ends in a slash so that a row can append the key's index, as in
// "1/time".
const std::string kKeys = "bad.json: /clips/0/tracks/0/keys/";

struct BadClips {
    const char* what;
    std::string text;
    std::string error;
    // Rows that leave this out are read with the default ClipLimits, so only the last three rows
    // set bounds of their own.
    ClipLimits limits = {};
};

// Each row that uses this makes one bound tight and leaves the others roomy. For example,
// limits(10, 32, 10) trips on the file size, because a 42-byte text with no tracks comes nowhere
// near the other two.
ClipLimits limits(std::size_t maxFileBytes, int maxDepth, std::size_t maxKeys) {
    ClipLimits l;
    l.maxFileBytes = maxFileBytes;
    l.maxDepth = maxDepth;
    l.maxKeysPerTrack = maxKeys;
    return l;
}

// Some rows hold a second fault, which pins the order of the checks. The misspelt "speed" is
// reported although the clip also lacks a length, "vale" is reported before the missing "value",
// and a bad property or target is reported before the empty key list. In the first row the column
// counts from 1 within the second line: two spaces, then the stray brace is the 19th character.
const BadClips kBadClips[] = {
    {"invalid JSON", "{\"clips\": [\n  {\"name\": \"walk\",}\n]}",
     "bad.json: line 2, column 19: not valid JSON (syntax error while parsing object key - "
     "unexpected '}'; expected string literal)"},
    {"top level is a list", "[]",
     "bad.json: /: expected an object {\"clips\": [...]}, got a list of 0"},
    {"misspelt top key", R"({"clip": []})",
     "bad.json: /clip: unknown key; expected about or clips"},
    {"no clips", R"({"clips": []})",
     "bad.json: /clips: expected a list of at least one clip, got a list of 0"},
    {"clip without a name", withClip(R"("loop": true, "length": 1)"),
     "bad.json: /clips/0: missing \"name\""},
    {"empty clip name", withClip(R"("name": "", "length": 1)"),
     "bad.json: /clips/0/name: expected a non-empty text of at most 256 characters, got \"\""},
    {"two clips of one name",
     R"({"clips": [{"name": "walk", "length": 1}, {"name": "walk", "length": 1}]})",
     "bad.json: /clips/1/name: a clip named \"walk\" comes earlier in this file"},
    {"misspelt clip key", withClip(R"("name": "walk", "speed": 2)"),
     "bad.json: /clips/0/speed: unknown key; expected name, loop, length, tracks or events"},
    {"loop given a word", withClip(R"("name": "walk", "loop": "yes")"),
     "bad.json: /clips/0/loop: expected true or false, got \"yes\""},
    {"length 0", withClip(R"("name": "walk", "length": 0)"),
     "bad.json: /clips/0/length: expected a length above 0 and at most 3600 seconds, got 0"},
    {"no length and every key at 0", withKeys(R"({"time": 0, "value": [0, 0, 0]})"),
     "bad.json: /clips/0: a clip needs a length above 0: give \"length\" or keys after time 0"},
    {"keys out of time order",
     withKeys(R"({"time": 0.5, "value": [0, 0, 0]}, {"time": 0.25, "value": [0, 0, 0]})"),
     kKeys + "1/time: expected a time after the previous key's 0.5, got 0.25"},
    {"two keys at one time",
     withKeys(R"({"time": 0.5, "value": [0, 0, 0]}, {"time": 0.5, "value": [1, 0, 0]})"),
     kKeys + "1/time: expected a time after the previous key's 0.5, got 0.5"},
    {"negative key time", withKeys(R"({"time": -1, "value": [0, 0, 0]})"),
     kKeys + "0/time: expected a time of 0 or more seconds, got -1"},
    {"key after the clip's length",
     withClip(R"("name": "walk", "length": 1, "tracks": [{"target": "Head",
        "property": "position", "keys": [{"time": 1.5, "value": [0, 0, 0]}]}])"),
     kKeys + "0/time: expected a time within the clip's length of 1 seconds, got 1.5"},
    {"value of two numbers", withKeys(R"({"time": 1, "value": [0, 0]})"),
     kKeys + "0/value: expected [x, y, z], got a list of 2"},
    {"value holding a word", withKeys(R"({"time": 1, "value": [0, "a", 0]})"),
     kKeys + "0/value/1: expected a number, got \"a\""},
    {"key without a value", withKeys(R"({"time": 1})"),
     kKeys.substr(0, kKeys.size() - 1) + "/0: missing \"value\""},
    {"misspelt key field", withKeys(R"({"time": 1, "vale": [0, 0, 0]})"),
     kKeys + "0/vale: unknown key; expected time or value"},
    {"unknown property", withTrack(R"({"target": "Head", "property": "rot", "keys": []})"),
     "bad.json: /clips/0/tracks/0/property: expected \"position\", \"rotation\" or \"scale\", "
     "got \"rot\""},
    {"track without keys", withTrack(R"({"target": "Head", "property": "scale", "keys": []})"),
     "bad.json: /clips/0/tracks/0/keys: expected a list of at least one key {\"time\": seconds, "
     "\"value\": [x, y, z]}, got a list of 0"},
    {"track target from the scene root",
     withTrack(R"({"target": "/Deer/Head", "property": "scale", "keys": []})"),
     "bad.json: /clips/0/tracks/0/target: expected a part path relative to the animated object, "
     "got \"/Deer/Head\""},
    {"two tracks for one part and property",
     withTrack(
         R"({"target": "Tail", "property": "rotation", "keys": [{"time": 1, "value": [0, 0, 0]}]},
                  {"target": "Tail", "property": "rotation", "keys": [{"time": 1, "value": [0, 0, 0]}]})"),
     "bad.json: /clips/0/tracks/1: a track for Tail rotation comes earlier in this clip"},
    {"event without a method", withEvent(R"({"time": 0.5})"),
     "bad.json: /clips/0/events/0/method: expected a non-empty text of at most 256 characters, got "
     "null"},
    {"event after the clip's length", withEvent(R"({"time": 2, "method": "Step"})"),
     "bad.json: /clips/0/events/0/time: expected a time within the clip's length of 1 seconds, got "
     "2"},
    {"event arg a fraction", withEvent(R"({"time": 0.5, "method": "Step", "arg": 1.5})"),
     "bad.json: /clips/0/events/0/arg: expected a whole number, got 1.5"},
    {"file too large", withClip(R"("name": "walk", "length": 1)"),
     "bad.json: /: file is 42 bytes; clip files may hold at most 10", limits(10, 32, 10)},
    {"nested too deep", withKeys(R"({"time": 1, "value": [0, 0, 0]})"),
     "bad.json: /: nested more than 3 levels deep", limits(1000, 3, 10)},
    {"too many keys",
     withKeys(R"({"time": 1, "value": [0, 0, 0]}, {"time": 2, "value": [0, 0, 0]})"),
     "bad.json: /clips/0/tracks/0/keys: too many keys; a track holds at most 1",
     limits(1000, 32, 1)},
};

TEST(ClipReader, BadFilesNameTheFileTheJsonPathAndWhatWasExpected) {
    for (const BadClips& c : kBadClips) {
        SCOPED_TRACE(c.what);
        // The name is only a label for the messages; the text comes from memory and no file is
        // opened.
        auto read = readClipSetText(c.text, "bad.json", c.limits);
        // Stops the whole test at the first row that is accepted, since there is no error to read
        // from a successful result. A wrong message below is not fatal, so the remaining rows
        // still run.
        ASSERT_FALSE(read) << "accepted";
        EXPECT_EQ(read.error().message, c.error);
    }
}

TEST(ClipReader, GoodFileListsTargetsChannelsLengthsAndSortedEvents) {
    // Length comes from the last key or event when not given; a part no model may have is
    // accepted (the player decides about missing parts); events are sorted by time.
    auto read = readClipSetText(R"({"about": "test", "clips": [
        {"name": "sway", "loop": true, "tracks": [
            {"target": "Body", "property": "position", "keys": [{"time": 0, "value": [0, 0, 0]},
                                                               {"time": 0.75, "value": [1, 0, 0]}]},
            {"target": "Wing", "property": "rotation", "keys": [{"time": 0.5, "value": [0, 0, 9]}]},
            {"target": "Body", "property": "scale", "keys": [{"time": 0, "value": [1, 1, 1]}]}],
         "events": [{"time": 1.25, "method": "Late"}, {"time": 0.25, "method": "Early", "arg": -3}]},
        {"name": "hold", "length": 2, "events": [{"time": 2, "method": "End"}]}]})",
                                "good.json");
    ASSERT_TRUE(read) << read.error().message;
    const ClipSet& set = read.value();
    EXPECT_EQ(set.file, "good.json");
    // Three tracks give two targets: Body is listed once, at its first appearance, and its
    // position and scale tracks are joined as channel bits.
    ASSERT_EQ(set.targets.size(), 2u);
    EXPECT_EQ(set.targets[0].path, "Body");
    EXPECT_EQ(set.targets[0].channels, kChannelPosition | kChannelScale);
    EXPECT_EQ(set.targets[1].path, "Wing");
    EXPECT_EQ(set.targets[1].channels, kChannelRotation);

    const Clip* sway = set.find("sway");
    ASSERT_NE(sway, nullptr);
    EXPECT_TRUE(sway->loop);
    // The last key is at 0.75 and the last event at 1.25, so the event decides the length. It
    // stands first in the text, so taking the last one listed would give 0.25.
    EXPECT_FLOAT_EQ(sway->length, 1.25f);
    ASSERT_EQ(sway->events.size(), 2u);
    EXPECT_EQ(sway->events[0].method, "Early");
    EXPECT_EQ(sway->events[0].arg, -3);
    EXPECT_EQ(sway->events[1].method, "Late");
    EXPECT_EQ(sway->events[1].arg, 0);

    const Clip* hold = set.find("hold");
    ASSERT_NE(hold, nullptr);
    EXPECT_FALSE(hold->loop);
    // The event at exactly 2 seconds is accepted, so the clip's length is itself a valid event
    // time.
    EXPECT_FLOAT_EQ(hold->length, 2.0f);
    // Events are numbered through the whole set: sway holds 0 and 1, so hold starts at 2 and the
    // set counts 3.
    EXPECT_EQ(hold->firstEvent, 2u);
    EXPECT_EQ(set.eventCount, 3u);
    EXPECT_EQ(set.indexOf("hold"), 1);
    EXPECT_EQ(set.indexOf("gallop"), -1);
}

TEST(ClipLibrary, ReadsEachFileOnceAndReportsMissingFilesEveryTime) {
    ClipLibrary library;
    const std::string rig = TP_TEST_FIXTURES "/rig.json";
    auto first = library.get(rig);
    ASSERT_TRUE(first) << first.error().message;
    // Another spelling of the same file. The library has to treat both as one entry, or the
    // pointers below would differ and the size would be 2.
    auto again = library.get(TP_TEST_FIXTURES "/./rig.json");
    ASSERT_TRUE(again);
    EXPECT_EQ(first.value().get(), again.value().get());
    EXPECT_EQ(library.size(), 1u);

    const std::string missing = TP_TEST_FIXTURES "/no_such_clips.json";
    // The second round shows that a failed read is reported again in full and does not turn into
    // an empty success.
    for (int i = 0; i < 2; ++i) {
        auto read = library.get(missing);
        ASSERT_FALSE(read);
        // With a start position of 0, rfind can only match at the front, so this tests the prefix.
        // The reason inside the parentheses is left open and is printed on failure.
        EXPECT_EQ(read.error().message.rfind(missing + ": cannot read the clip file (", 0), 0u)
            << read.error().message;
    }
    EXPECT_EQ(library.size(), 1u);

    // Paths from scene data are relative to the content folder unless absolute.
    setAnimationContentDir("/somewhere/content");
    // A failed EXPECT lets the test run on to its last line, which sets the folder to
    // TP_CONTENT_DIR. An ASSERT could leave the made-up folder in place for later tests in this
    // process.
    EXPECT_EQ(resolveClipPath("animation/deer.json"),
              std::filesystem::path("/somewhere/content/animation/deer.json"));
    EXPECT_EQ(resolveClipPath("/abs/wolf.json"), std::filesystem::path("/abs/wolf.json"));
    setAnimationContentDir(TP_CONTENT_DIR);
}

}  // namespace
}  // namespace tp
