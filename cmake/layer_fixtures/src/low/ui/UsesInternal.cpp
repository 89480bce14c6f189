// The widgets of a library see its private headers.
#include "low/Internal.h"
