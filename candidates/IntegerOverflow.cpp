#include "Trunc32Types.h"

#include "Exception.h"

extern "C" void Trunc32RaiseIntegerOverflow()
{
    throw Exception(IntegerOverflowMessage);
}
