#pragma once

#include "math/shapes/RegularPrism.h"
