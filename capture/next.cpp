#include "next.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace capture {

namespace {

constexpr int kMaxObjects = 256;

struct Objects {
    char names[kMaxObjects][256] = {};
    int count = 0;
};

int collect(dl_phdr_info* info, size_t, void* data) {
    auto* o = static_cast<Objects*>(data);
    if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0' && o->count < kMaxObjects) {
        (void)std::snprintf(o->names[o->count], sizeof o->names[0], "%s", info->dlpi_name);
        ++o->count;
    }
    return 0;
}

} // namespace

void* findNext(const char* name, const void* self) {
    void* f = dlsym(RTLD_NEXT, name);
    if (f != nullptr && f != self)
        return f;
    // A library the plug-in's dlopen brought in lies outside the global scope
    // that RTLD_NEXT searches: ask every loaded object. The names are copied
    // first, as dlopen may not run inside dl_iterate_phdr.
    static std::mutex lock;
    const std::lock_guard<std::mutex> held(lock);
    static Objects objects;
    objects.count = 0;
    dl_iterate_phdr(collect, &objects);
    for (int i = 0; i < objects.count; ++i) {
        void* h = dlopen(objects.names[i], RTLD_LAZY | RTLD_NOLOAD);
        if (h == nullptr)
            continue;
        f = dlsym(h, name);
        dlclose(h);
        if (f != nullptr && f != self)
            return f;
    }
    return nullptr;
}

} // namespace capture
