/*
 * Mixes synthesised tones into a Buffer, one sample at a time. Strike sums decaying partials,
 * while Swell holds a tone with two overtones; both add to what is already there, so notes can
 * overlap. Gains are only relative until Normalize rescales the whole mix, so it belongs after the
 * last note.
 */
#include "Synth.h"

#include <algorithm>

namespace SoundSynth {

void Buffer::Normalize(double peak) {
    float top = 0;
    for (float s : samples) top = std::max(top, std::abs(s));
    // A silent or empty buffer stays as it is, which avoids dividing by zero.
    if (top <= 0) return;
    const float k = static_cast<float>(peak / top);
    for (float& s : samples) s *= k;
}

// Note 69 is 440 Hz and 12 steps double it, so 81 gives 880 Hz.
double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

void Strike(Buffer& out, double start, double hz, double gain, double length, const std::vector<Partial>& partials,
            double attack) {
    const int64_t first = static_cast<int64_t>(std::llround(start * kRate));
    const int64_t count = static_cast<int64_t>(length * kRate);
    for (int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // An attack of zero starts at full level without dividing.
        const double rise = t < attack ? t / attack : 1.0;
        // The last 20 ms fade to nothing, so a cut-off tail never clicks.
        const double tail = std::clamp((length - t) / 0.02, 0.0, 1.0);
        double v = 0;
        for (const auto& p : partials) v += p.gain * std::exp(-t / p.decay) * std::sin(2 * kPi * hz * p.ratio * t);
        out.Add(first + i, gain * rise * tail * v);
    }
}

void Swell(Buffer& out, double start, double hz, double gain, double length, double attack, double release,
           double brightness) {
    const int64_t first = static_cast<int64_t>(std::llround(start * kRate));
    // The release follows the length: 0.6 s plus a 0.6 s release sounds for 1.2 s.
    const int64_t count = static_cast<int64_t>((length + release) * kRate);
    for (int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double env = std::min(1.0, t / attack);
        if (t > length) env *= std::max(0.0, 1.0 - (t - length) / release);
        // Smooth the corners of the envelope.
        env = env * env * (3 - 2 * env);
        const double phase = 2 * kPi * hz * t;
        const double v = std::sin(phase) + brightness * 0.5 * std::sin(2 * phase) + brightness * 0.25 * std::sin(3 * phase);
        out.Add(first + i, gain * env * v);
    }
}

}  // namespace SoundSynth
