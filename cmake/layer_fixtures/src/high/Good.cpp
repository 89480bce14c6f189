#include "High.h"
#include "high/bottom/Bottom.h"
#include "low/Low.h"
#include <low/Low.h>
#include "../low/Low.h"
#include <vector>
#include "gtest/gtest.h"
