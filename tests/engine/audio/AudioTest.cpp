/*
 * Checks sound loading and playback against tones written into a temporary assets folder. The
 * fixture picks the audio output first; each test then writes its files, starts a Runtime on that
 * folder and loads clips by resource path. With the silent output, playback time moves with the
 * frames the test runs, so positions can be worked out exactly. The last test uses OpenAL's null
 * output instead, where time passes by the real clock and only loose bounds hold.
 */
#include "SoundFixtures.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace Engine;

namespace {

// The output is configured in the constructor, so it is settled before a test body creates its
// Runtime. The folder is a member and so outlives that Runtime, which is local to the test.
class AudioTestBase : public ::testing::Test {
protected:
    explicit AudioTestBase(AudioOutput::Kind kind = AudioOutput::Kind::Silent) { AudioSystem::Configure({kind, {}}); }
    Runtime::Options Options() const {
        Runtime::Options o;
        o.assetsRoot = root.Path();
        return o;
    }
    EngineTest::TempFolder root{"tanglet-audio"};
};

class AudioClips : public AudioTestBase {};

TEST_F(AudioClips, DecodesOggByResourcePath) {
    AudioTest::WriteTone(root, "Sounds/A", 440, 0.5);
    Runtime rt(Options());
    auto clip = Resources::Load<AudioClip>("Sounds/A");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_EQ(clip->Frequency(), 44100);
    EXPECT_NEAR(clip->Length(), 0.5f, 1e-3f);
    EXPECT_EQ(clip->Name(), "A");
}

TEST_F(AudioClips, DamagedFileIsNamedInTheLog) {
    root.Write("Sounds/Broken.ogg", "OggS but not really");
    Runtime rt(Options());
    LogCapture log;
    EXPECT_FALSE(Resources::Load<AudioClip>("Sounds/Broken"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Broken.ogg: cannot decode the sound"));
}

TEST_F(AudioClips, AsyncLoadReturnsAtOnceAndCompletesWhenPolled) {
    // Eight seconds of sound give the decoder real work, so decoding inside the call would tend to
    // show against the 0.05 s limit below.
    AudioTest::WriteTone(root, "Sounds/Long", 330, 8.0);
    root.Write("Sounds/Notes.json", "{\"text\": 1}");
    Runtime rt(Options());
    const auto before = std::chrono::steady_clock::now();
    auto request = LoadAudioAsync("Sounds/Long");
    const auto started = std::chrono::steady_clock::now() - before;
    EXPECT_LT(std::chrono::duration<double>(started).count(), 0.05);  // decoding happens elsewhere
    request->Wait();
    ASSERT_TRUE(request->IsDone());
    auto clip = std::dynamic_pointer_cast<AudioClip>(request->Asset());
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->Length(), 8.0f, 1e-3f);
    // The worker decoded; the clip itself was made here, so it is registered.
    EXPECT_EQ(ObjectRegistry::Resolve(clip->Handle()), clip.get());

    struct Case {
        const char* path;
        bool asset;
    };
    // A missing file gives no asset at all. The JSON file does give one, but not a clip, so a
    // caller has to check the type as well as for null.
    for (const Case& c : {Case{"Sounds/Missing", false}, Case{"Sounds/Notes", true}}) {
        auto r = LoadAudioAsync(c.path);
        r->Wait();
        EXPECT_EQ(r->Asset() != nullptr, c.asset) << c.path;
        EXPECT_FALSE(std::dynamic_pointer_cast<AudioClip>(r->Asset())) << c.path;
    }
}

class SilentSource : public AudioTestBase {};

TEST_F(SilentSource, KeepsTimeByFramesAndEndsOrWraps) {
    AudioTest::WriteTone(root, "Sounds/A", 440, 0.5);
    Runtime rt(Options());
    auto* go = new GameObject("Voice");
    auto& source = go->AddComponent<AudioSource>();
    source.SetClip(Resources::Load<AudioClip>("Sounds/A"));
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    // 15 frames of 0.02 s are 0.3 s of the 0.5 s clip; the next 15 pass its end.
    rt.RunFrames(15, 0.02f);
    EXPECT_NEAR(source.Time(), 0.3f, 1e-3f);
    rt.RunFrames(15, 0.02f);
    EXPECT_FALSE(source.IsPlaying());

    source.SetLoop(true);
    source.Play();
    // 0.6 s into a looping 0.5 s clip wraps round to 0.1 s.
    rt.RunFrames(30, 0.02f);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(source.Time(), 0.1f, 1e-3f);

    source.Pause();
    rt.RunFrames(5, 0.02f);
    EXPECT_NEAR(source.Time(), 0.1f, 1e-3f);
    source.UnPause();
    rt.RunFrames(5, 0.02f);
    EXPECT_NEAR(source.Time(), 0.2f, 1e-3f);

    source.Stop();
    source.PlayDelayed(0.1f);
    EXPECT_TRUE(source.IsPlaying());
    // 0.08 s is still inside the 0.1 s delay: the source counts as playing but its time stays at
    // exactly 0. Three more frames make 0.14 s, past the delay.
    rt.RunFrames(4, 0.02f);
    EXPECT_EQ(source.Time(), 0.0f);
    rt.RunFrames(3, 0.02f);
    EXPECT_GT(source.Time(), 0.0f);
}

// The real library: OpenAL Soft's null output mixes every voice in real time.
class OpenAlNull : public AudioTestBase {
protected:
    OpenAlNull() : AudioTestBase(AudioOutput::Kind::Null) {}
};

TEST_F(OpenAlNull, PlaysAClipThroughTheLibrary) {
    AudioTest::WriteTone(root, "Sounds/A", 440, 0.3);
    Runtime rt(Options());
    // A device described as "silent" means the library's output is not in use, so there would be
    // nothing to test.
    if (rt.System<AudioSystem>().Device().Description() == "silent") GTEST_SKIP() << "OpenAL Soft has no null output here";
    auto* go = new GameObject("Voice");
    auto& source = go->AddComponent<AudioSource>();
    source.SetClip(Resources::Load<AudioClip>("Sounds/A"));
    source.SetVolume(0.5f);
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    // The 0.3 s clip should end well before this; the limit keeps a source that never stops from
    // hanging the test.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    float furthest = 0;
    while (source.IsPlaying() && std::chrono::steady_clock::now() < until) {
        // Sampled only while playing, and the furthest value kept, so the check does not depend on
        // what Time() gives after the end.
        furthest = std::max(furthest, source.Time());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_GT(furthest, 0.1f);
}

}  // namespace
