/*
 * Replaces a zero msaa with 1 and a zero urpDpi with the given default.
 */
#include "hypercasual/SaveData.h"

namespace Brindle::HyperCasual {

void SaveData::Verify(float defaultUrpDpi) {
    if (msaa == 0) msaa = 1;
    if (urpDpi == 0) urpDpi = defaultUrpDpi;
}

}  // namespace Brindle::HyperCasual
