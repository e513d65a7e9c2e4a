#pragma once
// The game's sound synthesiser: renders a recipe (oscillators, noise, envelopes, pitch sweeps,
// filters, note sequences) into mono samples, and writes them as WAV or Ogg Vorbis. Recipes are
// JSON text kept in sound/recipes/; see docs/sound.md for their form.

#include <string>
#include <vector>

namespace hwsound {

struct Rendered {
    std::vector<float> samples;  // mono, -1..1
    int rate = 44100;
    bool loop = false;
    std::string kind;            // "effect", "music" or "ambience"
};

// Renders a recipe given as JSON text; false with a reason on a bad recipe.
bool render(const std::string& recipeJson, Rendered& out, std::string& why);

// Measurements the tests and the tool's own checks use.
double peakDb(const std::vector<float>& s);
// RMS of the loudest 100 ms window, in dBFS: how loud the sound sounds at its strongest.
double loudnessDb(const std::vector<float>& s, int rate);
// The step from the last sample to the first, against the signal's usual sample-to-sample steps:
// a loop that joins cleanly scores near or below 1.
double loopJoinRatio(const std::vector<float>& s);

bool writeWav(const std::string& path, const Rendered& r, std::string& why);
bool writeOgg(const std::string& path, const Rendered& r, std::string& why);

}  // namespace hwsound
