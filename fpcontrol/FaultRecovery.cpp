#include "FaultRecovery.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ucontext.h>
#include <unistd.h>
#include <xmmintrin.h>

#include "ControlWord.h"
#include "Exception.h"

// The linker's bounds of the section that holds every assembly leaf of ours.
extern "C" const char __start_trunc32_asm[];
extern "C" const char __stop_trunc32_asm[];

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

// SA_NODEFER keeps the signal deliverable after a throw has left the handler for good.
void OnProcessorFault(int signal, siginfo_t* info, void* context)
{
    auto* interrupted = static_cast<ucontext_t*>(context);
    const auto address = static_cast<std::uintptr_t>(interrupted->uc_mcontext.gregs[REG_RIP]);
    const bool ours = InsideOurLeaves(address) && (signal == SIGILL || IsFloatingPointCode(info->si_code));
    if (!ours)
        AbortOnForeignFault(signal, info->si_code, address);

    // The kernel starts the handler on a fresh FPU state, and the throw never returns to the
    // interrupted one: load the thread's word (the user's, on the window's thread), and give SSE
    // back the interrupted MXCSR.
    if (threadHasWord)
        Reinit8087With(threadWord);
    else
        Reinit8087();
    if (interrupted->uc_mcontext.fpregs != nullptr)
        _mm_setcsr(interrupted->uc_mcontext.fpregs->mxcsr);
    throw EProcessorFault(FaultMessage(signal, info->si_code));
}

void Install(int signal)
{
    struct sigaction action {};
    action.sa_sigaction = OnProcessorFault;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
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
