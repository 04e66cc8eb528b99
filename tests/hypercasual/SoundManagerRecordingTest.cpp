// The sound manager through the real library: OpenAL Soft's wave writer
// records what the manager plays while it cross-fades two tunes, and the
// recording's levels are measured against the fade.

#include "tests/engine/audio/SoundFixtures.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "hypercasual/SoundManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

using namespace Engine;
using Brindle::HyperCasual::SoundManager;

namespace {

// Level in dB of one frequency over a Hann-windowed stretch of samples.
double ToneLevelDb(const std::vector<double>& x, size_t first, size_t count, double hz, double rate) {
    double re = 0, im = 0, windowSum = 0;
    for (size_t i = 0; i < count; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * M_PI * i / (count - 1));
        const double phase = 2 * M_PI * hz * static_cast<double>(first + i) / rate;
        re += w * x[first + i] * std::cos(phase);
        im += w * x[first + i] * std::sin(phase);
        windowSum += w;
    }
    return 20 * std::log10(2 * std::hypot(re, im) / windowSum + 1e-12);
}

TEST(SoundManagerRecording, CrossFadeLevelsFollowTheFadeWithinOneDecibel) {
    EngineTest::TempFolder root("tanglet-recording");
    const auto wave = root.Path() / "out.wav";
    AudioTest::WriteTone(root, "Sounds/Low", 440, 1.0);
    AudioTest::WriteTone(root, "Sounds/High", 660, 1.0);
    AudioSystem::Configure({AudioOutput::Kind::WaveFile, wave});
    {
        Runtime::Options o;
        o.assetsRoot = root.Path();
        o.simulatedRealTime = false;
        Runtime rt(o);
        rt.System<AudioSystem>();  // opens the device, and with it the wave file
        if (!std::filesystem::exists(wave)) GTEST_SKIP() << "another output was opened first in this process";
        auto* go = new GameObject("Sound");
        go->SetActive(false);
        auto& sm = go->AddComponent<SoundManager>();
        sm.assetRootPath = "Sounds";
        sm.silenceDb = -40;  // fades of 10 dB/s over 4 s, all of it measurable
        go->SetActive(true);
        sm.Preload(std::vector<std::string>{"Low", "High"});

        auto last = std::chrono::steady_clock::now();
        auto runFor = [&](double seconds) {
            const auto end = last + std::chrono::duration<double>(seconds);
            while (std::chrono::steady_clock::now() < end) {
                std::this_thread::sleep_for(std::chrono::milliseconds(8));
                const auto now = std::chrono::steady_clock::now();
                rt.Frame(std::chrono::duration<float>(now - last).count());
                last = now;
            }
        };
        runFor(0.3);
        sm.PlayBgm("Low", 0, true, 0, 0);
        runFor(0.7);
        sm.PlayBgm("High", 0, true, 4, 4, 4);
        runFor(4.5);
    }  // the device closes and the wave writer finishes the file

    auto clip = AudioClip::Decode(wave);
    ASSERT_TRUE(clip);
    const int ch = clip->Channels();
    std::vector<double> mono(static_cast<size_t>(clip->Frames()));
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = clip->Samples()[i * ch] / 32768.0;
    const double rate = clip->Frequency();
    const size_t window = 2048;

    struct Point {
        double t, low, high;
    };
    std::vector<Point> points;
    for (size_t at = 0; at + window < mono.size(); at += window / 2)
        points.push_back({(at + window / 2.0) / rate, ToneLevelDb(mono, at, window, 440, rate),
                          ToneLevelDb(mono, at, window, 660, rate)});
    // The low tune alone, before the fade, is the reference level.
    double reference = -1e9;
    for (const Point& p : points) reference = std::max(reference, p.low);
    ASSERT_GT(reference, -20.0) << "nothing was recorded";
    // Align on the crossing, where both tunes are 20 dB down.
    const Point* crossing = nullptr;
    for (size_t i = 1; i < points.size(); ++i)
        if (points[i - 1].high < points[i - 1].low && points[i].high >= points[i].low && points[i].low > reference - 30) {
            crossing = &points[i];
            break;
        }
    ASSERT_NE(crossing, nullptr);
    int checked = 0;
    for (const Point& p : points) {
        const double dt = p.t - crossing->t;
        if (std::abs(dt) > 1.7) continue;
        EXPECT_NEAR(p.low - reference, -20 - 10 * dt, 1.0) << "at " << p.t << " s";
        EXPECT_NEAR(p.high - reference, -20 + 10 * dt, 1.0) << "at " << p.t << " s";
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

}  // namespace
