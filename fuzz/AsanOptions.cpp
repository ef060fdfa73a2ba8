// The address sanitizer's defaults in the libFuzzer builds of the targets; ASAN_OPTIONS in the
// environment still sets any of them. Two frames of a block's allocation and free stacks are kept
// in place of 30: unwinding and storing them for every block was a tenth of a game target's input.
// Overflows, uses after free, double frees and leaks are reported as before, with the faulting
// access's whole stack; a leak needs the allocating frame above the allocator to be reported at all.
// To see where a block was made and freed, run the finding again with
// ASAN_OPTIONS=malloc_context_size=30 (or in the replay build, which keeps the default).
extern "C" const char* __asan_default_options() {
    return "malloc_context_size=2";
}
