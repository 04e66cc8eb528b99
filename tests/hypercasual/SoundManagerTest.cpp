// The sound manager on the silent device, whose voices keep time by the
// runtime's fixed frame delta, so every fade and end is exact.

#include "tests/engine/audio/SoundFixtures.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "hypercasual/SoundManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace Engine;
using Brindle::HyperCasual::SoundManager;

namespace {

// Fifty frames make one second, so the frame counts below divide by 50: 25 frames are half a
// second.
constexpr float kFrame = 1.0f / 50;

// Each test gets its own runtime on the silent output, a folder of generated tones and one manager
// with its root at "Sounds". Tests preload the clips they need, so that PlaySe and PlayBgm act at
// once and not after a load of unknown length.
class SoundManagerTest : public ::testing::Test {
protected:
    SoundManagerTest() {
        // The output is chosen before the runtime is created, so no other device gets opened
        // first.
        AudioSystem::Configure({AudioOutput::Kind::Silent, {}});
        // Lengths chosen so end times order the channels: A ends first.
        AudioTest::WriteTone(root, "Sounds/A", 440, 0.4);
        AudioTest::WriteTone(root, "Sounds/B", 550, 0.8);
        AudioTest::WriteTone(root, "Sounds/C", 660, 1.2);
        AudioTest::WriteTone(root, "Sounds/D", 770, 1.6);
        AudioTest::WriteTone(root, "Sounds/E", 880, 2.0);
        AudioTest::WriteTone(root, "Sounds/Tune1", 220, 4.0);
        AudioTest::WriteTone(root, "Sounds/Tune2", 330, 4.0);
        // Loads as a text asset and not as a clip, for the test of failed loads.
        root.Write("Sounds/Table.json", "{\"not\": \"a sound\"}");
        Runtime::Options o;
        o.assetsRoot = root.Path();
        rt = std::make_unique<Runtime>(o);
        auto* go = new GameObject("Sound");
        // The object stays inactive until assetRootPath is set, so the manager first becomes
        // active with its root in place.
        go->SetActive(false);
        sm = &go->AddComponent<SoundManager>();
        sm->assetRootPath = "Sounds";
        go->SetActive(true);
    }
    // Loads finish on worker threads; wait for each so the frame counts are exact.
    void Settle() {
        // The list includes Missing and Table, so failing loads are waited for as well.
        // ManualUpdate(0) lets the clip manager take in finished loads without moving any
        // channel's time. The wait ends after 200 rounds of 5 ms even if something is still
        // loading.
        for (int i = 0; i < 200 && sm->IsAnyClipLoading({"A", "B", "C", "D", "E", "Tune1", "Tune2", "Missing", "Table"}); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            sm->GetClipManager()->ManualUpdate(0);
        }
    }
    void Frames(int n) { rt->RunFrames(n, kFrame); }
    void Preloaded(std::vector<std::string> names) {
        sm->Preload(names);
        Settle();
    }

    // Declared before the runtime and so destroyed after it: the sound files outlast everything
    // that may read them.
    EngineTest::TempFolder root{"tanglet-sound"};
    std::unique_ptr<Runtime> rt;
    // Belongs to its GameObject; the fixture only points at it.
    SoundManager* sm = nullptr;
};

TEST_F(SoundManagerTest, CreatesItsChannelsAsNamedChildren) {
    EXPECT_EQ(SoundManager::Instance(), sm);
    EXPECT_EQ(sm->SeChannelCount(), 4);
    std::vector<std::string> names;
    for (auto* c : sm->GetGameObject().GetTransform().Children()) names.push_back(c->GetGameObject().Name());
    EXPECT_EQ(names, (std::vector<std::string>{"BgmChannel0", "BgmChannel1", "SeChannel0", "SeChannel1", "SeChannel2",
                                               "SeChannel3"}));
}

TEST_F(SoundManagerTest, FifthEffectTakesTheChannelThatEndsFirst) {
    Preloaded({"A", "B", "C", "D", "E"});
    // The lengths are 1.2, 0.4, 1.6 and 0.8 s on channels 0 to 3, so the first to end is neither
    // the first started nor the first by index.
    EXPECT_EQ(sm->PlaySe("C"), 0);
    EXPECT_EQ(sm->PlaySe("A"), 1);
    EXPECT_EQ(sm->PlaySe("D"), 2);
    EXPECT_EQ(sm->PlaySe("B"), 3);
    Frames(1);
    EXPECT_EQ(sm->PlaySe("E"), 1);  // A ends first
    EXPECT_EQ(sm->SeChannel(1).ClipName(), "E");
    EXPECT_FALSE(sm->SePlaying("A"));

    // stopSame restarts the sound on the channel where it plays.
    EXPECT_EQ(sm->PlaySe("D", 0, false, true), 2);
}

TEST_F(SoundManagerTest, StopSamePrefersTheSameSoundOverAnIdleChannel) {
    Preloaded({"A", "B"});
    EXPECT_EQ(sm->PlaySe("A"), 0);
    EXPECT_EQ(sm->PlaySe("B"), 1);
    // The third argument asks for looping, the fourth for stopSame. Channels 2 and 3 are idle, yet
    // B restarts on channel 1.
    EXPECT_EQ(sm->PlaySe("B", 0, false, true), 1);
}

TEST_F(SoundManagerTest, ARequestStillLoadingIsEstimatedToEndNowAndIsTakenFirst) {
    Preloaded({"A", "B", "C"});
    sm->PlaySe("A");
    sm->PlaySe("B");
    sm->PlaySe("C");
    // The three preloaded sounds still have 0.4 s or more to run, while D has no known length and
    // counts as ending now. E therefore replaces D, although D was requested last.
    EXPECT_EQ(sm->PlaySe("D"), 3);  // not preloaded: still loading, estimate = now
    EXPECT_TRUE(sm->SeChannel(3).playRequested);
    EXPECT_EQ(sm->PlaySe("E"), 3);
}

TEST_F(SoundManagerTest, LoopingEffectsAreNeverTaken) {
    Preloaded({"A", "B"});
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sm->PlaySe("A", 0, true), i);
    // With four loops running, the request is refused and no loop is cut. No frame passes after
    // StopAllLoopSe, so a stopped channel can be taken again at once.
    EXPECT_EQ(sm->PlaySe("B"), SoundManager::kNoChannel);
    sm->StopAllLoopSe();
    EXPECT_EQ(sm->PlaySe("B"), 0);
}

TEST_F(SoundManagerTest, RefusesWhenMutedOrAtTheSilenceLevel) {
    Preloaded({"A", "Tune1"});
    struct Case {
        bool muted;
        float master, se, volume;
        bool refused;
    };
    // The three volumes add up in decibels. -40 - 20 - 20 is -80, the silence level, and is
    // refused; -79.9 is just above it and plays. The first row is at full volume, so only muting
    // can refuse it.
    const Case cases[] = {
        {true, 0, 0, 0, true},
        {false, -40, -20, -20, true},  // exactly the silence level
        {false, -40, -20, -19.9f, false},
        {false, 0, 0, -80, true},
    };
    for (const Case& c : cases) {
        // Every row starts with free channels, so a refusal can only come from the volume or from
        // muting.
        sm->StopAll(true);
        Frames(1);
        sm->muted = c.muted;
        sm->masterVolume = c.master;
        sm->seVolume = c.se;
        const int channel = sm->PlaySe("A", c.volume);
        EXPECT_EQ(channel == SoundManager::kNoChannel, c.refused) << c.master << " " << c.se << " " << c.volume;
    }
    sm->muted = true;
    sm->PlayBgm("Tune1");
    EXPECT_FALSE(sm->BgmName());
}

TEST_F(SoundManagerTest, FadeInRisesFromSilenceToItsVolume) {
    Preloaded({"Tune1"});
    sm->PlayBgm("Tune1", -6, true, 0, 2);
    const auto& ch = sm->BgmChannel(0);
    EXPECT_FLOAT_EQ(ch.fadedVolume, -80);
    // From -80 up to -6 is 74 dB in 2 s, so 37 dB per second: one second reaches -43. The later 60
    // frames run past the end of the fade, which must stop at -6 and not overshoot.
    EXPECT_FLOAT_EQ(ch.fadeSpeed, 37);
    Frames(50);
    EXPECT_NEAR(ch.fadedVolume, -43, 0.01);
    Frames(60);
    EXPECT_FLOAT_EQ(ch.fadedVolume, -6);
    EXPECT_TRUE(sm->BgmLooping());
    EXPECT_EQ(sm->BgmName(), "Tune1");
}

TEST_F(SoundManagerTest, CrossFadeOverlapsTheTwoTunes) {
    Preloaded({"Tune1", "Tune2"});
    sm->PlayBgm("Tune1", 0, true, 0, 0);
    Frames(5);
    sm->PlayBgm("Tune2", 0, true, 1, 1, 0.5f);  // Tune2 starts 0.5 s before Tune1 is silent
    const auto& old = sm->BgmChannel(0);
    const auto& now = sm->BgmChannel(1);
    EXPECT_EQ(sm->BgmName(), "Tune2");
    // Tune1 falls 80 dB in one second, so half a second leaves it at -40. Tune2 is held back for
    // the fade-out less the overlap, 1 - 0.5 s, which is these 25 frames, and starts on the next
    // one.
    Frames(25);
    EXPECT_NEAR(old.fadedVolume, -40, 0.01);
    EXPECT_FALSE(now.Playing());
    Frames(1);
    EXPECT_TRUE(now.Playing());
    Frames(25);
    EXPECT_FALSE(old.Playing());
    // The starting update also takes its fade step: 26 steps of 1.6 dB.
    EXPECT_NEAR(now.fadedVolume, -80 + 26 * 1.6f, 0.01);
    // 51 steps of 1.6 dB would be 81.6, more than the 80 to climb, so the volume is held at 0.
    Frames(25);
    EXPECT_FLOAT_EQ(now.fadedVolume, 0);
}

TEST_F(SoundManagerTest, IgnoreSameKeepsTheCurrentTune) {
    Preloaded({"Tune1"});
    sm->PlayBgm("Tune1", 0, true, 0, 0);
    // A tune that is accepted moves the pair on to the other channel, so an unchanged next index
    // shows that the request was dropped.
    const int next = sm->NextBgmChannelIndex();
    sm->PlayBgm("Tune1", 0, true, 1, 1, 0, true);
    EXPECT_EQ(sm->NextBgmChannelIndex(), next);
}

TEST_F(SoundManagerTest, ReservedTuneWaitsForTheLoopingOneToStop) {
    Preloaded({"Tune1", "Tune2"});
    sm->PlayBgm("Tune1", 0, true, 0, 0);
    sm->ReserveBgm("Tune2");
    // Six seconds, longer than the 4 s tune, so the loop has passed its own end without letting
    // the reserved tune in.
    Frames(300);
    EXPECT_TRUE(sm->BgmReserved());
    EXPECT_FALSE(sm->BgmChannel(1).Playing());
    sm->StopBgm(0);  // the pair swaps back onto the reserved tune's channel ...
    Frames(2);
    // ... and stopping lands on the reserved channel itself: the reserve is the
    // current tune now, which StopBgm fades; the old loop goes on being silent.
    EXPECT_FALSE(sm->BgmReserved());
}

TEST_F(SoundManagerTest, ReservedTuneWithNoMusicStartsOnTheSecondUpdate) {
    Preloaded({"Tune2"});
    sm->ReserveBgm("Tune2");
    EXPECT_TRUE(sm->BgmReserved());
    // Stepped by hand to see each update alone: the first turns the reservation into a normal
    // request, the second starts the sound.
    sm->ManualUpdate(kFrame);
    EXPECT_FALSE(sm->BgmReserved());
    EXPECT_FALSE(sm->BgmChannel(0).Playing());
    sm->ManualUpdate(kFrame);
    EXPECT_TRUE(sm->BgmChannel(0).Playing());
}

TEST_F(SoundManagerTest, PlayRightAfterStopReusesTheFadingChannel) {
    Preloaded({"Tune1", "Tune2"});
    sm->PlayBgm("Tune1", 0, true, 0, 0);
    // No frame runs between the stop and the next request, so channel 0 is at the very start of
    // its 2 s fade when it is taken over.
    sm->StopBgm(2);
    EXPECT_TRUE(sm->BgmChannel(0).Playing());
    sm->PlayBgm("Tune2", 0, true, 0, 0);  // lands on channel 0, still fading
    EXPECT_EQ(sm->BgmChannel(0).ClipName(), "Tune2");
}

TEST_F(SoundManagerTest, ChannelIndicesOutOfRangeAreIgnored) {
    Preloaded({"A"});
    const int c = sm->PlaySe("A", -3);
    // One below the range, the first index past the four channels, and one far beyond. The volume
    // still being -3 afterwards shows that no call was redirected to the playing channel.
    for (int bad : {-1, 4, 100}) {
        sm->SetSeVolume(bad, -20);
        sm->SetSePitch(bad, 2);
        sm->StopSe(bad, 0);
    }
    EXPECT_FLOAT_EQ(sm->SeChannel(c).fadedVolume, -3);
    sm->SetSeVolume(c, -20);
    EXPECT_FLOAT_EQ(sm->SeChannel(c).fadedVolume, -20);
}

TEST_F(SoundManagerTest, InstantFadeOutStopsAtTheNextUpdate) {
    Preloaded({"A"});
    const int c = sm->PlaySe("A");
    sm->StopSe(c, 0);
    // An update of zero length moves no fade, not even an instant one, so the sound goes on until
    // time really advances.
    sm->ManualUpdate(0);
    EXPECT_TRUE(sm->SeChannel(c).Playing());
    sm->ManualUpdate(kFrame);
    EXPECT_FALSE(sm->SeChannel(c).Busy());
}

TEST_F(SoundManagerTest, EffectEndsAndReleasesItsClip) {
    Preloaded({"A"});
    const int c = sm->PlaySe("A");
    // The channel holds one reference while it plays. When the sound ends the clip stays cached
    // without a user, and only UnloadUnused drops it.
    EXPECT_EQ(sm->SeChannel(c).GetClip()->referenceCount, 1);
    Frames(25);  // 0.5 s > 0.4 s
    EXPECT_FALSE(sm->SeChannel(c).Busy());
    EXPECT_EQ(sm->GetClipManager()->Count(), 1);
    sm->UnloadUnused();
    EXPECT_EQ(sm->GetClipManager()->Count(), 0);
}

TEST_F(SoundManagerTest, DecibelConversions) {
    // Zero amplitude has no finite level, so the lowest finite float stands in for minus infinity.
    // Half amplitude is 20 * log10(0.5), about -6.02 dB.
    EXPECT_EQ(SoundManager::ToDecibel(0), -3.4028235e38f);
    EXPECT_EQ(SoundManager::FromDecibel(0), 1.0f);
    EXPECT_NEAR(SoundManager::ToDecibel(0.5f), -6.0206f, 1e-4);
    EXPECT_NEAR(SoundManager::FromDecibel(-20), 0.1f, 1e-6);
}

TEST_F(SoundManagerTest, FailedClipsAreReportedAndRefused) {
    // Capture begins before the preload, because failures are reported as the loads complete.
    LogCapture log;
    Preloaded({"A", "Missing", "Table"});
    EXPECT_TRUE(log.Contains(LogLevel::Exception, "can't load asset name=Missing"));
    EXPECT_TRUE(log.Contains(LogLevel::Exception, "the asset is not AudioClip type=TextAsset"));
    const int c = sm->PlaySe("A", 0, true);
    // A channel number is returned even though the clip has failed, but the channel stays idle, so
    // the same request gets channel 1 again. The loop on channel 0 is not disturbed.
    EXPECT_EQ(sm->PlaySe("Missing", 0, false, false), 1);
    EXPECT_FALSE(sm->SeChannel(1).Busy());
    // A failed request leaves a playing channel as it is.
    EXPECT_EQ(sm->PlaySe("Missing", 0, false, false), 1);
    EXPECT_EQ(sm->SeChannel(c).ClipName(), "A");
}

// These tests build clip managers of their own with small sizes and leave the sound manager's
// cache alone. The base fixture supplies the runtime and the tone files.
class ClipCache : public SoundManagerTest {
protected:
    // Waits for the workers without completing the loads in the cache.
    static void WaitForWorkers(SoundManager::ClipManager& cache, std::vector<std::string> names) {
        // Load both requests the clip and, when repeated, moves it to the front of the ranking.
        // Names are polled one after another, so the last in the list ends up most recent.
        for (const auto& n : names)
            for (int i = 0; i < 400 && !cache.Load(n).LoadRequestDone(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
};

TEST_F(ClipCache, ThreeReadyClipsInASizeOfTwoLoseTheFirst) {
    SoundManager::ClipManager cache("Sounds", 2);
    WaitForWorkers(cache, {"A", "B", "C"});  // requested in that order: C is the most recent
    // Nothing is dropped until this update completes the loads. The ranking is then C B A, one
    // over the size, and A goes from the cold end.
    cache.ManualUpdate(0);
    EXPECT_EQ(cache.RankedNames(), (std::vector<std::string>{"C", "B"}));
}

TEST_F(ClipCache, AReferencedClipAtTheColdEndIsSkipped) {
    SoundManager::ClipManager cache("Sounds", 2);
    WaitForWorkers(cache, {"A", "B", "C"});
    // Taking the reference moves A to the front, so B and C are loaded again to push it back to
    // the cold end. The update then passes over A and drops B, the next coldest.
    cache.Load("A").Refer();
    cache.Load("B");
    cache.Load("C");  // rank C B A, A playing
    cache.ManualUpdate(0);
    EXPECT_EQ(cache.RankedNames(), (std::vector<std::string>{"C", "A"}));
    EXPECT_GT(cache.GetClipLength("A"), 0.39f);
    // A dropped clip reports a length of 0, just like one that is still loading or was never
    // requested.
    EXPECT_EQ(cache.GetClipLength("B"), 0.0f);
}

TEST_F(ClipCache, RootPathAndLookups) {
    SoundManager::ClipManager withRoot("Sounds", 4);
    SoundManager::ClipManager bare("", 4);
    // A slash is added only to a root that has text, which is why the bare manager is given the
    // whole path "Sounds/A".
    EXPECT_EQ(withRoot.RootPath(), "Sounds/");
    EXPECT_EQ(bare.RootPath(), "");
    bare.Load("Sounds/A");
    EXPECT_TRUE(bare.IsLoading("Sounds/A"));
    EXPECT_EQ(bare.GetClipLength("Sounds/A"), 0.0f);  // still loading
    EXPECT_EQ(bare.GetClipLength("Nothing"), 0.0f);
    auto& a = withRoot.Load("A");
    withRoot.Load("B");
    // The same address shows that the existing entry was returned, and that loading B in between
    // did not move it.
    EXPECT_EQ(&withRoot.Load("A"), &a);  // no reload, moved to the front
    EXPECT_EQ(withRoot.RankedNames().front(), "A");
    a.Refer();
    withRoot.TryUnload("A");  // loading: stays
    EXPECT_EQ(withRoot.Count(), 2);
}

}  // namespace
