// The instruments of the synthesised music and jingles: each renders one note, start to end
// of its sound (release tail included), as mono float samples peaking near 1.
//
// All voices are soft by design: a handful of sine partials with smooth envelopes, so nothing
// buzzes or clicks. Cost: a few multiplications per partial per sample; the music renders each
// distinct note once and mixes copies (see music_synth.cpp).
#pragma once

#include <vector>

namespace tp::synth {

// A sine wave of fixed frequency made by rotating a unit vector (no sin() per sample). Exact to
// within float rounding over minutes of samples.
class SineOscillator {
  public:
    SineOscillator(double hz, int sampleRate, double phaseRadians = 0);
    // The current sample, then one step on.
    float next() {
        const double out = s_;
        const double c = c_ * cr_ - s_ * sr_;
        s_ = s_ * cr_ + c_ * sr_;
        c_ = c;
        return static_cast<float>(out);
    }

  private:
    double c_, s_, cr_, sr_;
};

// A plucked string or thumb piano: bright attack, upper partials fading first. About 1.6 s.
std::vector<float> pluckNote(float hz, int sampleRate);
// A soft metal bar: slightly inharmonic partials ringing out over about 2.5 s.
std::vector<float> bellNote(float hz, int sampleRate);
// A warm, slowly swelling chord tone held for heldSeconds, then about 0.9 s of release.
std::vector<float> padNote(float hz, float heldSeconds, int sampleRate);
// A breathy, flute-like melody tone with a gentle delayed vibrato; 0.15 s of release.
std::vector<float> leadNote(float hz, float heldSeconds, int sampleRate);
// A round bass tone that settles after its attack; 0.12 s of release.
std::vector<float> bassNote(float hz, float heldSeconds, int sampleRate);

}  // namespace tp::synth
