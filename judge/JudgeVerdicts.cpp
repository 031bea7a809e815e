/*
 * Puts a child's failure into words: the cause from its wait status or memory limit, the input
 * from its slot, and one sentence made of both as the exception's message.
 */
#include "judge/JudgeVerdicts.h"

#include <sys/wait.h>

#include <cstring>

#include "validation/Diagnosis.h"

namespace trunc32 {

std::string EndCause(int waitStatus)
{
    if (WIFSIGNALED(waitStatus)) {
        const char* name = sigabbrev_np(WTERMSIG(waitStatus));
        return "killed by " + (name ? "SIG" + std::string(name) : "signal " + std::to_string(WTERMSIG(waitStatus)));
    }
    return "ended the judge with exit status " + std::to_string(WEXITSTATUS(waitStatus));
}

std::string OutOfMemoryCause(std::uint64_t limitBytes)
{
    if (limitBytes == 0)
        return "ran out of memory";
    // Shifting by 20 turns bytes into whole MiB: 4294967296 gives 4096.
    return "ran out of memory under the judge's limit of " + std::to_string(limitBytes >> 20) + " MiB";
}

void NameInput(JudgeVerdict& verdict, const InFlight& slot)
{
    // A type byte past the last input type names no input, so the verdict stays without one.
    if (slot.type > static_cast<std::uint8_t>(InputType::Single))
        return;
    verdict.type = static_cast<InputType>(slot.type);
    WithValueType(*verdict.type, [&]<class T>() {
        T x{};
        // An Extended holds 10 bytes of value; the rest of its size is padding.
        std::memcpy(static_cast<void*>(&x), slot.input, sizeof(T) == sizeof(Extended) ? 10 : sizeof(T));
        verdict.inputBits = BitsText(x);
        verdict.input = DecimalText(x);
    });
}

std::string VerdictSentence(const JudgeVerdict& verdict)
{
    std::string sentence = verdict.cause;
    if (verdict.type)
        sentence += " on input " + verdict.input + " (" + verdict.inputBits + ")";
    if (verdict.during == "loading")
        sentence += " while loading";
    return sentence;
}

// The base is built first, so the sentence is made before the verdict is moved.
RoutineFailed::RoutineFailed(JudgeVerdict verdict) : Exception(VerdictSentence(verdict)), verdict_(std::move(verdict)) {}

} // namespace trunc32
