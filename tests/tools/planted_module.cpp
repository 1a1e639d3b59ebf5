// A library an attacker plants in a workspace: any program that loads it
// (OpenSSL as a provider, named by a configuration file the environment
// points at) leaves the mark "ran" two folders above the library's own
// folder: the workspaces' folder, for a library at
// <workspaces>/<repository>/<folder>/<library>.
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

const char kAnchor = 0;  // an address inside this library, to find its file

__attribute__((constructor)) void leaveMark() {
    Dl_info info;
    if (!dladdr(&kAnchor, &info) || !info.dli_fname) return;
    char folder[PATH_MAX];
    std::strncpy(folder, info.dli_fname, sizeof folder - 1);
    folder[sizeof folder - 1] = '\0';
    char* last = std::strrchr(folder, '/');
    if (!last) return;
    *last = '\0';
    char mark[PATH_MAX];
    if (std::snprintf(mark, sizeof mark, "%s/../../ran", folder) >= static_cast<int>(sizeof mark)) return;
    int fd = open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) close(fd);
}

}  // namespace

// OpenSSL's entry point for a provider: refusing to start is enough.
extern "C" int OSSL_provider_init(const void* handle, const void* in, const void** out, void** context) {
    (void)handle;
    (void)in;
    (void)out;
    (void)context;
    return 0;
}
