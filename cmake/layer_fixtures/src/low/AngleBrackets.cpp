#include <high/High.h>
