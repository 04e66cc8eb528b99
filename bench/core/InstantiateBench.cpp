// Instantiate a template of 100 objects with 300 components holding 200
// references into the template (target: at most 0.5 ms).

#include "engine/core/GameObject.h"
#include "engine/core/FieldTraits.h"
#include "engine/core/Registration.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"

#include <benchmark/benchmark.h>

namespace BenchTypes {

using namespace Engine;

class Linked : public Component {
    TANGLET_COMPONENT(Linked)
public:
    Ref<Transform> next;
    Ref<GameObject> root;
    template <class Self> static void DeclareFields(FieldList<Self>& f) {
        f("next", &Linked::next);
        f("root", &Linked::root);
    }
};

class Tuning : public Component {
    TANGLET_COMPONENT(Tuning)
public:
    float mass = 1, drag = 0.1f;
    Vector3 anchor{0.0f};
    template <class Self> static void DeclareFields(FieldList<Self>& f) {
        f("mass", &Tuning::mass);
        f("drag", &Tuning::drag);
        f("anchor", &Tuning::anchor);
    }
};

TANGLET_REGISTER_COMPONENT(Linked)
TANGLET_REGISTER_COMPONENT(Tuning)

}  // namespace BenchTypes

namespace {

using namespace Engine;
using namespace BenchTypes;

// A root with 99 descendants in a few chains: 100 objects, each with one
// Linked (2 internal references) and two Tuning components.
std::unique_ptr<Template> MakeTemplate() {
    // Runtime::Current() needs a live Runtime, so the caller creates one before calling this.
    Runtime& rt = Runtime::Current();
    auto* root = new GameObject("Rig");
    // The rig leaves the active scene's roots before it grows, since it ends up as the root of the
    // template and not as an object of the scene.
    rt.ActiveScene()->RemoveRoot(root);
    std::vector<GameObject*> all{root};
    for (int i = 1; i < 100; ++i) {
        // Each object gets up to three children: parts 1 to 3 hang under the root, 4 to 6 under
        // part 1, and part 99 under part 32, as (99 - 1) / 3 = 32.
        GameObject* parent = all[(i - 1) / 3];
        all.push_back(new GameObject("Part" + std::to_string(i), &parent->GetTransform()));
    }
    // A second pass, because next points at the following object, which must already exist.
    for (size_t i = 0; i < all.size(); ++i) {
        auto& l = all[i]->AddComponent<Linked>();
        // The modulo closes the ring: object 99 points back to the root's transform.
        l.next = &all[(i + 1) % all.size()]->GetTransform();
        l.root = root;
        all[i]->AddComponent<Tuning>();
        all[i]->AddComponent<Tuning>();
    }
    auto t = std::make_unique<Template>();
    t->SetRoot(root);
    return t;
}

void BM_InstantiateTemplate100Objects(benchmark::State& state) {
    // Declared before the template, so it is destroyed after it.
    Runtime runtime;
    auto t = MakeTemplate();
    for (auto _ : state) {
        GameObject* copy = Instantiate(*t);
        benchmark::DoNotOptimize(copy);
        // Destroying the copy is kept out of the measured time, and doing it every iteration stops
        // copies from piling up.
        state.PauseTiming();
        Object::DestroyImmediate(copy);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InstantiateTemplate100Objects)->Unit(benchmark::kMicrosecond);

}  // namespace
