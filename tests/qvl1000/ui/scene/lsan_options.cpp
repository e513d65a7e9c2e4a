// This executable takes a screenshot through EGL (Mesa's llvmpipe), so it checks leaks as the
// renderer's tests do, with TLS scanning off: GCC 12's leak checker can misread the bounds of a
// TLS block of Mesa's LLVM and crash at exit. Blocks that system libraries keep only in TLS then
// look leaked; those are suppressed by the libraries' names, so leaks of our own still fail.

extern "C" const char* __lsan_default_options() { return "use_tls=0"; }

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libglib-2.0.so\n"
           "leak:add_to_global_resize\n"
           "leak:_dl_allocate_tls\n"
           "leak:swrast_dri.so\n"
           "leak:libLLVM\n"
           "leak:libEGL_mesa.so\n"
           "leak:libGLdispatch.so\n"
           "leak:libSDL2-2.0.so\n"
           "leak:libcrypto.so\n"
           "leak:_dlerror_run\n"
           "leak:_dl_exception_create\n"
           "leak:_dl_map_object_deps\n"
           "leak:dl_open_worker\n";
}
