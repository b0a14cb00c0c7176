#pragma once

// Gives the heap's free pages back to the system. The allocator keeps memory that was freed for
// its next requests, so what a let-go window scene held stays resident until this is asked.

namespace HeapTrim {

// Returns whether any memory was given back.
bool returnFreePages();

} // namespace HeapTrim
