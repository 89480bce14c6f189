#include "Panel.h"
#include "../Low.h"
