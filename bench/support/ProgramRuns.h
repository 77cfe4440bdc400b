#pragma once
// Runs of another program for the benchmarks, measured from outside it:
// - RunProgram: to its end, with its own wall time and its own peak memory;
// - FirstFrame: on an X display, until its first frame shows list rows.
// Each aborts the benchmark when the program fails, so a broken run is
// never counted.
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ProgramRun {
    // From the program's start (its exec) to the moment it begins to exit.
    double ms = 0;
    // Its own resident peak (VmHWM), read at that moment. A peak taken from
    // wait4 would not do: the kernel carries the peak of the process that
    // spawned it over the exec.
    double peakMB = 0;
};

// Runs `args` (args[0] a path) with the environment of this process, in
// which the entries of `extraEnv` ("NAME=value") replace those of the same
// name. Its standard output and error go to /dev/null.
ProgramRun RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv);

// An X display for the first-frame runs: the one DISPLAY names, or else a
// private Xvfb started here (and stopped with this object).
class XDisplay {
public:
    // Nil when there is neither (the benchmark then says so).
    static std::unique_ptr<XDisplay> Open();
    ~XDisplay();
    // "DISPLAY=:n", for the programs' environment.
    std::string environment() const;

    struct Frame {
        // From the program's start: its main window mapped, and the first
        // frame that shows list rows (a pixel of the row tint in the lower
        // half of the window). The time between them is a blank window.
        double mappedMs = 0;
        double rowsMs = 0;
    };
    // Starts the program, watches its window until a frame shows the tint
    // 0xRRGGBB of list rows, then ends it (SIGTERM) and waits until its
    // window has gone. Aborts after a minute without such a frame.
    Frame FirstFrame(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
                     uint32_t rowTint);

    struct Impl;

private:
    explicit XDisplay(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};
