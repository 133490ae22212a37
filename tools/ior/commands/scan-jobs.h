/* `ior scan --jobs`: several inputs scanned at once, their output written
 * as one scan after the other would write it. Each input's outcomes
 * (references, cut and refused candidates, diagnostics, in the order they
 * came) are kept until its turn, up to a cap: an input that reaches it
 * waits until the inputs before it are written. */
#ifndef IOR_SCAN_JOBS_H
#define IOR_SCAN_JOBS_H

#include <functional>

#include "commands/scan-output.h"

// One input's scan, to run on any thread, its outcomes given to the sink
// and its diagnostics to the reporter: TRUE when the input could not be
// read.
using ScanWork = std::function<bool(ScanSink &)>;

// Runs the work next() hands out (empty at the end; called in turn, never
// two at once) on jobs threads, and writes each one's outcomes to out in
// the order next() gave them. With one job, the work runs here, straight
// to out. Stops taking work once a write has failed. TRUE when some input
// could not be read.
bool scan_in_jobs(unsigned jobs, const std::function<ScanWork()> &next, ScanOutput &out);

#endif
