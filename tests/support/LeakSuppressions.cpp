// LeakSanitizer's suppressions for every test program (the sanitizer build reads them; other
// builds never call this).
//
// Mesa's software driver keeps the vertex stage it builds for GL feedback mode past the
// destruction of the context; the tests that read vertices back through feedback see it.
// fontconfig's configuration, loaded once per process, holds blocks that only FcFini frees; the
// platform layer cannot call that while others in the process may still use fontconfig.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:swrast_dri.so\nleak:libfontconfig.so\n";
}
