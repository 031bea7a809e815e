#pragma once

// What the judge program writes to its parent: records on descriptor 4.

#include <unistd.h>

#include <cerrno>

#include "judge/JudgeProtocol.h"

namespace trunc32 {

inline constexpr int JobDescriptor = 3;
inline constexpr int RecordDescriptor = 4;
inline constexpr int AreaDescriptor = 5;

// Writes the whole frame; a parent that is gone leaves nobody to tell, so a failure is ignored.
inline void WriteFrame(const QByteArray& frame)
{
    qsizetype written = 0;
    while (written < frame.size()) {
        const ssize_t n = write(RecordDescriptor, frame.constData() + written, static_cast<std::size_t>(frame.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        written += n;
    }
}

template <class T> void SendRecord(RecordKind kind, const T& value) { WriteFrame(EncodeRecord(kind, value)); }

} // namespace trunc32
