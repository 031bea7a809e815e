#pragma once

#include <cstdint>

#include "candidates/ActiveCandidates.h"
#include "fpcontrol/ControlWord.h"

namespace trunc32 {

// The control word and the three slots as a test found them, put back when it ends.
class KeptState {
public:
    KeptState() = default;
    ~KeptState()
    {
        Set8087CW(word_);
        Trunc32ExtendedFunction = extended_;
        Trunc32DoubleFunction = double_;
        Trunc32SingleFunction = single_;
    }
    KeptState(const KeptState&) = delete;
    KeptState& operator=(const KeptState&) = delete;

private:
    const std::uint16_t word_ = Get8087CW();
    const TTrunc32ExtendedFunction extended_ = Trunc32ExtendedFunction;
    const TTrunc32DoubleFunction double_ = Trunc32DoubleFunction;
    const TTrunc32SingleFunction single_ = Trunc32SingleFunction;
};

} // namespace trunc32
