// The heap of a thread that makes much output.
//
// The C library grows the heap of a thread other than the first by the page as it fills, each step
// a system call that holds up the page faults of every other thread of the program. A thread that
// makes many pages of output grows its heap once, when it starts, to what such work takes: the
// memory is handed back to the heap at once and its pages are only mapped when they are used.
#pragma once

namespace vlx::generation {

void GrowThreadHeap();

}  // namespace vlx::generation
