#include "Platform/HeapTrim.h"

#include <malloc.h>

bool HeapTrim::returnFreePages()
{
    // 0: keep no slack at the top of the heap; glibc also releases free pages inside every arena.
    return malloc_trim(0) != 0;
}
