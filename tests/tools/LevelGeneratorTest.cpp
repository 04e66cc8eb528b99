// The level generator's rules without a simulation: its random numbers,
// the designs it draws and the stage they keep to, the distinctness rule,
// the ramp, the tally and the design file it writes.

#include "engine/core/Log.h"
#include "tools/content-builder/LevelDesignWriter.h"
#include "tools/level-generator/DesignSampler.h"
#include "tools/level-generator/Distinctness.h"
#include "tools/level-generator/GenerationTally.h"
#include "tools/level-generator/Gimmicks.h"
#include "tools/level-generator/Ramp.h"
#include "tools/level-generator/SeededRandom.h"
#include "tools/level-generator/StageFrame.h"
#include "tests/engine/core/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

namespace {

using namespace Tanglet::Generator;
using Tanglet::Author::GoalPose;
using Tanglet::Content::LevelDesign;

// Pinned outputs: a change of the generator's arithmetic changes every
// generated table, so it must be deliberate.
TEST(SeededRandom, GivesThePinnedSequenceForASeed) {
    SeededRandom r(26);
    const uint64_t first = r.Next(), second = r.Next();
    SeededRandom again(26);
    EXPECT_EQ(again.Next(), first);
    EXPECT_EQ(again.Next(), second);
    EXPECT_EQ(first, 0x3c3daa84235968b2ull);
    // A stream depends on both numbers: changing either the seed or the index by one gives another
    // first value.
    EXPECT_EQ(SeededRandom::Stream(26, 3).Next(), 0x8cb335326851cf5cull);
    EXPECT_NE(SeededRandom::Stream(26, 3).Next(), SeededRandom::Stream(26, 4).Next());
    EXPECT_NE(SeededRandom::Stream(26, 3).Next(), SeededRandom::Stream(27, 3).Next());
}

// The seed is fixed, so a run either passes or fails for good. 4000 draws are plenty to meet all 7
// values of Below and both ends of the grid.
TEST(SeededRandom, DrawsStayInTheirRangesAndOnTheirGrid) {
    SeededRandom r(1);
    std::set<int> below;
    bool reachedBothEnds[2] = {false, false};
    for (int i = 0; i < 4000; ++i) {
        const float u = r.Unit();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
        const int b = r.Below(7);
        ASSERT_GE(b, 0);
        ASSERT_LT(b, 7);
        below.insert(b);
        // Unlike Unit, which excludes 1, OnGrid may return both ends: 1.0 to 2.0 in steps of 0.05
        // has 21 values. Adding float steps could land beside the float nearest to 1.15, which the
        // comparison below would refuse.
        const float g = r.OnGrid(1.0, 2.0, 0.05);
        ASSERT_GE(g, 1.0f);
        ASSERT_LE(g, 2.0f);
        // On the grid, and the very float the round number reads as.
        ASSERT_EQ(g, float(std::round(double(g) * 20.0) / 20.0)) << g;
        reachedBothEnds[0] |= g == 1.0f;
        reachedBothEnds[1] |= g == 2.0f;
    }
    EXPECT_EQ(below.size(), 7u);
    EXPECT_TRUE(reachedBothEnds[0] && reachedBothEnds[1]);
    // With weight on the middle entry alone, index 1 is the single allowed answer, and entries of
    // weight zero must not be drawn.
    const float weights[] = {0.0f, 1.0f, 0.0f};
    for (int i = 0; i < 50; ++i) EXPECT_EQ(r.Weighted(weights, 3), 1u);
}

TEST(Gimmicks, ParsesTheListAndNamesAnUnknownWord) {
    struct Case {
        const char* list;
        bool ok, hat, balloon, can, cape;
    };
    // Words match without regard to case, and the can goes by two names. "none" adds nothing but
    // does not clear what came before, so "cape,none" keeps the cape. An empty list and an empty
    // item between commas are errors, not an empty choice.
    const Case cases[] = {
        {"hat,can", true, true, false, true, false},
        {"Hat,WateringCan,Balloon", true, true, true, true, false},
        {"all", true, true, true, true, true},
        {"none", true, false, false, false, false},
        {"cape,none", true, false, false, false, true},
        {"hats", false, false, false, false, false},
        {"hat,,cape", false, false, false, false, false},
        {"", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto g = ParseGimmicks(c.list, error);
        ASSERT_EQ(g.has_value(), c.ok) << c.list;
        // A refused list has no value to look into, so the row ends once a message is found.
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << c.list;
            continue;
        }
        EXPECT_EQ(g->hat, c.hat) << c.list;
        EXPECT_EQ(g->balloon, c.balloon) << c.list;
        EXPECT_EQ(g->wateringCan, c.can) << c.list;
        EXPECT_EQ(g->cape, c.cape) << c.list;
        std::string again;
        // What GimmickList writes must parse again. For the "none" row that means it cannot write
        // an empty string, since the parser refuses one.
        EXPECT_EQ(ParseGimmicks(GimmickList(*g), again)->hat, c.hat);
    }
    std::string error;
    // One good word precedes the bad one, and the message has to quote the bad one by itself.
    ParseGimmicks("hat,hats", error);
    EXPECT_NE(error.find("'hats'"), std::string::npos) << error;
}

// A candidate is fixed by the settings, the seed (7) and its index. Designs are compared as
// formatted text, which covers whatever the design file holds, and the set would shrink below 40
// if two candidates matched.
TEST(DesignSampler, TheSameCandidateIsTheSameDesignAndOthersDiffer) {
    const SamplerSettings settings;
    std::set<std::string> texts;
    for (uint64_t i = 0; i < 40; ++i) {
        const std::string text = Tanglet::Content::FormatLevelDesign(SampleDesign(settings, 7, i, "Gen"));
        EXPECT_EQ(text, Tanglet::Content::FormatLevelDesign(SampleDesign(settings, 7, i, "Gen")));
        texts.insert(text);
    }
    EXPECT_EQ(texts.size(), 40u);
}

TEST(DesignSampler, DesignsUseTheVocabularyAndOnlyTheGimmicksAllowed) {
    SamplerSettings settings;
    std::string error;
    settings.gimmicks = *ParseGimmicks("hat,balloon", error);
    std::set<std::string> kinds;
    int onStage = 0;
    for (uint64_t i = 0; i < 300; ++i) {
        const LevelDesign d = SampleDesign(settings, 3, i, "Gen");
        int surplus = 0, kept = 0;
        // The conditional picks which counter to raise. A design needs at least one rope of each
        // sort.
        for (const auto& r : d.ropes) (r.surplus ? surplus : kept) += 1;
        EXPECT_GE(surplus, 1);
        EXPECT_GE(kept, 1);
        for (const auto& p : d.props) kinds.insert(p.kind);
        // Every rope's body is a goal body, so each surplus rope matters.
        for (const auto& r : d.ropes)
            EXPECT_NE(std::find(d.goalBodies.begin(), d.goalBodies.end(), r.body), d.goalBodies.end());
        onStage += StageProblem(d).empty() ? 1 : 0;
    }
    // Equality works both ways: no other gimmick slipped in, and both allowed ones turned up
    // somewhere in the 300 designs. A single design need not hold either.
    EXPECT_EQ(kinds, (std::set<std::string>{"Balloon", "Hat"}));
    // Most proposals keep to the stage; the check is a filter, not the sampler.
    EXPECT_GT(onStage, 200);
    // The seed and indexes are those of the loop above, so the missing props are due to the
    // settings alone.
    settings.gimmicks = Gimmicks::None();
    for (uint64_t i = 0; i < 100; ++i) EXPECT_TRUE(SampleDesign(settings, 3, i, "Gen").props.empty());
}

TEST(DesignSampler, StageProblemNamesTheRopeOffTheStageOrTooShort) {
    // The test starts from a design that passes and breaks one thing at a time, going back to a
    // good state before the next kind of problem. An empty string means no problem.
    LevelDesign d;
    d.puppetPosition = {0.0f, 1.4f, 0.0f};
    Tanglet::Content::RopeDesign rope;
    rope.body = "LowerArmL";
    rope.point = *Tanglet::Content::NamedPoint("LowerArmL", "hand");
    rope.anchor = {-1.0f, 3.4f, 0.0f};
    d.ropes = {rope};
    EXPECT_EQ(StageProblem(d), "");
    // Moving the anchor from x = -1.0 to -2.2 takes it past the side of the stage. Ropes are
    // counted from 1 in the message, so index 0 reads "rope 1".
    d.ropes[0].anchor.x = -2.2f;
    EXPECT_NE(StageProblem(d).find("rope 1 (LowerArmL"), std::string::npos) << StageProblem(d);
    EXPECT_NE(StageProblem(d).find("off the stage"), std::string::npos);
    // BindPoint gives the place where the rope is tied on the puppet as this design poses it. An
    // anchor 0.1 above it leaves a rope 0.1 long, while the anchor itself is no longer off to the
    // side.
    d.ropes[0].anchor = BindPoint(d, "LowerArmL", rope.point) + Engine::Vector3(0.0f, 0.1f, 0.0f);
    EXPECT_NE(StageProblem(d).find("too short"), std::string::npos) << StageProblem(d);
    d.ropes[0].anchor = {-1.0f, 3.4f, 0.0f};
    // The second rope is a full copy, so the 0.2 shift of its anchor is the sole difference
    // between the two.
    d.ropes.push_back(d.ropes[0]);
    d.ropes[1].anchor.x += 0.2f;
    EXPECT_NE(StageProblem(d).find("ropes 1 and 2: anchors 0.20 m apart"), std::string::npos) << StageProblem(d);
    // Anchors 0.2 apart are refused but a distance of zero is accepted, so the spacing rule must
    // treat equal anchors as a case of their own.
    d.ropes[1].anchor = d.ropes[0].anchor;  // one fitting for two ropes
    EXPECT_EQ(StageProblem(d), "");
    d.puppetPosition.y = -1.0f;  // the feet under the floor
    EXPECT_NE(StageProblem(d).find("Leg"), std::string::npos) << StageProblem(d);
    EXPECT_NE(StageProblem(d).find("starts off the stage"), std::string::npos) << StageProblem(d);
}

// Builds four bodies one unit apart in x. Since dx shifts them equally, two poses of the same
// height are exactly the difference of their dx apart, body by body. The distances expected in the
// tests below rest on this.
GoalPose Pose(float dx, float dy = 0.0f) {
    GoalPose p;
    for (int i = 0; i < 4; ++i) p.bodies.push_back({"Body" + std::to_string(i), {float(i) + dx, dy, 0.0f}});
    return p;
}

TEST(StageFrame, APoseHalfOffTheScreenOrABalloonUnderTheGoalPictureIsNamed) {
    LevelDesign d;
    GoalPose pose = Pose(-1.5f, 1.0f);  // bodies at x = -1.5 ... 1.5
    EXPECT_EQ(PoseProblem(d, pose), "");
    // The last body goes from 1.5, which passed, to 1.7, and the message gives its position with
    // two decimals.
    pose.bodies[3].position.x = 1.7f;
    EXPECT_NE(PoseProblem(d, pose).find("Body3 at (1.70, 1.00)"), std::string::npos) << PoseProblem(d, pose);
    // This time x is well inside and the height of 4.2 is the fault.
    pose.bodies[3].position = {0.0f, 4.2f, 0.0f};
    EXPECT_NE(PoseProblem(d, pose).find("Body3"), std::string::npos);
    pose = Pose(-1.5f, 2.5f);
    // Pose bodies may carry a whole path while a prop names just the body, so the balloon must be
    // matched to the last part of the path.
    pose.bodies[1].name = "Chest/UpperArmL/LowerArmL";
    Tanglet::Content::PropDesign balloon;
    balloon.kind = "Balloon";
    balloon.body = "LowerArmL";
    // The body is at 2.5 and the string adds 1.4, which makes 3.9. The reported 4.10 therefore
    // includes 0.2 for the balloon.
    balloon.length = 1.4f;
    d.props = {balloon};
    EXPECT_NE(PoseProblem(d, pose).find("the balloon on LowerArmL rises to 4.10"), std::string::npos) << PoseProblem(d, pose);
    // 2.3 + 1.4 + the balloon itself: under the top of the stage.
    pose = Pose(-1.5f, 2.3f);
    pose.bodies[1].name = "Chest/UpperArmL/LowerArmL";
    EXPECT_EQ(PoseProblem(d, pose), "");
}

TEST(DistinctLevels, ALevelWhosePuppetBarelyMovesIsNamed) {
    // A level is given as name, start pose and goal pose. The result holds the distance between
    // the poses when it is too small, as with 0.1, and is empty when the puppet moves enough, as
    // with 0.15.
    EXPECT_NEAR(*BarelyMoves({"x", Pose(0.0f), Pose(0.1f)}), 0.1f, 1e-5f);
    EXPECT_FALSE(BarelyMoves({"x", Pose(0.0f), Pose(0.15f)}));
}

TEST(DistinctLevels, RejectsTheClosestLevelTooLikeByGoalFirstThenByStart) {
    DistinctLevels levels;
    // Both kept levels start and end in the same pose, at 0 and at 5. A shift of 2.0 is therefore
    // far from either, and each case can bring the start or the goal close on its own.
    levels.Add({"Level_001", Pose(0.0f), Pose(0.0f)});
    levels.Add({"Level_002", Pose(5.0f), Pose(5.0f)});
    struct Case {
        const char* what;
        float startShift, goalShift;
        const char* other;  // nullptr: distinct
        bool goal;
    };
    // Distances below the limit are refused and the limit itself passes: 0.25 for goals, 0.2 for
    // starts. In the last case the start is 0.1 from Level_001 and the goal 0.1 from Level_002;
    // the goal decides which level is named.
    const Case cases[] = {
        {"far from both", 2.0f, 2.0f, nullptr, false},
        {"goal just under the rule", 2.0f, 0.24f, "Level_001", true},
        {"goal on the rule", 2.0f, 0.25f, nullptr, false},
        {"start too like", 0.1f, 2.0f, "Level_001", false},
        {"start on its rule", 0.2f, 2.0f, nullptr, false},
        {"both too like: the goal is named", 0.1f, 4.9f, "Level_002", true},
    };
    for (const Case& c : cases) {
        const auto alike = levels.Check({"candidate", Pose(c.startShift), Pose(c.goalShift)});
        ASSERT_EQ(alike.has_value(), c.other != nullptr) << c.what;
        // A distinct candidate has no result to look into, so the remaining checks apply to
        // refused ones.
        if (!alike) continue;
        EXPECT_EQ(alike->other, c.other) << c.what;
        EXPECT_EQ(alike->goal, c.goal) << c.what;
    }
    // A kept level counts against the ones after it.
    levels.Add({"candidate 7", Pose(2.0f), Pose(2.0f)});
    // Against the level just kept, the start is 0.05 away and the goal 0.1. The distance reported
    // is 0.1, the goal's, although the start is closer.
    const auto alike = levels.Check({"candidate 9", Pose(2.05f), Pose(2.1f)});
    ASSERT_TRUE(alike);
    EXPECT_EQ(alike->other, "candidate 7");
    EXPECT_NEAR(alike->distance, 0.1f, 1e-5f);
    // Goals lie at 0, 5 and 2, so a goal at 4 is 1.0 from the nearest. The start at 9 plays no
    // part.
    EXPECT_NEAR(*levels.ClosestGoal({"x", Pose(9.0f), Pose(4.0f)}), 1.0f, 1e-5f);
}

TEST(Ramp, RisesFromTheEasiestToTheHardestWithABreatherEveryFourth) {
    std::vector<float> difficulty;
    // 17 and 41 share no factor, so the remainders run through 0 to 40 once each. Without ties the
    // strict comparisons below are possible.
    for (int i = 0; i < 41; ++i) difficulty.push_back(float((i * 17) % 41) * 0.5f);  // 0 ... 20 shuffled
    const std::vector<size_t> order = RampOrder(difficulty);
    ASSERT_EQ(order.size(), difficulty.size());
    // An order of full length with no index repeated leaves no level out and uses none twice.
    EXPECT_EQ(std::set<size_t>(order.begin(), order.end()).size(), order.size());
    // The order holds indexes into the input, so a place has to go through it to reach a
    // difficulty.
    auto at = [&](size_t place) { return difficulty[order[place]]; };
    EXPECT_EQ(at(0), 0.0f);
    EXPECT_EQ(at(order.size() - 1), 20.0f);
    for (size_t place = 1; place < order.size(); ++place) {
        // Places count from 0 here, hence the + 1. With a stride of 4, places 1 and 2 climb, place
        // 3 dips and place 4 is left unchecked, as it follows a breather. The last place is exempt
        // from dipping because it must hold the hardest level.
        if ((place + 1) % kRampStride == 0 && place + 1 < order.size()) {
            EXPECT_LT(at(place), at(place - 1)) << "the breather at " << place + 1 << " dips";
        } else if (place % kRampStride != 0) {
            EXPECT_GT(at(place), at(place - 1)) << "the ramp climbs at " << place + 1;
        }
    }
    // No levels give an empty order, and a single one gives just its own index.
    EXPECT_TRUE(RampOrder({}).empty());
    EXPECT_EQ(RampOrder({3.0f}), std::vector<size_t>{0});
}

TEST(GenerationTally, CountsEveryCandidateOnceWithItsReason) {
    GenerationTally t;
    t.Kept();
    t.Rejected("intact");
    t.Rejected("goal alike");
    t.Rejected("intact");
    // One kept and three rejected make four tried; there is no separate call for a try.
    EXPECT_EQ(t.Tried(), 4);
    EXPECT_EQ(t.KeptCount(), 1);
    EXPECT_EQ(t.Rejections().at("intact"), 2);
    const std::string table = t.Table();
    EXPECT_NE(table.find("tried                             4"), std::string::npos) << table;
    // Most frequent reason first.
    EXPECT_LT(table.find("rejected: intact"), table.find("rejected: goal alike")) << table;
    // A kept level the game's play turns down, and one the table did not need.
    t.Kept();
    t.Kept();
    // Dropped and Spare each take one level out of the kept count, so 3 kept become 1. Neither
    // counts as a new candidate, and the total stays at 4 + 2 = 6.
    t.Dropped("stuck in the game's play");
    t.Spare();
    EXPECT_EQ(t.Tried(), 6);
    EXPECT_EQ(t.KeptCount(), 1);
    EXPECT_EQ(t.SpareCount(), 1);
    // Reasons given to Dropped are found in the same map as those given to Rejected.
    EXPECT_EQ(t.Rejections().at("stuck in the game's play"), 1);
    EXPECT_NE(t.Table().find("spare (kept, not needed)"), std::string::npos) << t.Table();
}

TEST(GenerationTally, PrintsALongReasonWholeWithTheFiguresAligned) {
    GenerationTally t;
    const std::string reason = "the goal picture does not show the winning pose";
    t.Rejected(reason);
    t.Rejected("intact");
    t.Kept();
    const std::string table = t.Table();
    // The space after the reason shows that it was neither cut short nor run together with its
    // figure.
    EXPECT_NE(table.find("rejected: " + reason + " "), std::string::npos) << table;
    // Every row's share ends in the same column.
    size_t end = std::string::npos;
    // The first row sets the width the others must match. The walk counts on each row, the last
    // included, ending in a newline.
    for (size_t from = 0; from < table.size();) {
        const size_t eol = table.find('\n', from);
        const std::string row = table.substr(from, eol - from);
        if (end == std::string::npos) end = row.size();
        EXPECT_EQ(row.size(), end) << table;
        from = eol + 1;
    }
}

// The difficulty and the origin are fields of the design: written, read back,
// and read from the record that files of earlier runs kept them in.
TEST(GeneratedDesign, KeepsItsDifficultyAndOriginAsDesignFields) {
    using Tanglet::Content::DesignDifficulty;
    using Tanglet::Content::DesignOrigin;
    LevelDesign d = SampleDesign({}, 11, 2, "Gen_001");
    // These figures are made up and not worked out from the design, since the test follows them
    // through the file. They stand in the order figure, surplus, kept, crossings, props, spread.
    d.difficulty = DesignDifficulty{6.42f, 2, 3, 1, 1, 0.92f};
    d.generated = DesignOrigin{11, 2};
    const std::string text = Tanglet::Content::FormatLevelDesign(d);
    // The text is pinned to two decimals, so a float such as 6.42 must not be written with the
    // digits of its binary value.
    EXPECT_NE(text.find("\"difficulty\": {\"figure\": 6.42, \"surplus\": 2, \"kept\": 3, \"crossings\": 1, "
                        "\"props\": 1, \"spread\": 0.92}"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\"generated\": {\"seed\": 11, \"candidate\": 2}"), std::string::npos) << text;
    EngineTest::TempFolder folder("tanglet-generated");
    auto read = [&](const std::string& name, const std::string& body) {
        const auto file = folder.Path() / (name + ".json");
        // Binary mode keeps the newlines as given on each platform. The unnamed stream closes at
        // the end of the statement, so the file is complete before it is read.
        std::ofstream(file, std::ios::binary) << body;
        return Tanglet::Content::ReadLevelDesign(file);
    };
    const auto back = read("Gen_001", text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(back->difficulty, d.difficulty);
    EXPECT_EQ(back->generated, d.generated);
    // Writing what was read must give the same text again, which also covers the fields not
    // compared one by one.
    EXPECT_EQ(Tanglet::Content::FormatLevelDesign(*back), text);

    // A design of an earlier run: every figure in the "generated" record.
    std::string old = Tanglet::Content::FormatLevelDesign(SampleDesign({}, 11, 2, "Gen_001"));
    // The text ends in a newline, a closing brace and a newline. Cutting these three characters
    // reopens the object so that another field can follow.
    old.resize(old.size() - 3);
    old +=
        ",\n  \"generated\": {\"seed\": 11, \"candidate\": 2, \"difficulty\": 6.42, \"surplus\": 2, "
        "\"kept\": 3, \"crossings\": 1, \"props\": 1, \"spread\": 0.92}\n}\n";
    const auto earlier = read("Gen_old", old);
    ASSERT_TRUE(earlier) << old;
    // Here "difficulty" is a plain number inside "generated", yet both layouts must load into
    // equal values.
    EXPECT_EQ(earlier->difficulty, d.difficulty);
    EXPECT_EQ(earlier->generated, d.generated);
    // A hand-made design has neither.
    const auto hand = read("Level_x", Tanglet::Content::FormatLevelDesign(SampleDesign({}, 11, 2, "Level_x")));
    ASSERT_TRUE(hand);
    // Missing records have to stay empty and not turn into zeros, or a hand-made design would look
    // generated.
    EXPECT_FALSE(hand->difficulty);
    EXPECT_FALSE(hand->generated);
}

// The field is raw JSON text, key and value together, and the message is what must follow the file
// name in the log.
struct BadField {
    const char* name;
    const char* field;  // added to a good design
    const char* message;
};

// GoogleTest finds this by argument lookup and shows the case's name in place of the struct's
// bytes.
void PrintTo(const BadField& c, std::ostream* out) { *out << c.name; }

class DesignFieldError : public ::testing::TestWithParam<BadField> {};

TEST_P(DesignFieldError, NamesTheFileAndTheKey) {
    const BadField& c = GetParam();
    std::string text = Tanglet::Content::FormatLevelDesign(SampleDesign({}, 11, 2, "Gen_001"));
    // The closing lines are cut and written again around the extra field. The rest is a design
    // that reads well, so the field is the one reason for the refusal.
    text.resize(text.size() - 3);
    text += std::string(",\n  ") + c.field + "\n}\n";
    EngineTest::TempFolder folder("tanglet-generated");
    const auto file = folder.Path() / "Gen_bad.json";
    std::ofstream(file, std::ios::binary) << text;
    Engine::LogCapture log;
    EXPECT_FALSE(Tanglet::Content::ReadLevelDesign(file)) << text;
    // The file name, a colon and the message must stand together in one piece, so the name
    // appearing elsewhere in the log is not enough.
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Gen_bad.json: " + std::string(c.message))) << text;
}

// The expected messages follow two shapes. A wrong value is named by its dotted path, as in
// "difficulty.kept", while an absent key is reported on the record that lacks it, as in
// "generated: missing".
INSTANTIATE_TEST_SUITE_P(
    Designs, DesignFieldError,
    ::testing::Values(BadField{"DifficultyNotAnObject", R"("difficulty": 4.2)", "difficulty: expected an object"},
                      BadField{"FigureMissing", R"("difficulty": {"surplus": 1})", "difficulty: missing \"figure\""},
                      BadField{"FigureText", R"("difficulty": {"figure": "hard"})", "difficulty.figure: expected a number"},
                      BadField{"NegativeCount", R"("difficulty": {"figure": 1, "kept": -1})",
                               "difficulty.kept: expected a count"},
                      BadField{"SeedNegative", R"("generated": {"seed": -3, "candidate": 1})",
                               "generated.seed: expected a whole number"},
                      BadField{"CandidateMissing", R"("generated": {"seed": 3})", "generated: missing \"candidate\""}));

}  // namespace
