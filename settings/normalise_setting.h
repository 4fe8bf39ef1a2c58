// Normalisation: the dialog's working record derived from the host's record and the presets,
// every choice reduced to one permitted bit, every edit flag to 1 (editable) or 2 (fixed).
#pragma once

#include <cstdint>

#include "RukHTCom.h"

namespace rukht {

// Lowest set bit of a value; 0 for 0.
int32_t LowestSetBit(int32_t value);

// One choice field: preset mask P, host mask H, preset value PV; rewrites the working mask M
// and value V. A host mask of 0 fixes the choice to the working value.
void RestrictChoice(int32_t presetMask, int32_t hostMask, int32_t presetValue, int32_t *mask, int32_t *value);

// Stages: 0 the whole record (copies the host's record first), 1 line settings and direction
// for the model, 2 the file type for model and direction, 3 everything that depends on the
// file type. Runs the given stage and every later one; a stage above 3 does nothing.
void NormaliseSetting(int stage, const ComSetting *host, ComSetting *work);

}  // namespace rukht
