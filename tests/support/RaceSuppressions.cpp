// ThreadSanitizer's options and suppressions for the thread tests (only the ThreadSanitizer build
// links this file). A report stops the test at once.
//
// Only code outside this project is passed over, and only where it synchronises in ways the
// checker cannot see, since none of it is instrumented:
// - swrast_dri.so (Mesa's llvmpipe driver) hands memory between contexts and its rasteriser
//   threads under locks of its own made of atomics and futexes: a block it allocates on one
//   thread and frees on another looked like a race. called_from_lib ignores the memory calls
//   that the driver makes, not the driver's use of our memory.
// - libLLVM (llvmpipe's shader compiler) makes its process-wide tables lazily with atomics: the
//   first two threads to compile a shader looked like racing on them.
// - libgcc's __register_frame_info_bases, which LLVM calls for each compiled shader, takes its
//   lock by a path the checker does not follow and was reported as locking it twice.
// - The dynamic loader (ld-linux) copies a library's name when dlopen loads it and hands that
//   copy out through dladdr, both under its own lock: a module loaded on one thread and its file
//   name asked on another looked like a race on the copy.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_options()
{
    return "halt_on_error=1 second_deadlock_stack=1";
}

extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions()
{
    return "called_from_lib:swrast_dri.so\n"
           "called_from_lib:libLLVM\n"
           "mutex:__register_frame_info_bases\n"
           "called_from_lib:ld-linux-x86-64.so.2\n";
}
