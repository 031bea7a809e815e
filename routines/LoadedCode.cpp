/*
 * Finds where an opened object's machine code lies in memory: dlinfo gives the handle's link map,
 * and dl_iterate_phdr walks the loaded objects until Visit meets the one with the same address and
 * name.
 */
#include "routines/LoadedCode.h"

#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace trunc32 {

namespace {

struct Search {
    const link_map* map;
    LoadedCode found;
};

// The program headers of the object whose load address and name are the handle's.
int Visit(dl_phdr_info* info, std::size_t, void* data)
{
    auto& search = *static_cast<Search*>(data);
    if (info->dlpi_addr != search.map->l_addr || std::strcmp(info->dlpi_name, search.map->l_name) != 0)
        return 0;
    search.found.base = info->dlpi_addr;
    for (ElfW(Half) index = 0; index < info->dlpi_phnum; ++index) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[index];
        if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X)) {
            // Segment addresses are relative to the load address: base 0x10000, p_vaddr 0x1000 and
            // p_memsz 0x200 give 0x11000 up to, not including, 0x11200.
            const std::uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
            search.found.code.push_back({begin, begin + segment.p_memsz});
        }
    }
    // A non-zero return ends the walk.
    return 1;
}

} // namespace

LoadedCode CodeOf(void* handle)
{
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map)
        return {};
    Search search{map, {}};
    dl_iterate_phdr(Visit, &search);
    return search.found;
}

} // namespace trunc32
