#include "fpcontrol/FaultRecovery.h"

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ucontext.h>
#include <unistd.h>
#include <xmmintrin.h>

#include "fpcontrol/ControlWord.h"
#include "fpcontrol/Exception.h"

namespace trunc32 {

// The linker's bounds of the section that holds every assembly leaf of ours.
extern "C" const char __start_trunc32_asm[];
extern "C" const char __stop_trunc32_asm[];

// The leaf the handler returns into (RecoveryStub.S).
extern "C" void Trunc32RecoveryStub();

namespace {

// Plain thread-locals, so that the handler reads them without any initialisation of its own.
thread_local constinit bool threadHasWord = false;
thread_local constinit std::uint16_t threadWord = 0;

bool InsideOurLeaves(std::uintptr_t address)
{
    return address >= reinterpret_cast<std::uintptr_t>(__start_trunc32_asm)
        && address < reinterpret_cast<std::uintptr_t>(__stop_trunc32_asm);
}

bool IsFloatingPointCode(int code)
{
    switch (code) {
    case FPE_FLTINV: case FPE_FLTDIV: case FPE_FLTOVF: case FPE_FLTUND: case FPE_FLTRES: case FPE_FLTSUB:
        return true;
    default:
        return false;
    }
}

[[noreturn]] void AbortOnForeignFault(int signal, int code, std::uintptr_t address)
{
    char text[160];
    const int length = std::snprintf(text, sizeof text,
        "trunc32bench: signal %d (code %d) at %#lx, outside the x87 routines; this is a defect, aborting\n",
        signal, code, static_cast<unsigned long>(address));
    if (length > 0) {
        const ssize_t written = write(STDERR_FILENO, text, static_cast<std::size_t>(length));
        static_cast<void>(written);
    }
    std::abort();
}

// The message of the error a floating-point fault of this si_code becomes.
const char* FaultMessage(int signal, int code)
{
    if (signal == SIGILL)
        return "Illegal instruction: the processor does not support an instruction of this routine";
    switch (code) {
    case FPE_FLTINV: return "Invalid floating point operation";
    case FPE_FLTDIV: return "Floating point division by zero";
    case FPE_FLTOVF: return "Floating point overflow";
    case FPE_FLTUND: return "Floating point underflow";
    case FPE_FLTRES: return "Floating point inexact result";
    default: return "Floating point error";
    }
}

// Where the recovery stub resumes after a fault, and what it puts back there. A fault in one of
// our leaves fills it from the interrupted context: the faulting frame itself, whose call-frame
// information unwinds into the leaf's caller. A checkpoint taken before a call into code without
// that information can be handed to the same stub.
struct RecoveryCheckpoint {
    std::uintptr_t stackPointer;
    std::uintptr_t resume;            // the stub's return address
    std::uint64_t rbx, rbp, r12, r13, r14, r15;
    void (*raise)(const RecoveryCheckpoint*);   // called by the stub from an ordinary frame
    std::uint32_t mxcsr;
    std::uint16_t word;
    int signal;
    int code;
};
// RecoveryStub.S reads these offsets.
static_assert(offsetof(RecoveryCheckpoint, stackPointer) == 0 && offsetof(RecoveryCheckpoint, resume) == 8);
static_assert(offsetof(RecoveryCheckpoint, rbx) == 16 && offsetof(RecoveryCheckpoint, r15) == 56);
static_assert(offsetof(RecoveryCheckpoint, raise) == 64 && offsetof(RecoveryCheckpoint, mxcsr) == 72);
static_assert(offsetof(RecoveryCheckpoint, word) == 76);

thread_local constinit RecoveryCheckpoint threadCheckpoint{};

[[noreturn]] void RaiseProcessorFault(const RecoveryCheckpoint* checkpoint)
{
    throw EProcessorFault(FaultMessage(checkpoint->signal, checkpoint->code));
}

// Throwing out of a handler would leave the signal blocked wherever a wrapper of the handler
// blocks it: the handler returns instead, into the stub, which raises from an ordinary frame.
void OnProcessorFault(int signal, siginfo_t* info, void* context)
{
    auto* interrupted = static_cast<ucontext_t*>(context);
    greg_t* registers = interrupted->uc_mcontext.gregs;
    const auto address = static_cast<std::uintptr_t>(registers[REG_RIP]);
    const bool ours = InsideOurLeaves(address) && (signal == SIGILL || IsFloatingPointCode(info->si_code));
    if (!ours)
        AbortOnForeignFault(signal, info->si_code, address);

    // The stub puts a fresh x87 under the thread's word (the user's, on the window's thread), and
    // gives SSE back the interrupted MXCSR.
    RecoveryCheckpoint& checkpoint = threadCheckpoint;
    checkpoint.stackPointer = static_cast<std::uintptr_t>(registers[REG_RSP]);
    checkpoint.resume = address;
    checkpoint.rbx = static_cast<std::uint64_t>(registers[REG_RBX]);
    checkpoint.rbp = static_cast<std::uint64_t>(registers[REG_RBP]);
    checkpoint.r12 = static_cast<std::uint64_t>(registers[REG_R12]);
    checkpoint.r13 = static_cast<std::uint64_t>(registers[REG_R13]);
    checkpoint.r14 = static_cast<std::uint64_t>(registers[REG_R14]);
    checkpoint.r15 = static_cast<std::uint64_t>(registers[REG_R15]);
    checkpoint.raise = RaiseProcessorFault;
    checkpoint.mxcsr = interrupted->uc_mcontext.fpregs != nullptr ? interrupted->uc_mcontext.fpregs->mxcsr : _mm_getcsr();
    checkpoint.word = threadHasWord ? threadWord : Default8087CW;
    checkpoint.signal = signal;
    checkpoint.code = info->si_code;

    registers[REG_RSP] = static_cast<greg_t>(checkpoint.stackPointer);
    registers[REG_RDI] = reinterpret_cast<greg_t>(&checkpoint);
    registers[REG_RIP] = reinterpret_cast<greg_t>(&Trunc32RecoveryStub);
}

void Install(int signal)
{
    struct sigaction action {};
    action.sa_sigaction = OnProcessorFault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

} // namespace

void StartFloatingPointControl()
{
    Reinit8087();
    Install(SIGFPE);
    Install(SIGILL);
}

ThreadRecoveryWord::ThreadRecoveryWord(std::uint16_t word) : hadWord_(threadHasWord), previous_(threadWord)
{
    threadWord = word;
    threadHasWord = true;
}

ThreadRecoveryWord::~ThreadRecoveryWord()
{
    threadWord = previous_;
    threadHasWord = hadWord_;
}

} // namespace trunc32
