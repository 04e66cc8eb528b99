// Cost of one validation run of a level of Gimmick_50: a fresh runtime, the
// level loaded and started from its baked pose, its surplus ropes let go as a
// cut does, and 2 s of game time (100 frames of 0.02 s, real physics, no
// drawing) while the puppet swings toward its goal.

#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/core/Template.h"
#include "engine/physics/SpringJoint.h"
#include "game/ABTestParameters.h"
#include "game/Level.h"
#include "game/Rope.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Engine;

void BM_LevelTrial(benchmark::State& state) {
    const std::string path = "Levels/Level_00" + std::to_string(state.range(0));
    for (auto _ : state) {
        Runtime runtime;
        Tanglet::ABTestParameters::SetMaterialSetting("OutlinePink");
        auto level = Resources::Load<Template>(path);
        if (!level) {
            state.SkipWithError(("no level template " + path).c_str());
            return;
        }
        GameObject* instance = Instantiate(*level, Vector3(0.0f), Quaternion(1, 0, 0, 0));
        auto* component = instance->GetComponent<Tanglet::Level>();
        component->Initialize(nullptr);
        runtime.RunFrames(5, 0.02f);
        for (const Ref<Tanglet::Rope>& rope : component->SurplusRopes())
            if (SpringJoint* joint = rope ? rope->GetJoint() : nullptr) {
                joint->SetConnectedBody(nullptr);
                joint->SetSpring(0.0f);
                joint->SetDamper(0.0f);
            }
        runtime.RunFrames(100, 0.02f);
        benchmark::DoNotOptimize(component->GetGoalBodyCount());
    }
    state.SetLabel(path);
}
BENCHMARK(BM_LevelTrial)->Arg(1)->Arg(5)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
