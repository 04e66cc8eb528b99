#pragma once
// Small building blocks for the game's synthesised sounds: oscillators,
// envelopes, a seeded noise source and a mono buffer to mix into.

#include <cmath>
#include <cstdint>
#include <vector>

namespace SoundSynth {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// A mono buffer; Add wraps around its end when circular, so a tune's tails
// fall into its own start and the loop is seamless.
struct Buffer {
    std::vector<float> samples;
    bool circular = false;

    explicit Buffer(double seconds, bool loop = false)
        : samples(static_cast<size_t>(std::llround(seconds * kRate)), 0.0f), circular(loop) {}
    void Add(int64_t index, double value) {
        const int64_t n = static_cast<int64_t>(samples.size());
        if (circular) index = ((index % n) + n) % n;
        if (index < 0 || index >= n) return;
        samples[static_cast<size_t>(index)] += static_cast<float>(value);
    }
    // Scales to the given peak (linear).
    void Normalize(double peak);
};

// Deterministic white noise in [-1, 1].
class Noise {
public:
    explicit Noise(uint32_t seed) : _state(seed ? seed : 1) {}
    double Next() {
        _state ^= _state << 13;
        _state ^= _state >> 17;
        _state ^= _state << 5;
        return static_cast<double>(_state) / 2147483647.5 - 1.0;
    }

private:
    uint32_t _state;
};

// One-pole low-pass, for softening noise.
class LowPass {
public:
    LowPass(double cutoffHz) : _a(1.0 - std::exp(-2.0 * kPi * cutoffHz / kRate)) {}
    double operator()(double x) { return _y += _a * (x - _y); }

private:
    double _a;
    double _y = 0;
};

double NoteHz(int midi);

// A struck tone: partials (ratio, gain, decay in seconds) under a short attack.
struct Partial {
    double ratio;
    double gain;
    double decay;
};
void Strike(Buffer& out, double startSeconds, double hz, double gain, double lengthSeconds,
            const std::vector<Partial>& partials, double attackSeconds = 0.004);

// A soft sustained tone with slow attack and release (pads, bass).
void Swell(Buffer& out, double startSeconds, double hz, double gain, double lengthSeconds, double attack,
           double release, double brightness);

}  // namespace SoundSynth
