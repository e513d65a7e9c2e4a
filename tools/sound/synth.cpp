/*
 * Turns a JSON sound recipe into mono float samples, measures them, and writes them as 16-bit WAV
 * or Ogg Vorbis. render parses each layer, expands it into timed events and mixes those into one
 * shared buffer of doubles; it then adds the echo, folds or fades the end, and scales to a target
 * loudness before limiting. Random values come from one generator per layer, seeded from a hash of
 * the recipe text, so the same text gives the same noise and jitter. The writers take a finished
 * Rendered and leave it unchanged.
 */
#include "synth.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>

namespace hwsound {

using nlohmann::json;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Amplitude decibels: -20 gives 0.1 and -6 gives about 0.5.
double dbToGain(double db) { return std::pow(10.0, db / 20.0); }

// A xorshift generator. A state of zero would stay zero for good, so a zero seed is replaced.
// next() divides the low 24 bits by 2^24, so it can return 0 but never 1.
struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed ? seed : 0x9e3779b9u) {}
    double next() {  // 0..1
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return (s & 0xffffff) / double(0x1000000);
    }
    double bipolar() { return next() * 2 - 1; }
};

// "C4", "F#5", "Bb3" -> Hz; 0 for a rest or a bad name.
double noteHz(const std::string& n) {
    if (n.empty() || n == "r" || n == "-") return 0;
    // Semitones above C in the same octave, indexed from the letter A because the lookup uses c -
    // 'A'.
    static const int base[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(n[0])));
    if (c < 'A' || c > 'G') return 0;
    int semis = base[c - 'A'];
    size_t i = 1;
    while (i < n.size() && (n[i] == '#' || n[i] == 'b')) semis += n[i++] == '#' ? 1 : -1;
    if (i >= n.size()) return 0;
    int octave = std::atoi(n.c_str() + i);
    // MIDI numbering, where A4 is 69 and 440 Hz. "Bb3" gives 11 - 1 = 10 semitones, then (3 + 1) *
    // 12 + 10 = 58, about 233 Hz.
    int midi = (octave + 1) * 12 + semis;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Smooths the jump of a saw or square over one sample on each side, which reduces aliasing. t is
// the phase in 0..1 and dt the phase step per sample. With dt 0.1, a phase of 0.05 gives -0.25 and
// 0.95 gives +0.25; away from the jump the result is 0.
double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

// One sounding of a layer. In a sequence freqs holds the notes in Hz; for repeats and grains it
// holds a single 1, which just makes renderEvent run one voice.
struct Event {
    double start = 0, length = 0;          // seconds; release follows the length
    std::vector<double> freqs;             // a chord: several voices
    double pitchScale = 1, gain = 1;
};

struct Layer {
    std::string wave = "sine";
    double at = 0, dur = -1;
    double f0 = 440, f1 = 440;
    bool expSweep = true;
    double attack = 0.005, decay = 0, sustain = 1, release = 0.05;
    double gainDb = 0;
    double vibRate = 0, vibDepth = 0;      // Hz, semitones
    double tremRate = 0, tremDepth = 0;
    double lp0 = 0, lp1 = 0, hp = 0;       // Hz, 0 = off
    double duty = 0.5;
    double fmRatio = 0, fmIndex = 0;
    int repeat = 1;
    double every = 0, repeatDecayDb = 0, jitter = 0;
    int scatter = 0;
    double each = 0.05;
    std::string seq;
    double beat = 0.25;
    uint32_t seed = 1;
};

// A value of the wrong type counts as absent and yields the default.
double num(const json& j, const char* k, double d) {
    auto it = j.find(k);
    return it != j.end() && it->is_number() ? it->get<double>() : d;
}

// Accepts one number, which sets both values, or an array of exactly two numbers. For anything
// else it returns false and leaves a and b as they were, so the defaults in Layer survive.
bool pair(const json& j, const char* k, double& a, double& b) {
    auto it = j.find(k);
    if (it == j.end()) return false;
    if (it->is_number()) {
        a = b = it->get<double>();
        return true;
    }
    if (it->is_array() && it->size() == 2 && (*it)[0].is_number() && (*it)[1].is_number()) {
        a = (*it)[0].get<double>();
        b = (*it)[1].get<double>();
        return true;
    }
    return false;
}

bool parseLayer(const json& j, double length, uint32_t seed, Layer& l, std::string& why) {
    if (!j.is_object()) {
        why = "a layer is not an object";
        return false;
    }
    l.wave = j.value("wave", std::string("sine"));
    static const char* waves[] = {"sine", "triangle", "square", "saw", "noise", "pink", "pulse"};
    if (std::none_of(std::begin(waves), std::end(waves), [&](const char* w) { return l.wave == w; })) {
        why = "unknown wave \"" + l.wave + "\"";
        return false;
    }
    l.at = num(j, "at", 0);
    // Without "dur" a layer lasts to the end of the sound: at 0.5 in a 2 second recipe gives 1.5.
    // A layer that starts at or past the end therefore needs its own "dur", or the check below
    // rejects it.
    l.dur = num(j, "dur", length - l.at);
    pair(j, "freq", l.f0, l.f1);
    l.expSweep = j.value("sweep", std::string("exp")) != "lin";
    l.attack = num(j, "attack", 0.005);
    l.decay = num(j, "decay", 0);
    l.sustain = num(j, "sustain", 1);
    l.release = num(j, "release", 0.05);
    l.gainDb = num(j, "gain", 0);
    pair(j, "vibrato", l.vibRate, l.vibDepth);
    pair(j, "tremolo", l.tremRate, l.tremDepth);
    if (!pair(j, "lowpass", l.lp0, l.lp1)) l.lp0 = l.lp1 = 0;
    l.hp = num(j, "highpass", 0);
    l.duty = num(j, "duty", 0.5);
    pair(j, "fm", l.fmRatio, l.fmIndex);
    l.repeat = static_cast<int>(num(j, "repeat", 1));
    l.every = num(j, "every", 0);
    l.repeatDecayDb = num(j, "repeatDecay", 0);
    l.jitter = num(j, "jitter", 0);
    l.scatter = static_cast<int>(num(j, "scatter", 0));
    l.each = num(j, "each", 0.05);
    l.seq = j.value("seq", std::string());
    // "bpm" wins over "beat"; 120 bpm gives 0.5 seconds a beat. The floor of 1 keeps the division
    // away from zero.
    l.beat = j.contains("bpm") ? 60.0 / std::max(1.0, num(j, "bpm", 120)) : num(j, "beat", 0.25);
    l.seed = seed + static_cast<uint32_t>(num(j, "seed", 0));
    // The frequencies must be positive because the exponential sweep divides by f0 and raises the
    // ratio to a power. The upper limits bound how many events one layer can create.
    if (l.dur <= 0 || l.attack < 0 || l.release < 0 || l.repeat < 1 || l.repeat > 1000 || l.scatter < 0 ||
        l.scatter > 20000 || l.f0 <= 0 || l.f1 <= 0) {
        why = "a layer has a bad duration, envelope, repeat, scatter or frequency";
        return false;
    }
    return true;
}

// The events a layer plays: its notes (a sequence), its repeats or its scattered grains.
std::vector<Event> eventsOf(const Layer& l, Rng& rng) {
    std::vector<Event> ev;
    // A sequence takes precedence over scatter, and scatter over repeat; the settings of the modes
    // passed over do not add events.
    if (!l.seq.empty()) {
        double t = l.at;
        size_t p = 0;
        while (p < l.seq.size()) {
            while (p < l.seq.size() && l.seq[p] == ' ') ++p;
            size_t q = p;
            while (q < l.seq.size() && l.seq[q] != ' ') ++q;
            if (q == p) break;
            std::string tok = l.seq.substr(p, q - p);
            p = q;
            // A token is notes joined by '+', then an optional ':' and a length in beats.
            // "C4+E4:2" is a two-note chord lasting two beats.
            double beats = 1;
            auto colon = tok.find(':');
            if (colon != std::string::npos) {
                beats = std::atof(tok.c_str() + colon + 1);
                tok = tok.substr(0, colon);
            }
            Event e;
            e.start = t;
            e.length = beats * l.beat;
            size_t a = 0;
            while (a <= tok.size()) {
                size_t b = tok.find('+', a);
                if (b == std::string::npos) b = tok.size();
                double hz = noteHz(tok.substr(a, b - a));
                if (hz > 0) e.freqs.push_back(hz);
                a = b + 1;
            }
            // A rest adds no event but still moves the time on. With a beat of 0.25, "C4 r:2 E4"
            // starts its notes at 0 and 0.75 seconds after the layer's start.
            if (!e.freqs.empty()) ev.push_back(e);
            t += e.length;
        }
        return ev;
    }
    if (l.scatter > 0) {
        for (int i = 0; i < l.scatter; ++i) {
            Event e;
            // The grain's length is taken off the range so that it ends within the layer's
            // duration. If grains are longer than the layer, they start together at its beginning.
            // The order of the random draws matters: changing it changes how existing recipes
            // sound.
            e.start = l.at + rng.next() * std::max(0.0, l.dur - l.each);
            e.length = l.each;
            e.freqs = {1};
            e.pitchScale = std::pow(2.0, rng.bipolar() * l.jitter / 12.0);
            e.gain = 0.5 + 0.5 * rng.next();
            ev.push_back(e);
        }
        return ev;
    }
    for (int i = 0; i < l.repeat; ++i) {
        Event e;
        e.start = l.at + i * l.every;
        e.length = l.dur;
        e.freqs = {1};
        // Jitter is in semitones either way, so 12 ranges from half to double the pitch. Without
        // jitter no random number is drawn.
        e.pitchScale = l.jitter > 0 ? std::pow(2.0, rng.bipolar() * l.jitter / 12.0) : 1;
        // The decay builds up with each repeat: at -6 dB the third one plays at -12 dB, about a
        // quarter of the amplitude.
        e.gain = dbToGain(l.repeatDecayDb * i);
        ev.push_back(e);
    }
    return ev;
}

// Gives the gain at t seconds into an event. The release starts from the level reached at the
// event's end, found by a recursive call with t equal to length, which cannot recurse again. With
// an attack of 0.1 and a length of 0.05 it falls from 0.5, not from the sustain level. The fall is
// squared, so halfway through the release a quarter remains.
double envelope(const Layer& l, double t, double length) {
    if (t < 0) return 0;
    double level;
    if (t < l.attack) level = t / std::max(l.attack, 1e-6);
    else if (t < l.attack + l.decay) level = 1 - (1 - l.sustain) * (t - l.attack) / l.decay;
    else level = l.sustain;
    if (t > length) {
        double r = (t - length) / std::max(l.release, 1e-6);
        if (r >= 1) return 0;
        double atOff = envelope(l, length, length);
        return atOff * (1 - r) * (1 - r);
    }
    return level;
}

// Adds one event to buf without clearing what other events put there, and drops samples outside
// the buffer. Dividing by the root of the voice count keeps chords from growing too loud: four
// voices each play at half gain.
void renderEvent(const Layer& l, const Event& e, int rate, std::vector<double>& buf, Rng& rng) {
    const double g = dbToGain(l.gainDb) * e.gain / std::sqrt(static_cast<double>(e.freqs.size()));
    const double total = e.length + l.release;
    const long first = static_cast<long>(std::lround(e.start * rate));
    const long count = static_cast<long>(total * rate);
    const bool sequence = !l.seq.empty();
    for (double base : e.freqs) {
        double phase = 0, modPhase = 0;
        double lpA = 0, lpB = 0, hpS = 0;
        double b0 = 0, b1 = 0, b2 = 0;  // pink noise state
        for (long i = 0; i < count; ++i) {
            long at = first + i;
            if (at < 0) continue;
            if (at >= static_cast<long>(buf.size())) break;
            double t = static_cast<double>(i) / rate;
            // Sweep progress stops at 1 when the event's length is over, so the release holds the
            // final frequency and filter cutoff.
            double u = e.length > 0 ? std::min(1.0, t / e.length) : 1;
            // Halfway from 200 to 800 Hz, the exponential sweep is at 400 Hz and the linear one at
            // 500 Hz.
            double f = l.expSweep ? l.f0 * std::pow(l.f1 / l.f0, u) : l.f0 + (l.f1 - l.f0) * u;
            // The sweep result is replaced here, so the second "freq" value has no effect on a
            // sequence. A "freq" of 880 plays it an octave higher.
            if (sequence) f = base * (l.f0 / 440.0);  // freq scales a sequence (440 = as written)
            f *= e.pitchScale;
            if (l.vibRate > 0) f *= std::pow(2.0, l.vibDepth * std::sin(2 * kPi * l.vibRate * t) / 12.0);
            double dt = f / rate;
            double x;
            if (l.wave == "noise") {
                x = rng.bipolar();
            } else if (l.wave == "pink") {
                // Three smoothing filters of different speeds, summed with some of the white
                // noise, approximate pink noise. Their state must last from sample to sample.
                double w = rng.bipolar();
                b0 = 0.99765 * b0 + w * 0.0990460;
                b1 = 0.96300 * b1 + w * 0.2965164;
                b2 = 0.57000 * b2 + w * 1.0526913;
                x = (b0 + b1 + b2 + w * 0.1848) * 0.25;
            } else if (l.wave == "sine") {
                // The modulator shifts the sine's phase by up to fmIndex radians. Its own phase
                // runs at fmRatio times the carrier's frequency, so it follows sweeps and vibrato.
                double pm = l.fmIndex > 0 ? l.fmIndex * std::sin(2 * kPi * modPhase) : 0;
                x = std::sin(2 * kPi * phase + pm);
            } else if (l.wave == "triangle") {
                x = 1 - 4 * std::fabs(phase - 0.5);
            } else if (l.wave == "saw") {
                x = 2 * phase - 1 - polyBlep(phase, dt);
            } else {  // square, pulse
                double duty = l.wave == "pulse" ? l.duty : 0.5;
                x = phase < duty ? 1 : -1;
                x += polyBlep(phase, dt);
                // Phase measured from the falling edge, so that edge gets its own correction with
                // the opposite sign. With duty 0.25, a phase of 0.25 maps to 0.
                double p2 = std::fmod(phase + 1 - duty, 1.0);
                x -= polyBlep(p2, dt);
            }
            phase += dt;
            phase -= std::floor(phase);
            modPhase += dt * l.fmRatio;
            modPhase -= std::floor(modPhase);
            if (l.lp0 > 0) {
                // The cutoff sweeps exponentially whatever the layer's "sweep" says. Two one-pole
                // stages in a row make the slope steeper, and the cap at 0.45 of the rate keeps
                // the cutoff below half the sample rate.
                double fc = l.lp0 * std::pow(l.lp1 / l.lp0, u);
                double a = 1 - std::exp(-2 * kPi * std::min(fc, rate * 0.45) / rate);
                lpA += a * (x - lpA);
                lpB += a * (lpA - lpB);
                x = lpB;
            }
            if (l.hp > 0) {
                double a = 1 - std::exp(-2 * kPi * l.hp / rate);
                // hpS follows the low part of the signal; subtracting it leaves the highs.
                hpS += a * (x - hpS);
                x -= hpS;
            }
            double amp = envelope(l, t, e.length);
            // Tremolo only lowers the level: with a depth of 0.5 the gain moves between 1 and 0.5.
            if (l.tremRate > 0) amp *= 1 - l.tremDepth * 0.5 * (1 + std::sin(2 * kPi * l.tremRate * t));
            buf[at] += g * amp * x;
        }
    }
}

// The 32-bit FNV-1a hash. Any edit to the recipe text, even to its spacing, gives new seeds and so
// different noise.
uint32_t hashText(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

// Keeps peaks under -1 dBFS with a soft knee above -6 dBFS, so loud sounds keep their loudness.
void softLimit(std::vector<float>& s) {
    // Below t samples pass unchanged. Above it tanh bends them towards c, about 0.886, starting
    // with the same slope so the knee has no corner. An input of 1.0 comes out near 0.83.
    const double t = 0.5, c = dbToGain(-1.05);
    for (float& v : s) {
        double a = std::fabs(v);
        if (a > t) a = t + (c - t) * std::tanh((a - t) / (c - t));
        v = static_cast<float>(v < 0 ? -a : a);
    }
}

}  // namespace

bool render(const std::string& text, Rendered& out, std::string& why) {
    // Parsing with exceptions off turns bad JSON into a discarded value, which is reported through
    // why.
    json r = json::parse(text, nullptr, false);
    if (r.is_discarded() || !r.is_object()) {
        why = "not a JSON object";
        return false;
    }
    out.kind = r.value("kind", std::string("effect"));
    if (out.kind != "effect" && out.kind != "music" && out.kind != "ambience") {
        why = "unknown kind \"" + out.kind + "\"";
        return false;
    }
    const double length = num(r, "length", 0);
    out.rate = static_cast<int>(num(r, "rate", 44100));
    out.loop = r.value("loop", out.kind != "effect");
    if (!(length > 0 && length <= 120) || out.rate < 8000 || out.rate > 48000) {
        why = "length must be within (0, 120] seconds and rate within 8000..48000";
        return false;
    }
    // The loudness to aim for in dBFS. Unless the recipe sets it, effects are loudest and ambience
    // quietest.
    const double level = num(r, "level", out.kind == "effect" ? -16 : out.kind == "music" ? -20 : -26);
    const auto layers = r.find("layers");
    if (layers == r.end() || !layers->is_array() || layers->empty()) {
        why = "no layers";
        return false;
    }
    const size_t n = static_cast<size_t>(length * out.rate);
    // A loop renders past its end and folds the tail onto its start, so notes and filter tails that
    // cross the end carry on into the beginning and the join has no step.
    const size_t tail = out.loop ? static_cast<size_t>(4.0 * out.rate) : 0;
    std::vector<double> buf(n + tail, 0.0);
    uint32_t seed = hashText(text);
    int index = 0;
    for (const auto& lj : *layers) {
        Layer l;
        // The index offset gives two identical layers different seeds, so their noise does not
        // simply double.
        if (!parseLayer(lj, length, seed + static_cast<uint32_t>(index++) * 7919u, l, why)) return false;
        Rng rng(l.seed);
        for (const Event& e : eventsOf(l, rng)) renderEvent(l, e, out.rate, buf, rng);
    }
    // The echo runs on the whole mix and before the loop is folded, so repeats that pass the end
    // of a loop wrap round too.
    if (auto echo = r.find("echo"); echo != r.end() && echo->is_object()) {
        double delay = num(*echo, "delay", 0.12), fb = std::clamp(num(*echo, "feedback", 0.3), 0.0, 0.9);
        double mix = std::clamp(num(*echo, "mix", 0.25), 0.0, 1.0);
        size_t d = static_cast<size_t>(std::max(0.005, delay) * out.rate);
        std::vector<double> wet(buf.size(), 0.0);
        // Each pass is scaled by the feedback again: with feedback 0.3 and mix 0.25, the first
        // echo is at 0.075 of the original and the second at 0.0225. The cap of 0.9 makes the
        // echoes die away.
        for (size_t i = d; i < buf.size(); ++i) wet[i] = (buf[i - d] + wet[i - d]) * fb;
        for (size_t i = 0; i < buf.size(); ++i) buf[i] += mix * wet[i];
    }
    if (out.loop) {
        // The modulo lets a tail longer than the loop wrap several times: a 1 second loop takes
        // its 4 seconds of tail in four layers.
        for (size_t i = n; i < buf.size(); ++i) buf[i % n] += buf[i];
        buf.resize(n);
    } else {
        // Effects end in silence: a 5 ms fade keeps a cut-off tail from clicking.
        size_t f = std::min(n, static_cast<size_t>(0.005 * out.rate));
        for (size_t i = 0; i < f; ++i) buf[n - 1 - i] *= static_cast<double>(i) / f;
    }
    out.samples.assign(buf.begin(), buf.end());
    double loud = loudnessDb(out.samples, out.rate);
    // Near-silence is rejected before the gain is worked out, as reaching the target from there
    // would take an enormous boost.
    if (!std::isfinite(loud) || loud < -120) {
        why = "the recipe renders silence";
        return false;
    }
    // A mix measured at -30 dBFS with a target of -16 is raised by 14 dB, about five times.
    // Limiting comes afterwards, so a sound with high peaks can end a little below its target.
    double g = dbToGain(level - loud);
    for (float& v : out.samples) v = static_cast<float>(v * g);
    softLimit(out.samples);
    return true;
}

double peakDb(const std::vector<float>& s) {
    float p = 0;
    for (float v : s) p = std::max(p, std::fabs(v));
    return p > 0 ? 20 * std::log10(p) : -200;
}

// Slides a window of a tenth of a second along the squares, adding the new sample and dropping the
// oldest. Until the window is full the sum is divided by the samples so far, so short sounds are
// measured too. The result uses 10 * log10 because it is a mean of squares: a constant 0.5 gives
// about -6 dBFS.
double loudnessDb(const std::vector<float>& s, int rate) {
    const size_t w = std::max<size_t>(1, static_cast<size_t>(rate / 10));
    if (s.empty()) return -200;
    double sum = 0, best = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        sum += double(s[i]) * s[i];
        if (i >= w) sum -= double(s[i - w]) * s[i - w];
        best = std::max(best, sum / std::min(w, i + 1));
    }
    return best > 0 ? 10 * std::log10(best) : -200;
}

double loopJoinRatio(const std::vector<float>& s) {
    if (s.size() < 3) return 0;
    std::vector<float> d(s.size() - 1);
    for (size_t i = 1; i < s.size(); ++i) d[i - 1] = std::fabs(s[i] - s[i - 1]);
    // The usual step is the 99th percentile of the differences, found without a full sort. A join
    // step of 0.02 against 0.04 scores 0.5, and the floor of 1e-4 avoids dividing by zero.
    size_t k = d.size() * 99 / 100;
    std::nth_element(d.begin(), d.begin() + k, d.end());
    double typical = std::max(1e-4f, d[k]);
    return std::fabs(s.front() - s.back()) / typical;
}

namespace {
// Writes the low byte first, as WAV requires, whatever the machine's own byte order.
void put16(std::ofstream& f, uint16_t v) { f.put(char(v & 0xff)).put(char(v >> 8)); }
void put32(std::ofstream& f, uint32_t v) { put16(f, uint16_t(v & 0xffff)), put16(f, uint16_t(v >> 16)); }
}  // namespace

bool writeWav(const std::string& path, const Rendered& r, std::string& why) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) {
        why = "cannot write " + path;
        return false;
    }
    uint32_t bytes = static_cast<uint32_t>(r.samples.size() * 2);
    f.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte prefix: 4 bytes for "WAVE", 24 for the format chunk
    // and 8 for the data chunk's header make 36.
    put32(f, 36 + bytes);
    f.write("WAVEfmt ", 8);
    put32(f, 16);
    // Format 1 is plain PCM, followed by one channel. At two bytes a sample, 44100 Hz gives 88200
    // bytes a second.
    put16(f, 1);
    put16(f, 1);
    put32(f, static_cast<uint32_t>(r.rate));
    put32(f, static_cast<uint32_t>(r.rate * 2));
    put16(f, 2);
    put16(f, 16);
    f.write("data", 4);
    put32(f, bytes);
    // Clamping comes before the cast because a value beyond 16 bits would wrap to the other sign.
    // Full scale maps to 32767 and -32767.
    for (float v : r.samples) put16(f, static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(v, -1.f, 1.f) * 32767))));
    if (!f) why = "write failed: " + path;
    return static_cast<bool>(f);
}

bool writeOgg(const std::string& path, const Rendered& r, std::string& why) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        why = "cannot write " + path;
        return false;
    }
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, r.rate, 0.4f) != 0) {
        vorbis_info_clear(&vi);
        std::fclose(out);
        why = "vorbis encoder refused the settings";
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "hatchwell hwsound");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 20261231);
    ogg_packet h, hc, hcode;
    // A decoder needs the three header packets first and in this order. They are flushed before
    // any audio goes in, so that the audio starts on a fresh page.
    vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
    ogg_stream_packetin(&os, &h);
    ogg_stream_packetin(&os, &hc);
    ogg_stream_packetin(&os, &hcode);
    ogg_page og;
    bool ok = true;
    // Once a write fails, ok stays false and later pages are skipped, while the encoder still runs
    // to its end and is released.
    auto writePage = [&](const ogg_page& p) {
        ok = ok && std::fwrite(p.header, 1, p.header_len, out) == size_t(p.header_len) &&
             std::fwrite(p.body, 1, p.body_len, out) == size_t(p.body_len);
    };
    while (ogg_stream_flush(&os, &og)) writePage(og);
    size_t pos = 0;
    bool eos = false;
    while (!eos) {
        size_t chunk = std::min<size_t>(4096, r.samples.size() - pos);
        if (chunk == 0) {
            // Zero samples tells the encoder that the input is over, so it releases what it still
            // holds and marks the last packet.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** b = vorbis_analysis_buffer(&vd, static_cast<int>(chunk));
            std::memcpy(b[0], r.samples.data() + pos, chunk * sizeof(float));
            vorbis_analysis_wrote(&vd, static_cast<int>(chunk));
            pos += chunk;
        }
        // A chunk may complete no block or several, so blocks, packets and pages are each drained
        // until none is left.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) {
                    writePage(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        // Ends the loop even if no page carried the end mark; otherwise it would keep asking for
        // empty chunks.
        if (chunk == 0 && !eos) {
            while (ogg_stream_flush(&os, &og)) writePage(og);
            eos = true;
        }
    }
    // Released in reverse order of dependence: the block before the encoder state it belongs to,
    // and the settings last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    // fclose stands first so that the file is closed even after a failed write, and so that an
    // error in its final flush counts too.
    ok = std::fclose(out) == 0 && ok;
    if (!ok) why = "write failed: " + path;
    return ok;
}

}  // namespace hwsound
