// Narrowing of one choice field to the alternatives that both the preset and the host allow.
#include <cstdint>

#include "settings/normalise_setting.h"

namespace rukht {

int32_t LowestSetBit(int32_t value) {
    uint32_t bits = static_cast<uint32_t>(value);
    return static_cast<int32_t>(bits & (~bits + 1u));
}

void RestrictChoice(int32_t presetMask, int32_t hostMask, int32_t presetValue, int32_t *mask, int32_t *value) {
    int32_t m = hostMask != 0 ? hostMask : *value;
    m &= presetMask;
    if (m == 0) m = LowestSetBit(presetValue);
    int32_t v = *value & m;
    if (v == 0) v = m;
    *mask = m;
    *value = LowestSetBit(v);
}

}  // namespace rukht
