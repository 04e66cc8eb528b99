// A material setting and a material: the same bytes read as each.
#include "tests/fuzz/FuzzSupport.h"

#include "engine/core/Resources.h"
#include "engine/render/Material.h"
#include "game/MaterialSetting.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::PutInput("Fuzz/Input.json", data, size);
    if (auto setting = Engine::Resources::Load<Tanglet::MaterialSetting>("Fuzz/Input")) (void)setting->Name();
    Fuzz::ForgetAssets();
    if (auto material = Engine::Resources::Load<Engine::Material>("Fuzz/Input")) (void)material->Name();
    Fuzz::ForgetAssets();
    return 0;
}
