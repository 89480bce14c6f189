// A library's own test sees its private headers.
#include "high/Private.h"
