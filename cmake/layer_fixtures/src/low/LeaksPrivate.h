#pragma once
#include "low/Internal.h"
