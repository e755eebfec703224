#include "kelhost.h"
int runDemo(int, char**) { return 0; }
