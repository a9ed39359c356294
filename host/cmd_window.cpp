#include "commands.h"

#include <cstdio>

int cmdWindow(const QStringList&)
{
    std::fputs("not available yet\n", stderr);
    return 1;
}
