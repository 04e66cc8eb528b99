#include "game/MaterialSetting.h"

namespace Tanglet {

TANGLET_REGISTER_DATA_ASSET(MaterialSetting)

}  // namespace Tanglet
