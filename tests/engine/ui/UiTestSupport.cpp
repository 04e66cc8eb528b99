#include "UiTestSupport.h"

namespace UiTest {
TANGLET_REGISTER_COMPONENT(PointerRecorder)
TANGLET_REGISTER_COMPONENT(ClickRecorder)
}  // namespace UiTest
