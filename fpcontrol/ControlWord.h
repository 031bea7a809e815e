#pragma once

#include <cstdint>

namespace trunc32 {

// The x87 control word as process-wide state. Default8087CW always holds the word last loaded
// through Set8087CW, which is the word of the user's current precision and rounding selection;
// the fault recovery loads it back after every processor fault.
extern "C" {
extern std::uint16_t Default8087CW;

// The control word as the unit stores it, without waiting for pending exceptions (FNSTCW).
std::uint16_t Get8087CW();

// Records word in Default8087CW, clears the exception flags (FNCLEX), then loads it (FLDCW).
void Set8087CW(std::uint16_t word);

// Reinitialises the unit (FNINIT), waits (FWAIT) and loads Default8087CW.
void Reinit8087();

// Reinitialises the unit and loads word, leaving Default8087CW as it is.
void Reinit8087With(std::uint16_t word);

// A fresh unit under word and MXCSR := mxcsr: how a worker thread takes its own setting without
// touching the process-wide default.
void LoadThreadControl(std::uint16_t word, std::uint32_t mxcsr);
}

// Replace the precision-control field (bits 8-9) of the word in force by pc.
void SetPrecisionMode(std::uint16_t pc);

// Replace the rounding-control field (bits 10-11) of the word in force by rc.
void SetRoundMode(std::uint16_t rc);

} // namespace trunc32
