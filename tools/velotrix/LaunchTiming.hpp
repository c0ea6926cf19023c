#pragma once

// `velotrix --launch-timing`: prints when the first frames of launch are drawn, for
// bench/LaunchBench. Kept apart from the program's own options.
namespace launch_timing {

// Whether argv[1] asks for launch timing (`--launch-timing`, or `--launch-timing=guide` to
// stop at the guide's first frame, for counting what launch itself costs, e.g. under
// valgrind or perf stat); if so it is taken out of argv. Call first
// thing in main: the time of the call is the "main" time.
bool claim(int& argc, char** argv);

// Watches every turn of the main run loop from now on: the first frame with the first-run
// guide on screen is drawn and its time printed ("guide <ns>"), the guide's start button
// is pressed, the first frame with the main tab bar is drawn and printed ("tab <ns>"),
// then the loop quits. Times are CLOCK_MONOTONIC nanoseconds; "main <ns>" is printed now.
void start();

}  // namespace launch_timing
