#include "routines/ElfObject.h"

#include <elf.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <sys/stat.h>

#include "candidates/ShownBytes.h"
#include "routines/RoutineLoader.h"

namespace trunc32 {

namespace {

constexpr std::string_view ArchiveMagic = "!<arch>\n";

RoutineFileError FileError(const std::string& file, const std::string& why)
{
    return RoutineFileError(ShownName(file) + ": " + why);
}

// The whole file, or the reason it cannot be read.
std::string ReadFile(const std::string& file, std::size_t limit)
{
    struct stat status = {};
    if (stat(file.c_str(), &status) != 0)
        throw FileError(file, std::strerror(errno));
    if (S_ISDIR(status.st_mode))
        throw FileError(file, "is a folder, not a file");
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw FileError(file, std::strerror(errno));
    std::string bytes(limit, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(limit));
    if (in.bad())
        throw FileError(file, "cannot be read");
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

template <class T> std::optional<T> At(std::string_view bytes, std::uint64_t offset)
{
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T))
        return std::nullopt;
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// The header of an x86-64 ELF file, or the reason it is none.
Elf64_Ehdr CheckedHeader(std::string_view bytes, const std::string& file)
{
    if (bytes.size() < EI_NIDENT || std::memcmp(bytes.data(), ELFMAG, SELFMAG) != 0)
        throw FileError(file, "is not an ELF object for x86-64");
    if (static_cast<unsigned char>(bytes[EI_CLASS]) == ELFCLASS32)
        throw FileError(file, "is a 32-bit ELF object, not one for x86-64");
    const auto header = At<Elf64_Ehdr>(bytes, 0);
    if (static_cast<unsigned char>(bytes[EI_CLASS]) != ELFCLASS64 || static_cast<unsigned char>(bytes[EI_DATA]) != ELFDATA2LSB
        || !header)
        throw FileError(file, "is not an ELF object for x86-64");
    if (header->e_machine != EM_X86_64)
        throw FileError(file, "is an ELF object for another processor (machine " + std::to_string(header->e_machine)
            + "), not for x86-64");
    if (header->e_type != ET_DYN && header->e_type != ET_REL)
        throw FileError(file, "is an ELF executable or core file, not an object or shared object");
    return *header;
}

} // namespace

ObjectKind ReadObjectKind(const std::string& file)
{
    const std::string start = ReadFile(file, sizeof(Elf64_Ehdr));
    if (start.starts_with(ArchiveMagic))
        return ObjectKind::Archive;
    if (!start.starts_with(std::string_view(ELFMAG, SELFMAG)))
        return ObjectKind::Other;
    return CheckedHeader(start, file).e_type == ET_DYN ? ObjectKind::SharedObject : ObjectKind::Object;
}

std::vector<DynamicSymbol> ReadDynamicSymbols(const std::string& path, const std::string& shownFile)
{
    // A routine's object is small; a limit keeps a huge file from being read whole.
    constexpr std::size_t Limit = std::size_t(1) << 30;
    const std::string bytes = ReadFile(path, Limit);
    const Elf64_Ehdr header = CheckedHeader(bytes, shownFile);
    if (header.e_type != ET_DYN)
        throw FileError(shownFile, "is not a shared object");
    const auto malformed = [&] { return FileError(shownFile, "is a malformed ELF shared object"); };
    const auto section = [&](std::uint64_t index) {
        if (index >= header.e_shnum || header.e_shentsize != sizeof(Elf64_Shdr))
            throw malformed();
        const auto value = At<Elf64_Shdr>(bytes, header.e_shoff + index * sizeof(Elf64_Shdr));
        if (!value)
            throw malformed();
        return *value;
    };

    std::vector<DynamicSymbol> symbols;
    for (std::uint64_t index = 0; index < header.e_shnum; ++index) {
        const Elf64_Shdr table = section(index);
        if (table.sh_type != SHT_DYNSYM)
            continue;
        const Elf64_Shdr strings = section(table.sh_link);
        if (table.sh_entsize != sizeof(Elf64_Sym) || strings.sh_offset > bytes.size()
            || bytes.size() - strings.sh_offset < strings.sh_size)
            throw malformed();
        const std::string_view names(bytes.data() + strings.sh_offset, strings.sh_size);
        // Entry 0 is the undefined symbol.
        for (std::uint64_t entry = 1; entry < table.sh_size / sizeof(Elf64_Sym); ++entry) {
            const auto symbol = At<Elf64_Sym>(bytes, table.sh_offset + entry * sizeof(Elf64_Sym));
            if (!symbol || symbol->st_name >= names.size())
                throw malformed();
            const unsigned bind = ELF64_ST_BIND(symbol->st_info);
            const unsigned type = ELF64_ST_TYPE(symbol->st_info);
            const unsigned visibility = ELF64_ST_VISIBILITY(symbol->st_other);
            if (symbol->st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK)
                || (visibility != STV_DEFAULT && visibility != STV_PROTECTED))
                continue;
            const std::string_view rest = names.substr(symbol->st_name);
            const std::string name(rest.substr(0, rest.find('\0')));
            if (!name.empty())
                symbols.push_back({name, type == STT_FUNC || type == STT_GNU_IFUNC});
        }
    }
    return symbols;
}

} // namespace trunc32
