#include "Top.h"
#include "../bottom/Bottom.h"
#include <high/bottom/Bottom.h>
