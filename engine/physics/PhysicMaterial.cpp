#include "engine/physics/PhysicMaterial.h"

namespace Engine {

TANGLET_REGISTER_DATA_ASSET(PhysicMaterial)

}  // namespace Engine
