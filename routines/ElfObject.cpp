/*
 * Reads just enough of an ELF file to tell what kind of object it is, which symbols it exports and
 * where its executable code lies. The readers go through OpenFile, which limits reads to the
 * file's length, and check the header with CheckedHeader before using any offset from it.
 * Structures are copied out of the read bytes by At. Failures are raised as RoutineFileError under
 * the name to show, which may differ from the path opened.
 */
#include "routines/ElfObject.h"

#include <elf.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "candidates/ShownBytes.h"
#include "routines/RoutineErrors.h"

namespace trunc32 {

namespace {

constexpr std::string_view ArchiveMagic = "!<arch>\n";

// Returns the error instead of throwing it, so the throw stays visible at the place of the
// failure.
RoutineFileError FileError(const std::string& file, const std::string& why)
{
    return RoutineFileError(ShownName(file) + ": " + why);
}

// A file opened for bounded reads: every range is checked against its length, so that a hostile
// header can neither make a read run past the end nor ask for more memory than the file holds.
class OpenFile {
public:
    OpenFile(const std::string& path, const std::string& shown) : shown_(shown)
    {
        // O_CLOEXEC keeps the descriptor from being inherited by programs this process executes.
        fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0)
            throw FileError(shown_, std::strerror(errno));
        struct stat status = {};
        if (fstat(fd_, &status) != 0)
            throw FileError(shown_, std::strerror(errno));
        if (S_ISDIR(status.st_mode))
            throw FileError(shown_, "is a folder, not a file");
        // A pipe or device has no usable length and counts as empty, so Read returns nothing for
        // it and does not wait for input.
        size_ = S_ISREG(status.st_mode) ? static_cast<std::uint64_t>(status.st_size) : 0;
    }
    ~OpenFile() { close(fd_); }
    // The object owns its descriptor; a copy would close the same one twice.
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    std::uint64_t Size() const { return size_; }
    // Written as a subtraction because offset + size could wrap around. With a size_ of 100,
    // offset 90 and size 20 give 20 <= 10, which is false; the first test keeps the subtraction
    // from going below zero.
    bool Holds(std::uint64_t offset, std::uint64_t size) const { return offset <= size_ && size <= size_ - offset; }

    // The bytes at offset; fewer at the file's end. Raises when they cannot be read.
    std::string Read(std::uint64_t offset, std::uint64_t size) const
    {
        // The length is cut to what the file holds before anything is allocated: of 100 bytes, a
        // read of 20 at 90 makes room for 10, and one at 200 for none.
        std::string bytes(Holds(offset, size) ? size : offset < size_ ? size_ - offset : 0, '\0');
        std::size_t got = 0;
        // pread may return less than asked or be interrupted by a signal, so it is repeated until
        // the range is full. A return of 0 means the file has become shorter since its size was
        // taken.
        while (got < bytes.size()) {
            const ssize_t part = pread(fd_, bytes.data() + got, bytes.size() - got, static_cast<off_t>(offset + got));
            if (part < 0 && errno == EINTR)
                continue;
            if (part < 0)
                throw FileError(shown_, std::string("cannot be read: ") + std::strerror(errno));
            if (part == 0)
                break;
            got += static_cast<std::size_t>(part);
        }
        bytes.resize(got);
        return bytes;
    }

private:
    std::string shown_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// Copies the value out because the bytes at an arbitrary offset need not be aligned for T. None
// when fewer than sizeof(T) bytes remain.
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
    // The length test comes first, since the identification bytes are indexed below.
    if (bytes.size() < EI_NIDENT || std::memcmp(bytes.data(), ELFMAG, SELFMAG) != 0)
        throw FileError(file, "is not an ELF object for x86-64");
    // Tested before the full header is asked for: a 32-bit header is shorter than Elf64_Ehdr, and
    // a tiny 32-bit file would otherwise get the general message.
    if (static_cast<unsigned char>(bytes[EI_CLASS]) == ELFCLASS32)
        throw FileError(file, "is a 32-bit ELF object, not one for x86-64");
    const auto header = At<Elf64_Ehdr>(bytes, 0);
    if (static_cast<unsigned char>(bytes[EI_CLASS]) != ELFCLASS64 || static_cast<unsigned char>(bytes[EI_DATA]) != ELFDATA2LSB
        || !header)
        throw FileError(file, "is not an ELF object for x86-64");
    // The fields can be compared directly only now that the byte order is known to be
    // little-endian, as on x86-64 itself.
    if (header->e_machine != EM_X86_64)
        throw FileError(file, "is an ELF object for another processor (machine " + std::to_string(header->e_machine)
            + "), not for x86-64");
    if (header->e_type != ET_DYN && header->e_type != ET_REL)
        throw FileError(file, "is an ELF executable or core file, not an object or shared object");
    return *header;
}

} // namespace

// Decides from the first bytes alone. A file that is empty or starts with neither magic is Other,
// while one that starts as ELF but is not a usable x86-64 object raises.
ObjectKind ReadObjectKind(const std::string& file)
{
    const std::string start = OpenFile(file, file).Read(0, sizeof(Elf64_Ehdr));
    if (start.starts_with(ArchiveMagic))
        return ObjectKind::Archive;
    if (!start.starts_with(std::string_view(ELFMAG, SELFMAG)))
        return ObjectKind::Other;
    return CheckedHeader(start, file).e_type == ET_DYN ? ObjectKind::SharedObject : ObjectKind::Object;
}

std::vector<DynamicSymbol> ReadDynamicSymbols(const std::string& path, const std::string& shownFile)
{
    const OpenFile file(path, shownFile);
    const Elf64_Ehdr header = CheckedHeader(file.Read(0, sizeof(Elf64_Ehdr)), shownFile);
    if (header.e_type != ET_DYN)
        throw FileError(shownFile, "is not a shared object");
    const auto malformed = [&] { return FileError(shownFile, "is a malformed ELF shared object"); };
    // Only the ranges the file holds are read: the section headers, then the dynamic symbols and
    // their names.
    const auto range = [&](std::uint64_t offset, std::uint64_t count, std::uint64_t entry) {
        // Dividing avoids an overflow in count * entry: a file of 1000 bytes holds at most 41
        // entries of 24 bytes, so a count of 42 is refused before any multiplication.
        if (entry != 0 && count > file.Size() / entry)
            throw malformed();
        if (!file.Holds(offset, count * entry))
            throw malformed();
        return file.Read(offset, count * entry);
    };
    // The table is stepped through by sizeof(Elf64_Shdr), so another entry size would misread it.
    // A file without section headers passes and yields no symbols.
    if (header.e_shnum != 0 && header.e_shentsize != sizeof(Elf64_Shdr))
        throw malformed();
    const std::string sections = range(header.e_shoff, header.e_shnum, sizeof(Elf64_Shdr));
    // The index may come from the file itself, as sh_link does, so it is checked on each use.
    const auto section = [&](std::uint64_t index) {
        const auto value = index < header.e_shnum ? At<Elf64_Shdr>(sections, index * sizeof(Elf64_Shdr)) : std::nullopt;
        if (!value)
            throw malformed();
        return *value;
    };

    std::vector<DynamicSymbol> symbols;
    for (std::uint64_t index = 0; index < header.e_shnum; ++index) {
        const Elf64_Shdr table = section(index);
        if (table.sh_type != SHT_DYNSYM)
            continue;
        // For a dynamic symbol table, sh_link is the index of the section that holds its names.
        const Elf64_Shdr strings = section(table.sh_link);
        if (table.sh_entsize != sizeof(Elf64_Sym))
            throw malformed();
        const std::string entries = range(table.sh_offset, table.sh_size / sizeof(Elf64_Sym), sizeof(Elf64_Sym));
        const std::string names = range(strings.sh_offset, strings.sh_size, 1);
        // Entry 0 is the undefined symbol.
        for (std::uint64_t entry = 1; entry < entries.size() / sizeof(Elf64_Sym); ++entry) {
            const auto symbol = At<Elf64_Sym>(entries, entry * sizeof(Elf64_Sym));
            // An offset past the names would make substr below throw std::out_of_range instead of
            // the file's own error.
            if (!symbol || symbol->st_name >= names.size())
                throw malformed();
            const unsigned bind = ELF64_ST_BIND(symbol->st_info);
            const unsigned type = ELF64_ST_TYPE(symbol->st_info);
            const unsigned visibility = ELF64_ST_VISIBILITY(symbol->st_other);
            // Keeps what other modules can link to: defined here, global or weak, and neither
            // hidden nor internal.
            if (symbol->st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK)
                || (visibility != STV_DEFAULT && visibility != STV_PROTECTED))
                continue;
            // The name ends at its null, or at the end of the table when that is missing.
            const std::string_view rest = std::string_view(names).substr(symbol->st_name);
            const std::string name(rest.substr(0, rest.find('\0')));
            // Data symbols are kept too, with the flag false. An indirect function counts as a
            // function, since its symbol is called like one.
            if (!name.empty())
                symbols.push_back({name, type == STT_FUNC || type == STT_GNU_IFUNC});
        }
    }
    return symbols;
}

namespace {

// The executable PT_LOAD segments of the file's program headers.
std::vector<Elf64_Phdr> ExecutableSegments(const OpenFile& file, const std::string& shownFile)
{
    const Elf64_Ehdr header = CheckedHeader(file.Read(0, sizeof(Elf64_Ehdr)), shownFile);
    // e_phnum has 16 bits, so this product cannot overflow and needs no division first.
    if ((header.e_phnum != 0 && header.e_phentsize != sizeof(Elf64_Phdr)) || !file.Holds(header.e_phoff, header.e_phnum * sizeof(Elf64_Phdr)))
        throw FileError(shownFile, "is a malformed ELF shared object");
    const std::string table = file.Read(header.e_phoff, header.e_phnum * sizeof(Elf64_Phdr));
    std::vector<Elf64_Phdr> segments;
    for (std::uint64_t index = 0; index < header.e_phnum; ++index) {
        const auto segment = At<Elf64_Phdr>(table, index * sizeof(Elf64_Phdr));
        if (segment && segment->p_type == PT_LOAD && (segment->p_flags & PF_X))
            segments.push_back(*segment);
    }
    return segments;
}

} // namespace

std::vector<CodeRange> ReadExecutableSegments(const std::string& path, const std::string& shownFile)
{
    std::vector<CodeRange> code;
    // The segments are copies, so the file need not stay open during the loop. Ranges are
    // half-open and use the file's own addresses, before any load base is added: 0x1000 with a
    // memory size of 0x234 gives 0x1000 to 0x1234.
    for (const Elf64_Phdr& segment : ExecutableSegments(OpenFile(path, shownFile), shownFile))
        code.push_back({segment.p_vaddr, segment.p_vaddr + segment.p_memsz});
    return code;
}

std::string ReadExecutableBytes(const std::string& path, const std::string& shownFile)
{
    const OpenFile file(path, shownFile);
    std::string bytes;
    for (const Elf64_Phdr& segment : ExecutableSegments(file, shownFile)) {
        // Read would quietly return fewer bytes for a segment that runs past the end, so the range
        // is checked first. File offsets and sizes are used here, not the addresses in memory.
        if (!file.Holds(segment.p_offset, segment.p_filesz))
            throw FileError(shownFile, "is a malformed ELF shared object");
        bytes += file.Read(segment.p_offset, segment.p_filesz);
    }
    return bytes;
}

} // namespace trunc32
