#include "commands.h"

#include <cstdio>

int cmdDemoDb(const QStringList&)
{
    std::fputs("not available yet\n", stderr);
    return 1;
}
