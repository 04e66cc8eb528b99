#include "engine/core/Application.h"

#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace Engine;

namespace {

using TempFolder = EngineTest::TempFolder;

// Sets (or, with nullopt, unsets) environment variables and restores them.
class ScopedEnvironment {
public:
    // Records the old value before changing it, as a copy, because the pointer from getenv may not
    // stay valid after setenv. Returning the object lets calls be chained.
    ScopedEnvironment& Set(const char* name, std::optional<std::string> value) {
        const char* old = std::getenv(name);
        _saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
        return *this;
    }
    ~ScopedEnvironment() {
        // Undone newest first, since one name may be set twice. If PATH went from A to B to C, the
        // saved values are A then B, and restoring in reverse ends on A; going forwards would
        // leave B.
        for (auto it = _saved.rbegin(); it != _saved.rend(); ++it) {
            if (it->second) {
                setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                unsetenv(it->first.c_str());
            }
        }
    }

private:
    // A nullopt value means the variable did not exist, which is kept apart from one that existed
    // but was empty.
    std::vector<std::pair<std::string, std::optional<std::string>>> _saved;
};

// Turns off the echo for each test and captures log entries in _log, so expected errors can be
// checked without cluttering the test output.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetEcho(false); }
    void TearDown() override { Log::SetEcho(true); }
    LogCapture _log;
};

// [SECTION] Data folder

TEST_F(ApplicationTest, DefaultDataFolderFollowsTheXdgRules) {
    struct Case {
        std::optional<std::string> xdgDataHome;
        std::optional<std::string> home;
        std::string expected;
    };
    // A trailing slash in XDG_DATA_HOME must not double up in the result. Unset, empty and
    // relative values all fall back to .local/share under HOME.
    const Case cases[] = {
        {"/srv/data", "/home/ann", "/srv/data/Brindle/Tanglet"},
        {"/srv/data/", "/home/ann", "/srv/data/Brindle/Tanglet"},
        {std::nullopt, "/home/ann", "/home/ann/.local/share/Brindle/Tanglet"},
        {"", "/home/ann", "/home/ann/.local/share/Brindle/Tanglet"},
        {"relative/data", "/home/ann", "/home/ann/.local/share/Brindle/Tanglet"},  // relative is invalid
    };
    for (const Case& c : cases) {
        // Made inside the loop, so each case starts from the original environment and not from
        // what the previous case left.
        ScopedEnvironment env;
        env.Set("XDG_DATA_HOME", c.xdgDataHome).Set("HOME", c.home);
        EXPECT_EQ(Application::DefaultDataFolder("Brindle", "Tanglet"), c.expected) << c.xdgDataHome.value_or("(unset)");
    }
}

TEST_F(ApplicationTest, DataFolderIsCreatedOnFirstUse) {
    TempFolder temp;
    ScopedEnvironment env;
    env.Set("XDG_DATA_HOME", temp.Path().string());
    // Constructing the application must not touch the disk. The folder appears only when
    // PersistentDataPath is first called, which is why its absence is checked between the two.
    Application app;
    const fs::path expected = temp.Path() / "Brindle" / "Tanglet";
    EXPECT_FALSE(fs::exists(expected));
    EXPECT_EQ(app.PersistentDataPath(), expected.string());
    EXPECT_TRUE(fs::is_directory(expected));
}

TEST_F(ApplicationTest, DataFolderOverrideFromSettingsAndAtRunTime) {
    TempFolder temp;
    ApplicationSettings settings;
    settings.dataFolder = (temp.Path() / "from-settings").string();
    Application app(settings);
    EXPECT_EQ(app.PersistentDataPath(), settings.dataFolder);
    EXPECT_TRUE(fs::is_directory(settings.dataFolder));

    // As a program's --data-dir sets it: made anew on the next use.
    const std::string given = (temp.Path() / "with space" / "data").string();
    // The trailing slash is dropped from the stored path, so callers can append "/name" without
    // getting two slashes. Both missing levels, "with space" and "data", have to be created.
    app.SetPersistentDataPath(given + "/");
    EXPECT_EQ(app.PersistentDataPath(), given);
    EXPECT_TRUE(fs::is_directory(given));
    EXPECT_EQ(app.PersistentDataPath() + "/tgplaydata", given + "/tgplaydata");
}

TEST_F(ApplicationTest, ADataFolderThatCannotBeMadeIsReported) {
    TempFolder temp;
    // A regular file stands where a parent folder is needed, so creation fails whatever rights the
    // user running the tests has; a permission-based setup would not stop root.
    ASSERT_TRUE(AtomicFile::WriteAllText(temp.Path() / "plain-file", "x"));
    ApplicationSettings settings;
    settings.dataFolder = (temp.Path() / "plain-file" / "Tanglet").string();
    Application app(settings);
    // The path is still returned when the folder cannot be made; the logged error, which names the
    // path, is the only sign of failure.
    EXPECT_EQ(app.PersistentDataPath(), settings.dataFolder);
    EXPECT_TRUE(_log.Contains(LogLevel::Error, settings.dataFolder));
}

// [SECTION] Language

TEST_F(ApplicationTest, LanguageFromLocale) {
    struct Case {
        const char* locale;
        SystemLanguage expected;
    };
    // Both "_" and "-" separate the parts, and an encoding suffix is ignored. For Chinese the
    // script outranks the region: zh-Hant-CN is Traditional although zh_CN alone is Simplified,
    // and with neither part the result is plain Chinese. Other is a real language without a value
    // of its own here, while Unknown means the locale names no language at all.
    const Case cases[] = {
        {"en_US.UTF-8", SystemLanguage::English},
        {"en_GB", SystemLanguage::English},
        {"ja_JP.UTF-8", SystemLanguage::Japanese},
        {"ja", SystemLanguage::Japanese},
        {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
        {"zh_SG", SystemLanguage::ChineseSimplified},
        {"zh-Hans", SystemLanguage::ChineseSimplified},
        {"zh_TW.UTF-8", SystemLanguage::ChineseTraditional},
        {"zh_HK", SystemLanguage::ChineseTraditional},
        {"zh-Hant-CN", SystemLanguage::ChineseTraditional},
        {"zh", SystemLanguage::Chinese},
        {"zh.UTF-8", SystemLanguage::Chinese},
        {"fr_FR.UTF-8", SystemLanguage::Other},
        {"sr_RS@latin", SystemLanguage::Other},
        {"C", SystemLanguage::Unknown},
        {"C.UTF-8", SystemLanguage::Unknown},
        {"POSIX", SystemLanguage::Unknown},
        {"", SystemLanguage::Unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Application::LanguageFromLocale(c.locale), c.expected)
            << c.locale << " gave " << ToString(Application::LanguageFromLocale(c.locale));
}

TEST_F(ApplicationTest, LanguageAndCultureComeFromTheEnvironmentByPrecedence) {
    {
        ScopedEnvironment env;
        // LC_ALL outranks every other variable, for the language and for the culture alike.
        env.Set("LC_ALL", "ja_JP.UTF-8").Set("LC_MESSAGES", "en_US").Set("LC_NUMERIC", "en_US").Set("LANG", "de_DE.UTF-8");
        Application app;
        EXPECT_EQ(app.DeviceLanguage(), SystemLanguage::Japanese);
        EXPECT_EQ(app.DeviceCulture().Name(), "ja-JP");
    }
    {
        ScopedEnvironment env;
        // An empty LC_ALL counts as unset. The language then comes from LC_MESSAGES and the
        // culture from LC_NUMERIC, so the two can differ: Traditional Chinese text with a German
        // decimal comma.
        env.Set("LC_ALL", "").Set("LC_MESSAGES", "zh_TW").Set("LC_NUMERIC", "de_DE.UTF-8").Set("LANG", "en_US.UTF-8");
        Application app;
        EXPECT_EQ(app.DeviceLanguage(), SystemLanguage::ChineseTraditional);
        EXPECT_EQ(app.DeviceCulture().DecimalSeparator(), ",");
    }
    {
        ScopedEnvironment env;
        // With only LANG left, the C locale gives the culture with an empty name. The language
        // setting overrides the language alone and does not pull the culture along with it.
        env.Set("LC_ALL", std::nullopt).Set("LC_MESSAGES", std::nullopt).Set("LC_NUMERIC", std::nullopt).Set("LANG", "C.UTF-8");
        ApplicationSettings settings;
        settings.language = SystemLanguage::Japanese;  // an explicit setting wins over the system
        Application app(settings);
        EXPECT_EQ(app.DeviceLanguage(), SystemLanguage::Japanese);
        EXPECT_EQ(app.DeviceCulture().Name(), "");
    }
}

// [SECTION] Culture

TEST_F(ApplicationTest, CultureFromName) {
    struct Case {
        const char* name;
        const char* canonical;
        const char* decimal;
        const char* group;
    };
    // Names are brought to one form: "-" between parts, upper-case region, no encoding. The region
    // can override the language's separators, as de_CH and es_MX show against de_DE and es_ES. An
    // unknown culture keeps its name and gets a point and a comma. Separators are UTF-8 strings,
    // not single characters: the Swiss group separator takes three bytes.
    const Case cases[] = {
        {"en-US", "en-US", ".", ","},
        {"en_us.UTF-8", "en-US", ".", ","},
        {"ja_JP", "ja-JP", ".", ","},
        {"zh_Hant_TW", "zh-Hant-TW", ".", ","},
        {"de_DE.UTF-8", "de-DE", ",", "."},
        {"de_CH", "de-CH", ".", "\xE2\x80\x99"},
        {"fr_FR", "fr-FR", ",", "\xC2\xA0"},
        {"es_MX", "es-MX", ".", ","},
        {"es_ES", "es-ES", ",", "."},
        {"pt", "pt", ",", "."},
        {"xx_YY", "xx-YY", ".", ","},
        {"C", "", ".", ","},
    };
    for (const Case& c : cases) {
        const Culture culture = Culture::FromName(c.name);
        EXPECT_EQ(culture.Name(), c.canonical) << c.name;
        EXPECT_EQ(culture.DecimalSeparator(), c.decimal) << c.name;
        EXPECT_EQ(culture.GroupSeparator(), c.group) << c.name;
    }
}

TEST_F(ApplicationTest, FixedFormatRoundsTheExactValue) {
    const Culture en = Culture::FromName("en-US");
    const Culture de = Culture::FromName("de-DE");
    constexpr auto Away = MidpointRounding::AwayFromZero;
    constexpr auto Even = MidpointRounding::ToEven;
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        int decimals;
        MidpointRounding rounding;
        // Held by reference, so the cultures must outlive the table; both are locals declared
        // before it.
        const Culture& culture;
        const char* expected;
    };
    // Rounding works on the exact binary value, not on its short decimal form. 0.125 is an exact
    // half, so at two decimals it gives 0.13 away from zero and 0.12 to even, while 0.375 to even
    // goes up to 0.38. A result that rounds to zero loses its minus sign, a negative count of
    // decimals acts as zero, and no group separators are written, even for 1e20.
    const Case cases[] = {
        {16.666666666666668, 2, Away, en, "16.67"},
        {12.5, 3, Away, en, "12.500"},
        {0.125, 2, Away, en, "0.13"},  // exact halves
        {0.125, 2, Even, en, "0.12"},
        {0.375, 2, Even, en, "0.38"},
        {-0.125, 2, Away, en, "-0.13"},
        {-0.125, 2, Even, en, "-0.12"},
        {2.5, 0, Away, en, "3"},
        {2.5, 0, Even, en, "2"},
        {3.5, 0, Even, en, "4"},
        {9.5, 0, Away, en, "10"},
        {0.5, 0, Even, en, "0"},
        {0.96875, 4, Even, en, "0.9688"},
        {2.675, 2, Away, en, "2.67"},  // stored below the half
        {1.005, 2, Away, en, "1.00"},
        {9.995, 2, Away, en, "9.99"},
        {0.125, 5, Away, en, "0.12500"},
        {-0.001, 2, Away, en, "0.00"},
        {-0.0, 2, Away, en, "0.00"},
        {5e-324, 2, Away, en, "0.00"},
        {1e20, 2, Away, en, "100000000000000000000.00"},
        {1234.5, 2, Away, de, "1234,50"},
        {-1234.25, 1, Even, de, "-1234,2"},
        {7.0, -3, Away, en, "7"},
        {std::nan(""), 2, Away, en, "NaN"},
        {inf, 2, Away, en, "Infinity"},
        {-inf, 2, Away, en, "-Infinity"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.culture.FormatFixed(c.value, c.decimals, c.rounding), c.expected)
            << c.value << " F" << c.decimals << (c.rounding == Even ? " to even" : "");
}

TEST_F(ApplicationTest, GeneralFormatIsTheShortestRoundTrip) {
    const Culture en = Culture::FromName("en-US");
    const Culture de = Culture::FromName("de-DE");
    struct DoubleCase {
        double value;
        const Culture& culture;
        const char* expected;
    };
    // The rows show when the exponent form starts: when the integer part has more digits than the
    // larger of 15 and the count of significant digits. So 1e15, with 16 digits, becomes 1E+15,
    // while 12345678901234568 has 17 of both and stays plain. Small values switch between 0.0001
    // and 0.00001. Exponents have at least two digits, and negative zero keeps its sign, unlike in
    // FormatFixed.
    const DoubleCase doubles[] = {
        {0.1, en, "0.1"},
        {250.0, en, "250"},
        {1.0 / 3.0, en, "0.3333333333333333"},
        {12.5 / 750.0, en, "0.016666666666666666"},
        {1e14, en, "100000000000000"},
        {1e15, en, "1E+15"},
        {12345678901234568.0, en, "12345678901234568"},
        {1.2345678901234568e20, en, "1.2345678901234568E+20"},
        {0.0001, en, "0.0001"},
        {0.00001, en, "1E-05"},
        {-1.5e-5, en, "-1.5E-05"},
        {1.7976931348623157e308, en, "1.7976931348623157E+308"},
        {0.0, en, "0"},
        {-0.0, en, "-0"},
        {-2.5, de, "-2,5"},
        {std::nan(""), en, "NaN"},
    };
    for (const DoubleCase& c : doubles) {
        const std::string text = c.culture.FormatGeneral(c.value);
        EXPECT_EQ(text, c.expected) << c.value;
        // NaN never compares equal to itself, so only finite values are read back. The comparison
        // is exact, because the shortest text must still give the same double.
        if (std::isfinite(c.value)) {
            EXPECT_EQ(c.culture.ParseDouble(text), c.value) << text;
        }
    }

    struct FloatCase {
        float value;
        const char* expected;
    };
    // The shortest form is judged at float precision. Widened to double first, 0.1f would print as
    // 0.10000000149011612. The switch to an exponent also comes earlier than for doubles: 1e7f
    // already uses it, while 16777216 needs all eight digits and stays plain.
    const FloatCase floats[] = {
        {0.1f, "0.1"},
        {250.0f, "250"},
        {1234567.0f, "1234567"},
        {16777216.0f, "16777216"},
        {1e7f, "1E+07"},
        {3.4028235e38f, "3.4028235E+38"},
        {1e-7f, "1E-07"},
    };
    for (const FloatCase& c : floats) EXPECT_EQ(en.FormatGeneral(c.value), c.expected) << c.value;

    EXPECT_EQ(de.FormatInteger(-42), "-42");
    // The magnitude of this value does not fit in int64_t, so formatting by negating first would
    // overflow.
    EXPECT_EQ(en.FormatInteger(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
}

TEST_F(ApplicationTest, ParsingFollowsTheCulture) {
    const Culture en = Culture::FromName("en-US");
    const Culture de = Culture::FromName("de-DE");
    struct IntCase {
        const char* text;
        std::optional<int32_t> expected;
    };
    // White space around the number is accepted, but not inside it. Group separators are refused
    // here although ParseDouble takes them. The minimum is written as -2147483647 - 1 because
    // 2147483648 does not fit in an int.
    const IntCase ints[] = {
        {"12", 12},
        {" 7\t", 7},
        {"-3", -3},
        {"+3", 3},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"1.5", std::nullopt},
        {"1,000", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"1 2", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const IntCase& c : ints) EXPECT_EQ(en.ParseInt(c.text), c.expected) << '"' << c.text << '"';

    struct DoubleCase {
        const char* text;
        const Culture& culture;
        std::optional<double> expected;
    };
    // The same text can mean different numbers: "1.5" is 1.5 in English but 15 in German, where
    // the point is a group separator and is skipped. A group separator before the first digit is
    // refused, and a value beyond the double range gives no result rather than infinity.
    const DoubleCase doubles[] = {
        {"1.5", en, 1.5},
        {"1,234.5", en, 1234.5},
        {" -1.5e3 ", en, -1500.0},
        {".5", en, 0.5},
        {"5.", en, 5.0},
        {"1,5", de, 1.5},
        {"1.234,5", de, 1234.5},
        {"1.5", de, 15.0},
        {"1e", en, std::nullopt},
        {"abc", en, std::nullopt},
        {"1.5.2", en, std::nullopt},
        {",5", en, std::nullopt},
        {"1e400", en, std::nullopt},
        {"", en, std::nullopt},
    };
    for (const DoubleCase& c : doubles)
        EXPECT_EQ(c.culture.ParseDouble(c.text), c.expected) << '"' << c.text << "\" in " << c.culture.Name();
    EXPECT_EQ(en.ParseFloat("0.1"), 0.1f);  // rounded once, straight to float
    // Well within a double, but beyond the largest float, about 3.4e38.
    EXPECT_EQ(en.ParseFloat("1e39"), std::nullopt);
}

// [SECTION] Reachability, pause, web addresses

TEST_F(ApplicationTest, ReachabilityOverrideAndSystemDetection) {
    Application app;
    for (auto value : {NetworkReachability::NotReachable, NetworkReachability::ReachableViaCarrierDataNetwork,
                       NetworkReachability::ReachableViaLocalAreaNetwork}) {
        app.SetInternetReachability(value);
        EXPECT_EQ(app.InternetReachability(), value);
    }
    // Clearing the override brings back detection from the system.
    app.SetInternetReachability(std::nullopt);
    const NetworkReachability detected = app.InternetReachability();
    EXPECT_EQ(detected, Application::DetectReachability());
    EXPECT_NE(detected, NetworkReachability::ReachableViaCarrierDataNetwork);  // a desktop has no carrier link
}

TEST_F(ApplicationTest, PauseListenersHearEveryNotificationInOrder) {
    Application app;
    std::vector<std::string> heard;
    const int first = app.SubscribePause([&](bool paused) { heard.push_back(paused ? "first:pause" : "first:resume"); });
    // Declared before the call and captured by reference, because the listener needs its own id,
    // which is known only once SubscribePause has returned.
    int selfRemoving = 0;
    selfRemoving = app.SubscribePause([&](bool paused) {
        heard.push_back(paused ? "once:pause" : "once:resume");
        app.UnsubscribePause(selfRemoving);
    });
    int never = 0;
    app.SubscribePause([&](bool paused) {
        heard.push_back(paused ? "last:pause" : "last:resume");
        // Runs again in the later rounds, so removing an id that is already gone has to be
        // harmless.
        app.UnsubscribePause(first);  // already called in this round
        app.UnsubscribePause(never);  // still to come in this round: skipped
    });
    never = app.SubscribePause([&](bool paused) { heard.push_back(paused ? "never:pause" : "never:resume"); });

    app.NotifyPause(true);
    EXPECT_TRUE(app.IsPaused());
    app.NotifyPause(true);  // repeats reach the listeners too
    app.NotifyPause(false);
    EXPECT_FALSE(app.IsPaused());
    // The first round reaches first, once and last, and last removes never before its turn. By
    // then first and once are gone too, so the repeated pause and the resume reach last alone:
    // three entries, then one, then one.
    const std::vector<std::string> expected = {"first:pause", "once:pause", "last:pause",
                                               "last:pause", "last:resume"};
    EXPECT_EQ(heard, expected);
}

TEST_F(ApplicationTest, OpenUrlAcceptsOnlyWebAddresses) {
    Application app;
    std::vector<std::string> opened;
    // Replaces the real launcher, so nothing is opened and each address that passes the check is
    // recorded.
    app.SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    const std::string good[] = {"https://brindle.example/privacy?lang=ja&x=1", "mailto:help@brindle.example",
                                "market://details?id=com.brindle.tanglet"};
    for (const std::string& url : good) EXPECT_TRUE(app.OpenURL(url)) << url;
    const std::string bad[] = {"", "--help", "brindle.example/privacy", "://x", "1http://x", "http://x\n--y",
                               std::string("http://x\0y", 10)};
    for (const std::string& url : bad) EXPECT_FALSE(app.OpenURL(url)) << url;
    EXPECT_EQ(opened, std::vector<std::string>(std::begin(good), std::end(good)));
    // Each refused address logs exactly one error.
    EXPECT_EQ(_log.Count(LogLevel::Error), std::size(bad));
}

TEST_F(ApplicationTest, OpenUrlHandsTheAddressToXdgOpenAsOneArgument) {
    TempFolder temp;
    // The script writes to a .part file and then renames it, so once this path exists its content
    // is complete and the waiting loop cannot read half of it.
    const fs::path record = temp.Path() / "argv";
    const fs::path script = temp.Path() / "xdg-open";
    // A stand-in browser launcher: writes its argument count and arguments.
    ASSERT_TRUE(AtomicFile::WriteAllText(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record.string() +
                                                     ".part'\nmv '" + record.string() + ".part' '" + record.string() + "'\n"));
    fs::permissions(script, fs::perms::owner_all);
    ScopedEnvironment env;
    env.Set("PATH", temp.Path().string() + ":/usr/bin:/bin");

    const std::string url = "https://brindle.example/a b;echo pwned $(id) `id` 'q' \"dq\" | x & y";
    Application app;
    ASSERT_TRUE(app.OpenURL(url));
    // The launcher is a separate process and may finish after OpenURL returns, so this waits for
    // its record, at most about 5 seconds (500 times 10 ms).
    for (int i = 0; i < 500 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The leading 1 is the argument count. Spaces, quotes, $(id) and the other shell characters
    // have to arrive unchanged, which shows that no shell took the address apart.
    EXPECT_EQ(AtomicFile::ReadAllText(record).text, "1\n" + url + "\n");

    // This folder does not exist, so no launcher can be found and the call has to fail and log it.
    env.Set("PATH", (temp.Path() / "empty").string());
    EXPECT_FALSE(app.OpenURL("https://brindle.example"));
    EXPECT_TRUE(_log.Contains(LogLevel::Error, "xdg-open"));
}

TEST_F(ApplicationTest, CurrentIsTheInstalledInstance) {
    ApplicationSettings settings;
    settings.productName = "Tanglet Test";
    settings.isEditor = true;
    Application app(settings);
    Application* previous = Application::SetCurrent(&app);
    EXPECT_EQ(&Application::Current(), &app);
    EXPECT_TRUE(Application::Current().IsEditor());
    EXPECT_EQ(Application::Current().ProductName(), "Tanglet Test");
    EXPECT_EQ(Application::Current().Version(), "0.1.0");
    // Without an installed instance, Current falls back to another one with the default product
    // name. It also ensures that no pointer to the local app outlives this test.
    Application::SetCurrent(nullptr);
    EXPECT_NE(&Application::Current(), &app);
    EXPECT_EQ(Application::Current().ProductName(), "Tanglet");
    // Current is the fallback instance at this point. If that is also what was returned as
    // previous, nothing had been installed, so null is put back instead of installing the fallback
    // explicitly.
    Application::SetCurrent(previous == &Application::Current() ? nullptr : previous);
}

}  // namespace
