#include "support/ProgramRuns.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#if TARVO_BENCH_XCB
#include <xcb/xcb.h>
#endif

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// This process's environment with the extra entries in place of those of
// the same name.
std::vector<std::string> environment(const std::vector<std::string>& extraEnv) {
    std::vector<std::string> env = extraEnv;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const auto named = [&](const std::string& extra) {
            const size_t name = extra.find('=') + 1;
            return entry.compare(0, name, extra, 0, name) == 0;
        };
        if (std::none_of(extraEnv.begin(), extraEnv.end(), named)) env.push_back(entry);
    }
    return env;
}

std::vector<char*> pointers(const std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (const auto& text : texts) result.push_back(const_cast<char*>(text.c_str()));
    result.push_back(nullptr);
    return result;
}

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

double peakMB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    fail("no VmHWM for process " + std::to_string(pid));
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
    const auto env = environment(extraEnv);
    auto argv = pointers(args);
    auto envp = pointers(env);
    const pid_t pid = fork();
    if (pid < 0) fail("cannot fork");
    if (pid == 0) {
        // Traced, so that its exit stops it while its memory is still there.
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    // The first stop comes once the exec has replaced this process's image
    // with the program's: its start.
    if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) fail("cannot start " + args[0]);
    const auto start = Clock::now();
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
    ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    ProgramRun run;
    for (;;) {
        if (waitpid(pid, &status, 0) != pid) fail("lost " + args[0]);
        if (WIFEXITED(status) || WIFSIGNALED(status)) break;
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            run.ms = msSince(start);
            run.peakMB = peakMB(pid);
            ptrace(PTRACE_CONT, pid, nullptr, nullptr);
            continue;
        }
        // Any other stop is a signal for the program: pass it on.
        ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(intptr_t(WSTOPSIG(status))));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(args[0] + " failed (status " + std::to_string(status) + ")");
    return run;
}

// ---- first frames -------------------------------------------------------------

#if TARVO_BENCH_XCB

struct XDisplay::Impl {
    pid_t server = 0;  // the private Xvfb, when this object started one
    std::string name;
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;

    struct Shown {
        xcb_window_t window = 0;
        int width = 0, height = 0;
    };
    // A viewable top-level window the size of a main window, if any.
    Shown mappedWindow() {
        Shown shown;
        auto* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
        if (!tree) return shown;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        const int count = xcb_query_tree_children_length(tree);
        std::vector<xcb_get_window_attributes_cookie_t> attributes;
        std::vector<xcb_get_geometry_cookie_t> geometries;
        for (int i = 0; i < count; ++i) {
            attributes.push_back(xcb_get_window_attributes(connection, children[i]));
            geometries.push_back(xcb_get_geometry(connection, children[i]));
        }
        for (int i = 0; i < count; ++i) {
            auto* a = xcb_get_window_attributes_reply(connection, attributes[size_t(i)], nullptr);
            auto* g = xcb_get_geometry_reply(connection, geometries[size_t(i)], nullptr);
            if (a && g && !shown.window && a->map_state == XCB_MAP_STATE_VIEWABLE && g->width >= 600 &&
                g->height >= 400)
                shown = {children[i], g->width, g->height};
            std::free(a);
            std::free(g);
        }
        std::free(tree);
        return shown;
    }
    // Whether a column through the lower half of the window shows the tint.
    bool showsTint(const Shown& shown, uint32_t tint) {
        const int top = shown.height * 45 / 100, height = shown.height * 40 / 100;
        auto* image = xcb_get_image_reply(
            connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, shown.window, int16_t(shown.width / 2),
                          int16_t(top), 1, uint16_t(height), ~0u),
            nullptr);
        if (!image) return false;
        bool found = false;
        const int bytes = xcb_get_image_data_length(image);
        const uint8_t* data = xcb_get_image_data(image);
        if (image->depth >= 24 && bytes >= height * 4) {
            for (int i = 0; i < height && !found; ++i) {
                uint32_t pixel = 0;
                std::memcpy(&pixel, data + i * 4, 4);
                found = (pixel & 0xFFFFFF) == tint;
            }
        }
        std::free(image);
        return found;
    }
};

std::unique_ptr<XDisplay> XDisplay::Open() {
    auto impl = std::make_unique<Impl>();
    const char* display = std::getenv("DISPLAY");
    if (display && *display) {
        impl->name = display;
    } else {
        // A private Xvfb on a free display number, which it writes to the pipe.
        int fds[2];
        if (pipe(fds) != 0) return nullptr;
        const std::string fd = std::to_string(fds[1]);
        const std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", "1280x1024x24",
                                               "-nolisten", "tcp", "-br"};
        auto argv = pointers(args);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawnp(&impl->server, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        char c;
        while (spawned == 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (spawned != 0 || number.empty()) {
            if (spawned == 0) {
                kill(impl->server, SIGTERM);
                waitpid(impl->server, nullptr, 0);
            }
            return nullptr;
        }
        impl->name = ":" + number;
    }
    impl->connection = xcb_connect(impl->name.c_str(), nullptr);
    if (xcb_connection_has_error(impl->connection)) {
        xcb_disconnect(impl->connection);
        impl->connection = nullptr;
        return std::unique_ptr<XDisplay>(new XDisplay(std::move(impl)));  // stops the server
    }
    impl->root = xcb_setup_roots_iterator(xcb_get_setup(impl->connection)).data->root;
    return std::unique_ptr<XDisplay>(new XDisplay(std::move(impl)));
}

XDisplay::XDisplay(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

XDisplay::~XDisplay() {
    if (d->connection) xcb_disconnect(d->connection);
    if (d->server > 0) {
        kill(d->server, SIGTERM);
        waitpid(d->server, nullptr, 0);
    }
}

std::string XDisplay::environment() const { return "DISPLAY=" + d->name; }

XDisplay::Frame XDisplay::FirstFrame(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
                                     uint32_t rowTint) {
    if (!d->connection) fail("no connection to the X display " + d->name);
    if (d->mappedWindow().window) fail("a window is already shown on " + d->name);
    const auto env = ::environment(extraEnv);
    auto argv = pointers(args);
    auto envp = pointers(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const auto start = Clock::now();
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) fail("cannot start " + args[0]);
    posix_spawn_file_actions_destroy(&actions);
    Frame frame;
    Impl::Shown shown;
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) fail(args[0] + " ended before its first frame");
        if (msSince(start) > 60000) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            fail(args[0] + " showed no rows within a minute");
        }
        if (!shown.window) {
            shown = d->mappedWindow();
            if (shown.window) frame.mappedMs = msSince(start);
        }
        if (shown.window && d->showsTint(shown, rowTint)) {
            frame.rowsMs = msSince(start);
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    while (d->mappedWindow().window) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return frame;
}

#else

struct XDisplay::Impl {};
std::unique_ptr<XDisplay> XDisplay::Open() { return nullptr; }
XDisplay::XDisplay(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
XDisplay::~XDisplay() = default;
std::string XDisplay::environment() const { return {}; }
XDisplay::Frame XDisplay::FirstFrame(const std::vector<std::string>&, const std::vector<std::string>&, uint32_t) {
    return {};
}

#endif
