// tanglet-sounds: synthesises the game's sound clips and writes them as Ogg
// Vorbis under assets/Sounds/. Every clip is computed from the recipes below
// with seeded noise, so running it again gives identical files.

#include "Synth.h"

#include "engine/audio/SoundWriter.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

using namespace SoundSynth;

namespace {

// A soft snip: a bright noise burst shaped like closing scissor blades, with
// a faint metallic ring.
Buffer Cut() {
    Buffer b(0.16);
    Noise noise(11);
    LowPass soften(7000), body(1800);
    for (size_t i = 0; i < b.samples.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double env = (t < 0.003 ? t / 0.003 : 1.0) * std::exp(-t / 0.022);
        const double n = noise.Next();
        const double bright = soften(n) - body(n);  // band between the two cut-offs
        b.samples[i] = static_cast<float>(0.9 * env * bright);
    }
    Strike(b, 0.0, 3520, 0.08, 0.15, {{1.0, 1.0, 0.03}, {1.51, 0.5, 0.02}});
    b.Normalize(0.5);
    return b;
}

// A wooden tick: a short, low-damped knock.
Buffer Button() {
    Buffer b(0.09);
    Strike(b, 0.0, 820, 1.0, 0.09, {{1.0, 1.0, 0.012}, {2.3, 0.45, 0.008}, {4.1, 0.2, 0.005}}, 0.001);
    Noise noise(23);
    LowPass soft(2500);
    for (size_t i = 0; i < 200; ++i) b.samples[i] += static_cast<float>(0.3 * soft(noise.Next()) * (1.0 - i / 200.0));
    b.Normalize(0.45);
    return b;
}

// A pop: a quick downward pitch sweep with a breath of air.
Buffer Pop() {
    Buffer b(0.2);
    double phase = 0;
    Noise noise(37);
    LowPass air(3000);
    for (size_t i = 0; i < b.samples.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double hz = 220 + 700 * std::exp(-t / 0.025);
        phase += 2 * kPi * hz / kRate;
        const double env = (t < 0.002 ? t / 0.002 : 1.0) * std::exp(-t / 0.045);
        b.samples[i] = static_cast<float>(env * (std::sin(phase) + 0.15 * air(noise.Next())));
    }
    b.Normalize(0.55);
    return b;
}

// A gem chime: a small bell with inharmonic partials and a sparkle above.
Buffer Gem() {
    Buffer b(1.0);
    const std::vector<Partial> bell = {{1.0, 1.0, 0.35}, {2.76, 0.4, 0.18}, {5.40, 0.2, 0.09}, {8.93, 0.08, 0.05}};
    Strike(b, 0.0, NoteHz(91), 0.8, 1.0, bell);    // G6
    Strike(b, 0.07, NoteHz(98), 0.45, 0.9, bell);  // D7
    b.Normalize(0.5);
    return b;
}

// A cleared level: a rising marimba arpeggio and a held chord.
Buffer Clear() {
    Buffer b(1.8);
    const std::vector<Partial> marimba = {{1.0, 1.0, 0.28}, {4.0, 0.25, 0.05}, {9.2, 0.06, 0.02}};
    const int notes[] = {72, 76, 79, 84};  // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i) Strike(b, 0.11 * i, NoteHz(notes[i]), 0.7, 1.2, marimba);
    for (int n : {72, 76, 79, 84}) Strike(b, 0.5, NoteHz(n), 0.35, 1.3, {{1.0, 1.0, 0.6}, {2.0, 0.3, 0.3}});
    Swell(b, 0.45, NoteHz(48), 0.25, 0.6, 0.05, 0.6, 0.2);
    b.Normalize(0.6);
    return b;
}

// The background tune: 12 bars at 96 beats a minute, exactly 30 s, rendered
// into a circular buffer so that tails wrap into the start and the loop
// point is seamless. Soft pads, a walking bass and a gentle marimba melody.
Buffer Bgm() {
    constexpr double beat = 60.0 / 96.0;
    Buffer b(48 * beat, true);
    // Root notes of the bars: C Am F G | C Am F G | F G C C.
    const int roots[12] = {60, 57, 53, 55, 60, 57, 53, 55, 53, 55, 60, 60};
    const bool minor[12] = {false, true, false, false, false, true, false, false, false, false, false, false};
    const std::vector<Partial> marimba = {{1.0, 1.0, 0.32}, {4.0, 0.18, 0.05}};
    Noise choose(91);
    const int scale[] = {0, 2, 4, 7, 9, 12, 14, 16};  // major pentatonic over two octaves
    for (int bar = 0; bar < 12; ++bar) {
        const double t0 = bar * 4 * beat;
        const int root = roots[bar];
        const int third = root + (minor[bar] ? 3 : 4);
        for (int n : {root, third, root + 7})
            Swell(b, t0, NoteHz(n), 0.07, 4 * beat, 0.6, 0.9, 0.15);
        Swell(b, t0, NoteHz(root - 24), 0.16, 1.7 * beat, 0.03, 0.25, 0.35);
        Swell(b, t0 + 2 * beat, NoteHz(root - 17), 0.12, 1.7 * beat, 0.03, 0.25, 0.35);
        for (int eighth = 0; eighth < 8; ++eighth) {
            // Fewer notes on off-beats; a rest now and then lets it breathe.
            const double r = (choose.Next() + 1) / 2;
            if ((eighth % 2 == 1 && r < 0.6) || r < 0.15) continue;
            const int pick = static_cast<int>((choose.Next() + 1) / 2 * 7.999);
            const int note = 72 + scale[pick] - (root % 12 > 5 ? 0 : 0);
            Strike(b, t0 + eighth * beat / 2, NoteHz(note), eighth % 2 ? 0.16 : 0.22, 1.0, marimba);
        }
    }
    b.Normalize(0.5);
    return b;
}

}  // namespace

constexpr const char* kUsage =
    "usage: tanglet-sounds [--assets DIR]\n"
    "Synthesises the game's sound clips into DIR/Sounds/ (default: the checkout's assets);\n"
    "every run writes identical files.\n";

int main(int argc, char** argv) {
    std::filesystem::path out = TANGLET_ASSETS_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "--assets" && i + 1 < argc) {
            out = argv[++i];
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    out /= "Sounds";
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    const std::pair<const char*, std::function<Buffer()>> clips[] = {
        {"Cut", Cut},
        {"Button", Button},
        {"Pop", Pop},
        {"Gem", Gem},
        {"Clear", Clear},
        {"Bgm", Bgm},
    };
    int status = 0;
    for (const auto& [name, make] : clips) {
        const Buffer b = make();
        std::string error;
        const auto file = out / (std::string(name) + ".ogg");
        if (!Engine::WriteOggVorbis(file, b.samples, 1, kRate, 0.5, error)) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
            status = 1;
            continue;
        }
        std::printf("%s  %.2f s\n", file.c_str(), static_cast<double>(b.samples.size()) / kRate);
    }
    return status;
}
