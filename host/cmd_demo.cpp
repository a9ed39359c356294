#include "commands.h"

#include <cstdio>

int cmdDemo(const QStringList&)
{
    std::fputs("not available yet\n", stderr);
    return 1;
}
