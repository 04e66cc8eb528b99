/*
 * Registers the two recording components with the engine, in one source file.
 */
#include "UiTestSupport.h"

#include "engine/core/FieldTraits.h"
namespace UiTest {
TANGLET_REGISTER_COMPONENT(PointerRecorder)
TANGLET_REGISTER_COMPONENT(ClickRecorder)
}  // namespace UiTest
