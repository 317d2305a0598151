/*
 * Makes the interface sounds and jingles in two ways: the click and the arrow are computed sample
 * by sample from oscillators, noise and envelopes, while the others place ready-made notes at set
 * times in a silent buffer. Placed notes add to what is there, so chords and layers can overlap.
 * Random noise is seeded by name, which makes every call repeat exactly.
 */
#include "backends/openal_audio/effect_synth.h"

#include <cmath>

#include "backends/openal_audio/synth_dsp.h"
#include "backends/openal_audio/synth_voices.h"

namespace tp::synth {

namespace {

// Rounds to the nearest sample; the signed result suits mixInto, which takes signed start
// positions.
std::ptrdiff_t at(float seconds, int sampleRate) {
    return static_cast<std::ptrdiff_t>(std::lround(seconds * static_cast<float>(sampleRate)));
}

// Adds a note of a voice at a time, cut at the end of the clip.
void place(std::vector<float>& out, const std::vector<float>& note, float seconds, float level,
           int sampleRate) {
    // The final false cuts the note at the clip's end; the looping music passes true instead.
    mixInto(out, note, at(seconds, sampleRate), level, false);
}

float hz(int midi) {
    return midiToHz(static_cast<float>(midi));
}

}  // namespace

std::vector<float> clickSound(std::size_t frames, int sampleRate) {
    std::vector<float> out(frames, 0.0f);
    const float rate = static_cast<float>(sampleRate);
    Rng rng(seedFromName("click"));
    StateVariableFilter snap;
    snap.set(3200.0f, 1.2f, sampleRate);
    // The overtone is about 2.07 times the body's pitch, not a whole multiple, which sounds more
    // like a struck object than a musical note.
    SineOscillator body(1400.0, sampleRate), overtone(2900.0, sampleRate, 1.0);
    for (std::size_t i = 0; i < frames; ++i) {
        const float t = static_cast<float>(i) / rate;
        const float tone = body.next() + 0.3f * overtone.next();
        const float noise = snap.process(rng.bipolar()).band;
        // The noise decays much faster than the tone, 0.003 against 0.016, so it is heard only as
        // the edge of the click.
        out[i] =
            tone * attackDecay(t, 0.001f, 0.016f) + 1.5f * noise * attackDecay(t, 0.0005f, 0.003f);
    }
    return out;
}

std::vector<float> arrowSound(std::size_t frames, int sampleRate) {
    std::vector<float> out(frames, 0.0f);
    const float rate = static_cast<float>(sampleRate);
    Phasor phase;
    for (std::size_t i = 0; i < frames; ++i) {
        const float t = static_cast<float>(i) / rate;
        // Rises from 700 to 1050 Hz, a fifth, within the first 0.05 s, while the sound is still
        // loud.
        const float f = lerp(700.0f, 1050.0f, smoothStep(0.0f, 0.05f, t));
        const float p = kTwoPi * phase.advance(f, sampleRate);
        out[i] = (std::sin(p) + 0.25f * std::sin(2 * p)) * attackDecay(t, 0.002f, 0.03f);
    }
    return out;
}

std::vector<float> playButtonSound(std::size_t frames, int sampleRate) {
    std::vector<float> out(frames, 0.0f);
    // Notes go in before the swish, whose loop therefore adds to out rather than assigning.
    place(out, pluckNote(hz(72), sampleRate), 0.0f, 0.8f, sampleRate);   // C5
    place(out, pluckNote(hz(79), sampleRate), 0.07f, 0.9f, sampleRate);  // G5
    place(out, bellNote(hz(91), sampleRate), 0.07f, 0.15f, sampleRate);  // G6, a glint on top
    // A light swish rising under the notes.
    const float rate = static_cast<float>(sampleRate);
    Rng rng(seedFromName("play_button"));
    StateVariableFilter air;
    for (std::size_t i = 0; i < frames; ++i) {
        const float t = static_cast<float>(i) / rate;
        // Retuned every 32 samples to save work, beginning at i = 0 so the filter is set before
        // use.
        if (i % 32 == 0)
            air.set(lerp(800.0f, 5000.0f, smoothStep(0.0f, 0.25f, t)), 1.0f, sampleRate);
        out[i] += 0.12f * air.process(rng.bipolar()).band * hump(t, 0.3f);
    }
    return out;
}

std::vector<float> levelSelectSound(std::size_t frames, int sampleRate) {
    std::vector<float> out(frames, 0.0f);
    // The notes start at 0, 0.06 and 0.12 s with levels 0.6, 0.7 and 0.8, so the figure grows as
    // it climbs.
    const int notes[] = {76, 79, 84};  // E5 G5 C6
    for (int n = 0; n < 3; ++n)
        place(out, bellNote(hz(notes[n]), sampleRate), 0.06f * static_cast<float>(n),
              0.6f + 0.1f * static_cast<float>(n), sampleRate);
    return out;
}

std::vector<float> levelCompleteJingle(std::size_t frames, int sampleRate) {
    std::vector<float> out(frames, 0.0f);
    const int run[] = {60, 64, 67, 72, 76};  // C4 E4 G4 C5 E5: up the major chord
    for (int n = 0; n < 5; ++n) {
        const float when = 0.12f * static_cast<float>(n);
        place(out, pluckNote(hz(run[n]), sampleRate), when, 0.7f, sampleRate);
        // A quiet bell an octave (12 semitones) above doubles each plucked note.
        place(out, bellNote(hz(run[n] + 12), sampleRate), when, 0.25f, sampleRate);
    }
    // The last note of the run starts at 0.48 s, so the chord comes 0.14 s later, slightly more
    // than the run's 0.12 s step.
    constexpr float kChordAt = 0.62f;
    for (int tone : {72, 76, 79, 84}) {  // C major, ringing
        place(out, bellNote(hz(tone), sampleRate), kChordAt, 0.35f, sampleRate);
        // The pads sit an octave below the bells to fill out the chord.
        place(out, padNote(hz(tone - 12), 0.9f, sampleRate), kChordAt, 0.22f, sampleRate);
    }
    place(out, leadNote(hz(84), 0.8f, sampleRate), kChordAt, 0.35f, sampleRate);
    return out;
}

std::vector<float> levelFailedJingle(std::size_t frames, int sampleRate) {
    std::vector<float> out(frames, 0.0f);
    const int line[] = {71, 67, 64, 60};  // B4 G4 E4 C4: falling
    for (int n = 0; n < 4; ++n) {
        const float when = 0.3f * static_cast<float>(n);
        // The first three notes are held 0.24 s of their 0.3 s step, leaving a small gap; the last
        // is held longer to settle.
        const float held = n == 3 ? 0.55f : 0.24f;
        place(out, leadNote(hz(line[n]), held, sampleRate), when, 0.6f, sampleRate);
    }
    // Starts at 0.9 s, together with the fourth note (3 times 0.3). That note, C4, belongs to A
    // minor, so the line comes to rest inside the chord.
    for (int tone : {57, 60, 64})  // A minor, low and soft under the last note
        place(out, padNote(hz(tone), 0.4f, sampleRate), 0.9f, 0.25f, sampleRate);
    place(out, bassNote(hz(45), 0.5f, sampleRate), 0.9f, 0.35f, sampleRate);
    return out;
}

}  // namespace tp::synth
