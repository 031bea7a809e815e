#pragma once

// Floating-point control at process start: Reinit8087 once, then the handler that turns a
// processor fault inside the project's assembly leaves into an EProcessorFault. The handler runs
// Reinit8087 before it throws, so the catcher finds Default8087CW in force and an empty register
// stack. Call before anything else, once per process.
void StartFloatingPointControl();
