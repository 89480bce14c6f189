#include "low/gl/GlWrapper.h"
