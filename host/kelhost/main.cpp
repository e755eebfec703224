// kelhost: loads libkelrenderogl2.so the way a host application does and exercises it.
#include "kelhost.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc >= 2 && strcmp(argv[1], "info") == 0)
        return runInfo(argc - 2, argv + 2);
    if (argc >= 2 && strcmp(argv[1], "demo") == 0)
        return runDemo(argc - 2, argv + 2);
    fprintf(stderr, "usage: kelhost info [--module PATH]\n       kelhost demo --out FILE.png [--size WxH]\n");
    return 2;
}
