#include "backends/openal_audio/music_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>

#include "backends/openal_audio/synth_dsp.h"
#include "backends/openal_audio/synth_voices.h"

namespace tp::synth {

namespace {

constexpr int kBeatsPerBar = 4;
constexpr int kBarsPerPhrase = 4;

enum class Voice { Pluck, Bell, Pad, Lead, Bass };

struct Chord {
    int bass;                // MIDI note
    std::array<int, 3> pad;  // the held chord
    std::array<int, 4> arp;  // the notes the arpeggio walks, low to high
};

struct Style {
    const char* seedName;
    float barSeconds;  // before stretching to fit the length
    std::array<Chord, 4> progression;
    std::vector<int> melodyScale;  // MIDI notes, ascending
    Voice melodyVoice;
    int arpStepsPerBeat;
    bool bassOnThird;  // a second bass note on beat three
    float padLevel, bassLevel, arpLevel, melodyLevel;
    float echoBeats, echoFeedback, echoWet;
};

struct Note {
    Voice voice;
    int midi;
    double startFrame;
    float heldSeconds;  // ignored by voices that ring out on their own
    float level;
};

// Renders each distinct (voice, pitch, held length) once; the music repeats its notes often.
class NoteCache {
  public:
    explicit NoteCache(int sampleRate) : sampleRate_(sampleRate) {}
    const std::vector<float>& get(Voice voice, int midi, float heldSeconds) {
        const bool ringsOut = voice == Voice::Pluck || voice == Voice::Bell;
        // Held lengths are kept to the millisecond so the same written note is one entry.
        const int heldMs = ringsOut ? 0 : static_cast<int>(std::lround(heldSeconds * 1000.0f));
        auto key = std::make_tuple(voice, midi, heldMs);
        auto it = notes_.find(key);
        if (it != notes_.end()) return it->second;
        const float hz = midiToHz(static_cast<float>(midi));
        const float held = static_cast<float>(heldMs) / 1000.0f;
        std::vector<float> samples;
        switch (voice) {
            case Voice::Pluck:
                samples = pluckNote(hz, sampleRate_);
                break;
            case Voice::Bell:
                samples = bellNote(hz, sampleRate_);
                break;
            case Voice::Pad:
                samples = padNote(hz, held, sampleRate_);
                break;
            case Voice::Lead:
                samples = leadNote(hz, held, sampleRate_);
                break;
            case Voice::Bass:
                samples = bassNote(hz, held, sampleRate_);
                break;
        }
        return notes_.emplace(key, std::move(samples)).first->second;
    }

  private:
    int sampleRate_;
    std::map<std::tuple<Voice, int, int>, std::vector<float>> notes_;
};

bool isChordTone(const Chord& chord, int midi) {
    for (int tone : chord.pad)
        if ((tone - midi) % 12 == 0) return true;
    return false;
}

// One four-bar melody phrase: rhythms from a small set of patterns, each bar opening on a
// chord tone near the last note, the notes between moving by small steps of the scale.
void writePhrase(const Style& style, int firstBar, std::uint64_t seed, double barFrames,
                 int sampleRate, std::vector<Note>& notes) {
    static const std::vector<std::vector<float>> kRhythms = {
        {2, 2}, {1, 1, 2}, {1.5f, 0.5f, 2}, {1, 1, 1, 1}, {3, 1}, {2, 1, 1}, {1, 0.5f, 0.5f, 2},
    };
    static const std::vector<std::vector<float>> kEndings = {{3}, {2, 1.5f}, {4}};
    Rng rng(seed);
    const auto& scale = style.melodyScale;
    const int top = static_cast<int>(scale.size()) - 1;
    int degree = top / 2;
    const double beatFrames = barFrames / kBeatsPerBar;
    const float beatSeconds = static_cast<float>(beatFrames / sampleRate);
    for (int b = 0; b < kBarsPerPhrase; ++b) {
        const int bar = firstBar + b;
        const Chord& chord = style.progression[static_cast<std::size_t>(bar % 4)];
        const auto& rhythm = b == kBarsPerPhrase - 1
                                 ? kEndings[static_cast<std::size_t>(rng.below(3))]
                                 : kRhythms[static_cast<std::size_t>(rng.below(7))];
        float beat = 0;
        for (std::size_t j = 0; j < rhythm.size(); ++j) {
            if (j == 0) {
                // The chord tone of the scale nearest the current note, ties going up.
                int best = degree;
                for (int d = 0; d <= top; ++d) {
                    if (!isChordTone(chord, scale[static_cast<std::size_t>(d)])) continue;
                    if (!isChordTone(chord, scale[static_cast<std::size_t>(best)]) ||
                        std::abs(d - degree) < std::abs(best - degree))
                        best = d;
                }
                degree = best;
            } else {
                static constexpr int kSteps[] = {-2, -1, -1, 1, 1, 2};
                int step = kSteps[rng.below(6)];
                // Pull back toward the middle of the range so the tune does not drift away.
                if (degree + step < 1 || degree + step > top - 1) step = -step;
                degree = std::clamp(degree + step, 0, top);
            }
            const bool rest = j > 0 && rng.chance(0.1f);
            if (!rest) {
                notes.push_back({style.melodyVoice, scale[static_cast<std::size_t>(degree)],
                                 bar * barFrames + beat * beatFrames,
                                 rhythm[j] * beatSeconds * 0.92f, style.melodyLevel});
            }
            beat += rhythm[j];
        }
    }
}

std::vector<float> renderMusic(const Style& style, std::size_t frames, int sampleRate) {
    std::vector<float> out(frames, 0.0f);
    if (frames == 0) return out;
    const double seconds = static_cast<double>(frames) / sampleRate;
    // Whole phrases when the length allows it, else whole bars, so the loop ends where a bar
    // does and the progression comes round in time.
    int bars = static_cast<int>(std::lround(seconds / (kBarsPerPhrase * style.barSeconds))) *
               kBarsPerPhrase;
    if (bars < kBarsPerPhrase)
        bars = std::max(1, static_cast<int>(std::lround(seconds / style.barSeconds)));
    const double barFrames = static_cast<double>(frames) / bars;
    const double beatFrames = barFrames / kBeatsPerBar;
    const auto beatSeconds = static_cast<float>(beatFrames / sampleRate);

    const std::uint64_t seed = seedFromName(style.seedName);
    std::vector<Note> notes;
    for (int bar = 0; bar < bars; ++bar) {
        const Chord& chord = style.progression[static_cast<std::size_t>(bar % 4)];
        const double barStart = bar * barFrames;
        for (int tone : chord.pad)
            notes.push_back(
                {Voice::Pad, tone, barStart, kBeatsPerBar * beatSeconds, style.padLevel});
        if (style.bassOnThird) {
            notes.push_back(
                {Voice::Bass, chord.bass, barStart, 1.8f * beatSeconds, style.bassLevel});
            notes.push_back({Voice::Bass, chord.bass + 7, barStart + 2 * beatFrames,
                             1.8f * beatSeconds, 0.8f * style.bassLevel});
        } else {
            notes.push_back(
                {Voice::Bass, chord.bass, barStart, 3.8f * beatSeconds, style.bassLevel});
        }
        static constexpr int kArpOrder[] = {0, 1, 2, 3, 2, 1};
        const int steps = kBeatsPerBar * style.arpStepsPerBeat;
        for (int k = 0; k < steps; ++k) {
            const int tone = chord.arp[static_cast<std::size_t>(kArpOrder[k % 6])];
            const float accent = k % style.arpStepsPerBeat == 0 ? 1.0f : 0.7f;
            notes.push_back({Voice::Pluck, tone, barStart + k * beatFrames / style.arpStepsPerBeat,
                             0, accent * style.arpLevel});
        }
    }
    // Phrase by phrase: an opening without melody, a tune, an answer, the tune again.
    for (int phrase = 0; phrase * kBarsPerPhrase < bars; ++phrase) {
        const int kind = phrase % 4;
        if (kind == 0) continue;
        const std::uint64_t tune = seed + (kind == 2 ? 2 : 1);
        writePhrase(style, phrase * kBarsPerPhrase, tune, barFrames, sampleRate, notes);
    }

    // A player is never exactly on the beat: a few milliseconds either way, fixed by the seed.
    Rng feel(seed ^ 0x5EEDu);
    NoteCache cache(sampleRate);
    for (const Note& note : notes) {
        const double jitter = feel.range(-0.004f, 0.004f) * sampleRate;
        const auto start = static_cast<std::ptrdiff_t>(std::llround(note.startFrame + jitter));
        mixInto(out, cache.get(note.voice, note.midi, note.heldSeconds), start, note.level, true);
    }
    const auto echoFrames = static_cast<std::size_t>(std::lround(style.echoBeats * beatFrames));
    loopingEcho(out, std::min(echoFrames, frames), style.echoFeedback, style.echoWet, sampleRate);
    return out;
}

}  // namespace

std::vector<float> forestMusic(std::size_t frames, int sampleRate) {
    static const Style kForest{
        "music_forest",
        2.5f,
        {{
            {50, {62, 66, 69}, {62, 66, 69, 74}},  // D
            {45, {61, 64, 69}, {61, 64, 69, 73}},  // A
            {47, {62, 66, 71}, {59, 62, 66, 71}},  // B minor
            {43, {62, 67, 71}, {59, 62, 67, 71}},  // G
        }},
        {69, 71, 74, 76, 78, 81, 83, 86},  // D major pentatonic, A4 to D6
        Voice::Lead,
        2,
        true,
        0.16f,
        0.3f,
        0.13f,
        0.3f,
        0.75f,
        0.3f,
        0.25f,
    };
    return renderMusic(kForest, frames, sampleRate);
}

std::vector<float> menuMusic(std::size_t frames, int sampleRate) {
    static const Style kMenu{
        "music_menu",
        3.2f,
        {{
            {45, {60, 64, 69}, {57, 60, 64, 69}},  // A minor
            {41, {60, 65, 69}, {57, 60, 65, 69}},  // F
            {48, {60, 64, 67}, {55, 60, 64, 67}},  // C
            {43, {59, 62, 67}, {55, 59, 62, 67}},  // G
        }},
        {69, 72, 74, 76, 79, 81, 84},  // A minor pentatonic, A4 to C6
        Voice::Bell,
        1,
        false,
        0.18f,
        0.3f,
        0.12f,
        0.32f,
        1.0f,
        0.35f,
        0.3f,
    };
    return renderMusic(kMenu, frames, sampleRate);
}

}  // namespace tp::synth
