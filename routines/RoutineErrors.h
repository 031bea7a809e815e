#pragma once

#include "fpcontrol/Exception.h"

namespace trunc32 {

// A value the user wrote that cannot be right whatever the files hold: exit 2.
class RoutineOptionError : public Exception {
public:
    using Exception::Exception;
};

// A file that cannot be used: missing, unreadable, not an x86-64 object, a compile or link
// error, no compiler, a missing symbol: exit 3, as for an input file.
class RoutineFileError : public Exception {
public:
    using Exception::Exception;
};

} // namespace trunc32
