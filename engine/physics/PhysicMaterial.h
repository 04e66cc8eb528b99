#pragma once
// PhysicMaterial: a shared surface description for colliders, loaded by path
// ({"type": "PhysicMaterial", "dynamicFriction": 0.6, ...}). Touching pairs
// average their values. The simulation has one friction coefficient per
// surface: the dynamic one; the static one is kept for authoring.

#include "engine/core/StoredEnum.h"
#include "engine/core/DataAsset.h"
#include "engine/core/Registration.h"

namespace Engine {

enum class PhysicMaterialCombine : int32_t { Average = 0,
                                             Minimum = 1,
                                             Multiply = 2,
                                             Maximum = 3 };
TANGLET_STORED_ENUM(PhysicMaterialCombine, Average, Minimum, Multiply, Maximum)

class PhysicMaterial final : public DataAsset {
    TANGLET_DATA_ASSET(PhysicMaterial)
public:
    template <class Self>
    static void DeclareFields(FieldList<Self>& f) {
        DataAsset::DeclareFields(f);
        f("dynamicFriction", &PhysicMaterial::dynamicFriction);
        f("staticFriction", &PhysicMaterial::staticFriction);
        f("bounciness", &PhysicMaterial::bounciness);
        f("frictionCombine", &PhysicMaterial::frictionCombine);
        f("bounceCombine", &PhysicMaterial::bounceCombine);
    }

    float dynamicFriction = 0.6f;                                            // >= 0
    float staticFriction = 0.6f;                                             // >= 0, stored
    float bounciness = 0.0f;                                                 // 0..1
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;  // stored; pairs average
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;    // stored; pairs average
};

}  // namespace Engine
