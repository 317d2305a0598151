// The interface sounds and the end-of-level jingles: short, clean tones built from the music's
// own voices so the whole game sounds of one piece.
//
// Each function fills exactly `frames` samples (cutting or padding its sound) at sampleRate.
// The sounds are laid out for the lengths the game lists (click 0.12 s, arrow 0.15 s, play
// button 0.6 s, level select 0.8 s, level complete 2.5 s, level failed 2.0 s); other lengths
// cut the sound short or leave silence after it. Cost: well under a millisecond each, except
// the jingles (a few milliseconds).
#pragma once

#include <cstddef>
#include <vector>

namespace tp::synth {

// A soft wooden tick.
std::vector<float> clickSound(std::size_t frames, int sampleRate);
// A quick upward blip, for the arrows that page through choices.
std::vector<float> arrowSound(std::size_t frames, int sampleRate);
// Two bright plucked notes a fifth apart, with a light swish.
std::vector<float> playButtonSound(std::size_t frames, int sampleRate);
// A three-note bell arpeggio.
std::vector<float> levelSelectSound(std::size_t frames, int sampleRate);
// A rising run into a ringing major chord.
std::vector<float> levelCompleteJingle(std::size_t frames, int sampleRate);
// A slow falling line that settles on a soft minor chord.
std::vector<float> levelFailedJingle(std::size_t frames, int sampleRate);

}  // namespace tp::synth
