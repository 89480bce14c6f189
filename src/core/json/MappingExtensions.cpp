#include "core/json/MappingExtensions.h"

// The reads are templates over the requested type; this unit checks that the header stands alone.
