// LargePages: asks the C library to back large allocations with transparent huge pages.
// Painting touches picture-sized buffers once and then at random: with 4 KiB pages that
// is a page fault per 4 KiB and many TLB misses (measured 15 % of a Paintly run on a
// virtual machine). glibc reads the switch only at process start, so the first call
// re-executes the program with it set; later calls, and systems without /proc/self/exe,
// change nothing. Call first thing in main with main's argv.
#pragma once

void UseLargePages(char** argv);

// Keeps freed picture-sized buffers (up to 32 MiB) in the heap for the next ones, instead
// of returning them to the system: each fresh page costs a fault and a zeroing, which on
// a virtual machine took a sixth of a short batch run. For a process that makes and drops
// such buffers in turn; it may hold that much more memory between them.
void ReuseFreedMemory();
