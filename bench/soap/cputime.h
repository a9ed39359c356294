#pragma once
// What the SOAP benchmarks measure: processor time of this process, so that other work on the machine does not
// count, and heap in use.
#include <malloc.h>
#include <time.h>

#include <cstddef>

inline double cpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

inline size_t heapInUse()
{
    return mallinfo2().uordblks;
}
