#include "low/Internal.h"
