// Services by interface: installing, replacing, default makers and the
// frame hooks of installed systems.

#include "engine/core/EngineSystem.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Engine;

namespace {

class IGreeter {
public:
    virtual ~IGreeter() = default;
    virtual std::string Greet() const = 0;
};

struct Greeter final : IGreeter {
    // goneLog may be null; otherwise it must outlive the greeter, whose destructor appends the
    // word there and so shows when and in what order instances die.
    explicit Greeter(std::string w, std::vector<std::string>* gone = nullptr) : word(std::move(w)), goneLog(gone) {}
    ~Greeter() override {
        if (goneLog) goneLog->push_back(word);
    }
    std::string Greet() const override { return word; }
    std::string word;
    std::vector<std::string>* goneLog;
};

// An interface whose implementation also takes part in the frame.
class ITicker {
public:
    virtual ~ITicker() = default;
    virtual int Ticks() const = 0;
};

// It is installed as ITicker, a type that knows nothing of frames, so a call to EndFrame shows
// that the runtime found the EngineSystem base in the implementation.
struct FrameTicker final : ITicker, EngineSystem {
    int ticks = 0;
    int Ticks() const override { return ticks; }
    void EndFrame() override { ++ticks; }
};

class IUnmade {
public:
    virtual ~IUnmade() = default;
    virtual void Do() = 0;
};

struct Plain {
    int value = 7;
};

TEST(RuntimeServices, AnInstalledImplementationStandsBehindItsInterface) {
    Runtime runtime;
    EXPECT_EQ(runtime.FindSystem<IGreeter>(), nullptr);
    Greeter& g = runtime.Install<IGreeter>(std::make_unique<Greeter>("hello"));
    EXPECT_EQ(runtime.FindSystem<IGreeter>(), &g);
    EXPECT_EQ(runtime.System<IGreeter>().Greet(), "hello");
}

TEST(RuntimeServices, InstallingAgainReplacesAndDestroysTheEarlierOne) {
    // Declared outside the block because the second greeter writes to it while the runtime is
    // being destroyed.
    std::vector<std::string> gone;
    {
        Runtime runtime;
        runtime.Install<IGreeter>(std::make_unique<Greeter>("first", &gone));
        runtime.Install<IGreeter>(std::make_unique<Greeter>("second", &gone));
        EXPECT_EQ(gone, std::vector<std::string>{"first"});
        EXPECT_EQ(runtime.System<IGreeter>().Greet(), "second");
    }
    EXPECT_EQ(gone, (std::vector<std::string>{"first", "second"}));
}

TEST(RuntimeServices, AnInstalledImplementationThatIsASystemGetsTheFrameHooks) {
    Runtime runtime;
    auto& ticker = runtime.Install<ITicker>(std::make_unique<FrameTicker>());
    runtime.RunFrames(3, 0.02f);
    EXPECT_EQ(runtime.System<ITicker>().Ticks(), 3);
    // Replaced, the old one no longer ticks and the new one starts from zero.
    runtime.Install<ITicker>(std::make_unique<FrameTicker>());
    runtime.Frame(0.02f);
    EXPECT_EQ(runtime.System<ITicker>().Ticks(), 1);
    (void)ticker;
}

TEST(RuntimeServices, ADefaultMakerServesEveryRuntimeThatInstalledNone) {
    // The maker is static and serves runtimes made later too, so the test clears it at the end;
    // otherwise c and later tests would find a greeter.
    Runtime::SetDefaultMaker<IGreeter>([] { return std::make_unique<Greeter>("default"); });
    {
        Runtime a;
        EXPECT_EQ(a.FindSystem<IGreeter>(), nullptr);  // Find never makes one
        EXPECT_EQ(a.System<IGreeter>().Greet(), "default");
        Runtime b;
        // An installed implementation wins over the maker, so b answers mine while a, which
        // installed none, answers default.
        b.Install<IGreeter>(std::make_unique<Greeter>("mine"));
        EXPECT_EQ(b.System<IGreeter>().Greet(), "mine");
    }
    Runtime::SetDefaultMaker<IGreeter>(nullptr);
    Runtime c;
    EXPECT_EQ(c.TrySystem<IGreeter>(), nullptr);
}

TEST(RuntimeServices, ConcreteTypesAreMadeOnFirstUseAndKeptPerRuntime) {
    Plain* first = nullptr;
    {
        Runtime runtime;
        first = &runtime.System<Plain>();
        first->value = 9;
        EXPECT_EQ(&runtime.System<Plain>(), first);
    }
    // The 9 written above went with the earlier runtime; this one builds its own Plain, back at 7.
    Runtime next;
    EXPECT_EQ(next.System<Plain>().value, 7);
}

TEST(RuntimeServicesDeathTest, AnInterfaceNobodyImplementedStopsWithItsName) {
    Runtime runtime;
    // TrySystem reports the lack with null, whereas System ends the process. EXPECT_DEATH runs it
    // in a child process and matches its error output against the pattern.
    EXPECT_EQ(runtime.TrySystem<IUnmade>(), nullptr);
    EXPECT_DEATH(runtime.System<IUnmade>(), "nothing implements .*IUnmade");
}

TEST(RuntimeServicesDeathTest, CurrentWithoutARuntimeStopsWithAMessage) {
    // Guards the precondition: a runtime left alive by another test would make Current succeed and
    // the death check meaningless.
    ASSERT_FALSE(Runtime::HasCurrent());
    EXPECT_DEATH(Runtime::Current(), "there is no runtime");
}

}  // namespace
