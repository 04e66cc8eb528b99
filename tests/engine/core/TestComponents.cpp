/*
 * Hands the test components and the data asset to the engine's registration macros.
 */
#include "TestComponents.h"

#include "engine/core/FieldTraits.h"
namespace EngineTest {
TANGLET_REGISTER_COMPONENT(Recorder)
TANGLET_REGISTER_COMPONENT(Holder)
TANGLET_REGISTER_COMPONENT(SpecialHolder)
TANGLET_REGISTER_DATA_ASSET(Settings)
}  // namespace EngineTest
