#include "fpcontrol/FaultRecovery.h"

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <memory>
#include <string>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>
#include <xmmintrin.h>

#include "fpcontrol/CallCheckpoint.h"
#include "fpcontrol/ControlWord.h"
#include "fpcontrol/Exception.h"
#include "fpcontrol/Extended.h"
#include "fpcontrol/ForeignCode.h"
#include "fpcontrol/InFlight.h"
#include "fpcontrol/MaskedConversions.h"
#include "fpcontrol/RoutineThread.h"

namespace trunc32 {

// The linker's bounds of the section that holds every assembly leaf of ours.
extern "C" const char __start_trunc32_asm[];
extern "C" const char __stop_trunc32_asm[];

// The leaf the handler returns into (RecoveryStub.S).
extern "C" void Trunc32RecoveryStub();

namespace {

// Where a thread without a RoutineThread publishes its calls: written by any such thread, read by
// nobody.
constinit InFlight unreadFlight{};

constexpr CallCheckpoint Unarmed()
{
    CallCheckpoint checkpoint{};
    checkpoint.flight = &unreadFlight;
    return checkpoint;
}

} // namespace

constinit thread_local CallCheckpoint trunc32_call_checkpoint = Unarmed();

namespace {

// The probe arrives at any moment, and ThreadSanitizer runs its handler at once (RoutineThread.h),
// even inside the sanitizer's own bookkeeping: the handler's path is left uninstrumented.
#define SIGNAL_PATH __attribute__((no_sanitize("thread")))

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

void WriteError(const char* text, int length)
{
    if (length > 0) {
        const ssize_t written = write(STDERR_FILENO, text, static_cast<std::size_t>(length));
        static_cast<void>(written);
    }
}

[[noreturn]] void AbortOnForeignFault(int signal, int code, std::uintptr_t address)
{
    char text[160];
    const int length = std::snprintf(text, sizeof text,
        "trunc32bench: signal %d (code %d) at %#lx, outside the x87 routines; this is a defect, aborting\n",
        signal, code, static_cast<unsigned long>(address));
    WriteError(text, length);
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
// information unwinds into the leaf's caller. A crash in a routine without that information fills
// it from the CallCheckpoint its calling leaf took, and the frame resumed is that leaf's.
struct RecoveryCheckpoint {
    std::uintptr_t stackPointer;
    std::uintptr_t resume;            // the stub's return address
    std::uint64_t rbx, rbp, r12, r13, r14, r15;
    void (*raise)(const RecoveryCheckpoint*);   // called by the stub from an ordinary frame
    std::uint32_t mxcsr;
    std::uint16_t word;
    int signal;
    int code;
    // What the raise of a routine's crash or hang names.
    std::uintptr_t pc;
    const ForeignCode* foreign;
    const void* routine;
    std::uint8_t inputType;
    unsigned char input[10];
    void (*thrower)();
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

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    default: return "SIGFPE";
    }
}

// Offsets in lower case, as tools show them; bits in upper case, as the diagnoses show them.
std::string Hex(unsigned long long value, int digits = 0)
{
    char text[24];
    if (digits == 0)
        std::snprintf(text, sizeof text, "0x%llx", value);
    else
        std::snprintf(text, sizeof text, "0x%0*llX", digits, value);
    return text;
}

// In a judge process the parent names a fatal fault from the area: the signal, the object that
// holds the faulting instruction and its offset there, and the thread's call.
SIGNAL_PATH void NoteFatalFault(int signal, std::uintptr_t address)
{
    InFlightArea* area = PublishedArea();
    if (!area)
        return;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(address), &info) != 0 && info.dli_fname && *info.dli_fname) {
        const char* slash = std::strrchr(info.dli_fname, '/');
        std::snprintf(area->fatal, sizeof area->fatal, "%s in %s+0x%lx", SignalName(signal), slash ? slash + 1 : info.dli_fname,
            static_cast<unsigned long>(address - reinterpret_cast<std::uintptr_t>(info.dli_fbase)));
    } else {
        std::snprintf(area->fatal, sizeof area->fatal, "%s at 0x%lx", SignalName(signal), static_cast<unsigned long>(address));
    }
    const std::ptrdiff_t slot = ThreadInFlight() - area->slots;
    if (slot >= 0 && slot < static_cast<std::ptrdiff_t>(InFlightSlots))
        area->culprit.store(static_cast<std::int32_t>(slot));
}

[[noreturn]] void RaiseCrashed(const RecoveryCheckpoint* checkpoint)
{
    throw RoutineCrashed(std::string("crashed: ") + SignalName(checkpoint->signal) + " at " + checkpoint->foreign->file + "+"
        + Hex(checkpoint->pc - checkpoint->foreign->base));
}

// The routine as its object exports it (demangled), or its address in its file.
std::string RoutineName(const RecoveryCheckpoint& checkpoint)
{
    Dl_info info{};
    if (dladdr(checkpoint.routine, &info) != 0 && info.dli_sname != nullptr && info.dli_saddr == checkpoint.routine) {
        int status = 0;
        const std::unique_ptr<char, decltype(&std::free)> demangled(
            abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status), &std::free);
        return status == 0 && demangled ? demangled.get() : info.dli_sname;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(checkpoint.routine);
    if (const ForeignCode* code = ForeignCodeAt(address))
        return std::string("the routine at ") + code->file + "+" + Hex(address - code->base);
    return "the routine at " + Hex(address);
}

// The input as a decimal and its bits, as the diagnoses write it.
std::string InputText(const RecoveryCheckpoint& checkpoint)
{
    Extended x;
    std::string bits;
    if (checkpoint.inputType == 0) {
        std::memcpy(&x.significand, checkpoint.input, 8);
        std::memcpy(&x.signExponent, checkpoint.input + 8, 2);
        bits = Hex(x.signExponent, 4) + Hex(x.significand, 16).substr(2);
    } else if (checkpoint.inputType == 1) {
        double d;
        std::memcpy(&d, checkpoint.input, 8);
        x = ExtendedFromDouble(d);
        bits = Hex(std::bit_cast<std::uint64_t>(d), 16);
    } else {
        float f;
        std::memcpy(&f, checkpoint.input, 4);
        x = ExtendedFromSingle(f);
        bits = Hex(std::bit_cast<std::uint32_t>(f), 8);
    }
    const bool negative = (x.signExponent & 0x8000) != 0;
    std::string decimal;
    if ((x.signExponent & 0x7FFF) == 0x7FFF)
        decimal = (x.significand << 1) == 0 ? (negative ? "-Inf" : "+Inf") : "NaN";
    else if ((x.signExponent & 0x7FFF) != 0 && (x.significand >> 63) == 0)
        decimal = "unnormal";
    else
        decimal = MaskedScientific(x, checkpoint.inputType == 0 ? 20 : checkpoint.inputType == 1 ? 16 : 8);
    return decimal + " (" + bits + ")";
}

[[noreturn]] void RaiseNoReturn(const RecoveryCheckpoint* checkpoint)
{
    throw RoutineCrashed("no return from " + RoutineName(*checkpoint) + " on input " + InputText(*checkpoint));
}

void RaiseThrown(const RecoveryCheckpoint* checkpoint) { checkpoint->thrower(); }

// A call left at its checkpoint (or by a fault in our leaves while one was armed) is over too: its
// InFlight's count goes even, as the leaf's disarming would have made it.
SIGNAL_PATH void Disarm()
{
    std::atomic_ref(trunc32_call_checkpoint.stackPointer).store(0, std::memory_order_relaxed);
    std::atomic_ref calls(trunc32_call_checkpoint.flight->calls);
    if (const std::uint64_t count = calls.load(std::memory_order_relaxed); (count & 1) != 0)
        calls.store(count + 1, std::memory_order_relaxed);
}

// Fills the thread's recovery from the call's checkpoint and disarms it: the stub will resume
// in the leaf that called the routine.
SIGNAL_PATH RecoveryCheckpoint& FromCall(void (*raise)(const RecoveryCheckpoint*))
{
    const CallCheckpoint& call = trunc32_call_checkpoint;
    RecoveryCheckpoint& checkpoint = threadCheckpoint;
    checkpoint.stackPointer = call.stackPointer;
    checkpoint.resume = call.resume;
    checkpoint.rbx = call.rbx;
    checkpoint.rbp = call.rbp;
    checkpoint.r12 = call.r12;
    checkpoint.r13 = call.r13;
    checkpoint.r14 = call.r14;
    checkpoint.r15 = call.r15;
    checkpoint.raise = raise;
    checkpoint.mxcsr = call.mxcsr;
    checkpoint.word = call.word;
    checkpoint.routine = call.routine;
    checkpoint.inputType = call.inputType;
    std::memcpy(checkpoint.input, call.input, call.inputType == 0 ? 10 : call.inputType == 1 ? 8 : 4);
    Disarm();
    return checkpoint;
}

SIGNAL_PATH void ResumeInStub(greg_t* registers, RecoveryCheckpoint& checkpoint)
{
    registers[REG_RSP] = static_cast<greg_t>(checkpoint.stackPointer);
    registers[REG_RDI] = reinterpret_cast<greg_t>(&checkpoint);
    registers[REG_RIP] = reinterpret_cast<greg_t>(&Trunc32RecoveryStub);
}

SIGNAL_PATH bool CallUnderWay() { return std::atomic_ref(trunc32_call_checkpoint.stackPointer).load(std::memory_order_relaxed) != 0; }

SIGNAL_PATH std::int64_t MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The watchdog's probe: a call whose progress word and arming have not moved for the limit is
// interrupted, once the program counter lies in the routine's code; elsewhere the next probe
// tries again.
SIGNAL_PATH void OnProbe(greg_t* registers)
{
    CallCheckpoint& call = trunc32_call_checkpoint;
    if (!CallUnderWay())
        return;
    const std::int64_t now = MonotonicNanoseconds();
    std::uint32_t progress;
    std::memcpy(&progress, call.progress, sizeof progress);
    // For a supervisor, which sees a sweep that arms once move by this alone.
    std::atomic_ref(call.flight->progress).store(progress, std::memory_order_relaxed);
    if (call.stalledSince == 0 || call.seenArms != call.arms || call.seenProgress != progress) {
        call.seenArms = call.arms;
        call.seenProgress = progress;
        call.stalledSince = now;
        return;
    }
    if (now - call.stalledSince < NoReturnLimit::Nanoseconds())
        return;
    const auto address = static_cast<std::uintptr_t>(registers[REG_RIP]);
    if (ForeignCodeAt(address) == nullptr)
        return;
    call.stalledSince = 0;
    RecoveryCheckpoint& checkpoint = FromCall(RaiseNoReturn);
    checkpoint.pc = address;
    ResumeInStub(registers, checkpoint);
}

struct sigaction previousSegv {};
struct sigaction previousBus {};

// Throwing out of a handler would leave the signal blocked wherever a wrapper of the handler
// blocks it: the handler returns instead, into the stub, which raises from an ordinary frame.
SIGNAL_PATH void OnProcessorFault(int signal, siginfo_t* info, void* context)
{
    auto* interrupted = static_cast<ucontext_t*>(context);
    greg_t* registers = interrupted->uc_mcontext.gregs;
    if (signal == WatchdogSignal && info->si_code == SI_TKILL && info->si_pid == getpid()) {
        OnProbe(registers);
        return;
    }
    const auto address = static_cast<std::uintptr_t>(registers[REG_RIP]);

    // A routine without call-frame information: back to the leaf that called it.
    if (const ForeignCode* foreign = ForeignCodeAt(address); foreign != nullptr && CallUnderWay()) {
        const bool refusal = signal == SIGFPE && info->si_code == FPE_FLTINV;
        RecoveryCheckpoint& checkpoint = FromCall(refusal ? RaiseProcessorFault : RaiseCrashed);
        checkpoint.signal = signal;
        checkpoint.code = info->si_code;
        checkpoint.pc = address;
        checkpoint.foreign = foreign;
        ResumeInStub(registers, checkpoint);
        return;
    }

    const bool ours = InsideOurLeaves(address) && (signal == SIGILL || (signal == SIGFPE && IsFloatingPointCode(info->si_code)));
    if (!ours) {
        // A stray access stays what it was: the action before ours runs on the retried access, or,
        // for a signal another process sent, on the same signal sent again.
        if (signal == SIGSEGV || signal == SIGBUS) {
            char text[160];
            WriteError(text, std::snprintf(text, sizeof text, "trunc32bench: %s at 0x%lx, outside the routines under test\n",
                SignalName(signal), static_cast<unsigned long>(address)));
            if (info->si_code > 0)
                NoteFatalFault(signal, address);
            sigaction(signal, signal == SIGSEGV ? &previousSegv : &previousBus, nullptr);
            if (info->si_code <= 0)
                raise(signal);
            return;
        }
        AbortOnForeignFault(signal, info->si_code, address);
    }

    // The fault leaves the leaf that armed a call, if one did.
    Disarm();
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
    ResumeInStub(registers, checkpoint);
}

void Install(int signal, struct sigaction* previous = nullptr)
{
    struct sigaction action {};
    action.sa_sigaction = OnProcessorFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, previous);
}

} // namespace

// Resumes the stub on checkpoint (RecoveryStub.S).
extern "C" [[noreturn]] void Trunc32ResumeOnCheckpoint(void* checkpoint);

void StartFloatingPointControl()
{
    Reinit8087();
    Install(SIGFPE);
    Install(SIGILL);
    Install(SIGSEGV, &previousSegv);
    Install(SIGBUS, &previousBus);
    static const RoutineThread starting;
}

void LeaveRoutineCall(void (*thrower)())
{
    if (!CallUnderWay())
        return;
    RecoveryCheckpoint& checkpoint = FromCall(RaiseThrown);
    checkpoint.thrower = thrower;
    Trunc32ResumeOnCheckpoint(&checkpoint);
}

void EndRoutineCall() { Disarm(); }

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
