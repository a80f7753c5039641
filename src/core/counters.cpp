#include "core/counters.h"

int32_t benchCounts[10] = {};
