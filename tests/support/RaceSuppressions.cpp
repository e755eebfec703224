// ThreadSanitizer's options and suppressions for the thread tests (only the ThreadSanitizer build
// links this file).
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_options()
{
    return "halt_on_error=1 second_deadlock_stack=1";
}

extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions()
{
    return "called_from_lib:swrast_dri.so\ncalled_from_lib:libLLVM\nmutex:__register_frame_info_bases\n";
}
