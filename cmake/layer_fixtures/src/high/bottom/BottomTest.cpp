// Tests may use the whole library to build their inputs.
#include "high/top/Top.h"
