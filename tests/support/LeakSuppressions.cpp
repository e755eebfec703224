// LeakSanitizer's suppressions and options for every test program (the sanitizer build reads
// them; other builds never call these).
//
// Mesa's software driver keeps the vertex stage it builds for GL feedback mode past the
// destruction of the context; the tests that read vertices back through feedback see it.
// fontconfig's configuration, loaded once per process, holds blocks that only FcFini frees; the
// platform layer cannot call that while others in the process may still use fontconfig.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:swrast_dri.so\nleak:libfontconfig.so\n";
}

// With __tls_get_addr intercepted, the sanitizer records the dynamic TLS blocks of the libraries
// the module and Mesa bring in, and in some layouts of the process it recorded a block with a
// nonsense range for the main thread: the leak check at exit then crashed reading it (the test
// had passed). Not intercepting leaves the static TLS and every thread's stack as roots.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
