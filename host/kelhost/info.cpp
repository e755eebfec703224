#include "kelhost.h"
int runInfo(int, char**) { return 0; }
