// A library's own fuzz target sees its private headers.
#include "high/Private.h"
