#pragma once
// Runs the test build of the program (tarvo_test) once, as the launch tests
// do: from a small shell script in the test's folder, with the switches
// given in its environment, and reads back the report it writes (one line
// per alert, dialog and ending).
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testsupport {

struct ProgramRun {
    int exitCode = -1;
    std::vector<std::string> report;
};

// The texts of the alerts a run showed, in order.
inline std::vector<std::string> AlertsOf(const std::vector<std::string>& report) {
    std::vector<std::string> found;
    for (const auto& line : report)
        if (line.rfind("alert ", 0) == 0) found.push_back(line.substr(6));
    return found;
}

// Whether this machine lets a test have a user and mount namespace of its
// own (unshare), where a folder can be made small, read-only or bound
// elsewhere for one launch without touching anything outside it.
inline bool MountNamespaces() {
    static const bool work = std::system("unshare -rm true >/dev/null 2>&1") == 0;
    return work;
}

// `setup` (shell commands; a failing one ends the script) runs first, then
// the program with `seams` set and `arguments` on its command line, for at
// most 30 seconds, then `after`; the program's exit code is the run's. With
// `inNamespace`, all of it runs in a user and mount namespace of its own.
inline ProgramRun RunTestProgram(const std::filesystem::path& folder, const std::string& seams,
                                 const std::string& setup = "", const std::string& after = "",
                                 bool inNamespace = false, const std::string& arguments = "") {
    const std::filesystem::path reportFile = folder / "report.txt";
    std::filesystem::remove(reportFile);
    const std::string binary = std::string(std::getenv("TARVO_BUILD_DIR")) + "/tarvo_test";
    const std::filesystem::path script = folder / "launch.sh";
    std::ofstream(script) << "set -e\n"
                          << setup << "\nset +e\nTARVO_TEST_REPORT='" << reportFile.string() << "' " << seams
                          << " timeout 30 '" << binary << "' " << arguments << " 2>/dev/null\nstatus=$?\n"
                          << after << "\nexit $status\n";
    const std::string shell = inNamespace ? "unshare -rm sh '" : "sh '";
    const int status = std::system((shell + script.string() + "'").c_str());
    ProgramRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(reportFile);
    for (std::string line; std::getline(in, line);) run.report.push_back(line);
    return run;
}

}  // namespace testsupport
