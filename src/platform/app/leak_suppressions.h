#pragma once
// Leaks the leak checker reports in system libraries (GL, SDL, D-Bus, the dynamic loader) that keep
// memory for the life of the process, some of it only in TLS, which is not scanned (use_tls=0: GCC
// 12's checker can misread the TLS range of Mesa's LLVM and crash at exit). Shared by the game and
// every test executable, so leaks of our own still fail.

namespace platform {

inline constexpr const char* kLeakSuppressions =
    "leak:libglib-2.0.so\n"
    "leak:add_to_global_resize\n"
    "leak:_dl_allocate_tls\n"
    "leak:swrast_dri.so\n"
    "leak:libLLVM\n"
    "leak:libEGL_mesa.so\n"
    "leak:libGLdispatch.so\n"
    "leak:libSDL2-2.0.so\n"
    "leak:libdbus-1.so\n"
    "leak:libcrypto.so\n"
    "leak:libpulse.so\n"
    "leak:_dlerror_run\n"
    "leak:_dl_exception_create\n"
    "leak:_dl_map_object_deps\n"
    "leak:dl_open_worker\n";

}  // namespace platform
