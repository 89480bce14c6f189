#include "../ui/Panel.h"
