// A Double routine that throws a C++ exception on every call.
#include <cstdint>
#include <stdexcept>

extern "C" std::int32_t throws(double)
{
    throw std::runtime_error("boom");
}
