#include "commands.h"

#include <cstdio>

int cmdQuery(const QStringList&)
{
    std::fputs("not available yet\n", stderr);
    return 1;
}
