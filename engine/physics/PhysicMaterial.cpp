/*
 * Registers the PhysicMaterial asset type from a single source file.
 */
#include "engine/physics/PhysicMaterial.h"

#include "engine/core/FieldTraits.h"
namespace Engine {

TANGLET_REGISTER_DATA_ASSET(PhysicMaterial)

}  // namespace Engine
