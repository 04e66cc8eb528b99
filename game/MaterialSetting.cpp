/*
 * Registers the material setting so it can be loaded as a data asset.
 */
#include "game/MaterialSetting.h"

#include "engine/core/FieldTraits.h"
namespace Tanglet {

TANGLET_REGISTER_DATA_ASSET(MaterialSetting)

}  // namespace Tanglet
