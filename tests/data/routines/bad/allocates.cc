// A Double routine that allocates on its first call until memory runs out, keeping every block.
#include <cstdint>
#include <cstring>

char* volatile kept;

extern "C" std::int32_t allocates(double x)
{
    for (;;) {
        char* block = new char[1 << 20];
        std::memset(block, 1, 1 << 20);
        reinterpret_cast<char**>(block)[0] = kept;
        kept = block;
    }
    return static_cast<std::int32_t>(x);
}
