#include <high/top/Top.h>
