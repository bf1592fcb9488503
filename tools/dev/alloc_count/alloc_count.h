// Counts every heap allocation of the process: the malloc family and operator new.
// Linked into the benchmark and the allocation test, never into the game. A
// sanitizer build brings its own allocator, and there nothing is counted.
#pragma once

// Allocations since the program started (0 where nothing is counted).
long allocations_so_far();

// Whether this build counts at all.
bool allocations_counted();
