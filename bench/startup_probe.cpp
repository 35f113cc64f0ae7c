// Starts a program on the X display and measures it the same way whatever it
// is: the time from the start until its window with the given title is mapped
// (the X server's MapNotify, seen through the root window, so no polling), and
// its resident memory after it has been left idle. Then ends it.
//
//   kromlo_startup_probe [--idle-ms N] TITLE PROGRAM [ARGUMENTS...]
//
// Prints one line: "startup_ms=<ms> cpu_ms=<ms> rss_kib=<KiB> pss_kib=<KiB>",
// the CPU time being the program's user and system time until it was killed.
// Exits 1 when the window does not appear within 30 seconds or the program
// ends first.

#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kMaxWait = std::chrono::seconds(30);

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

std::string Property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property) {
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    std::string value;
    if (r) {
        value.assign(static_cast<const char*>(xcb_get_property_value(r)),
                     std::size_t(xcb_get_property_value_length(r)));
        std::free(r);
    }
    return value;
}

// The value in KiB of a "Name:   123 kB" line of a /proc file, or -1.
long ProcField(const std::string& path, const std::string& name) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, name.size() + 1, name + ":") == 0)
            return std::strtol(line.c_str() + name.size() + 1, nullptr, 10);
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    int idleMs = 2000;
    int arg = 1;
    if (arg + 1 < argc && std::strcmp(argv[arg], "--idle-ms") == 0) {
        idleMs = std::atoi(argv[arg + 1]);
        arg += 2;
    }
    if (argc - arg < 2) {
        std::fprintf(stderr, "usage: %s [--idle-ms N] TITLE PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    const std::string title = argv[arg];
    char** command = argv + arg + 1;

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t netWmName = Atom(c, "_NET_WM_NAME");
    std::free(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // the mask is in force

    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(command[0], command);
        std::perror(command[0]);
        _exit(127);
    }
    if (pid < 0) {
        std::perror("fork");
        return 1;
    }

    double startupMs = -1;
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    while (startupMs < 0 && Clock::now() - start < kMaxWait) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "%s ended before its window appeared\n", command[0]);
            return 1;
        }
        xcb_generic_event_t* e = xcb_poll_for_event(c);
        if (!e) {
            poll(&fd, 1, 50);
            continue;
        }
        if ((e->response_type & 0x7F) == XCB_MAP_NOTIFY) {
            const Clock::time_point mapped = Clock::now();
            const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(e);
            if (!map->override_redirect && (Property(c, map->window, netWmName) == title ||
                                            Property(c, map->window, XCB_ATOM_WM_NAME) == title))
                startupMs = std::chrono::duration<double, std::milli>(mapped - start).count();
        }
        std::free(e);
    }
    if (startupMs < 0) {
        std::fprintf(stderr, "no window \"%s\" within %lld s\n", title.c_str(),
                     static_cast<long long>(kMaxWait.count()));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return 1;
    }

    std::this_thread::sleep_for(std::chrono::milliseconds(idleMs));
    const std::string proc = "/proc/" + std::to_string(pid);
    const long rss = ProcField(proc + "/status", "VmRSS");
    const long pss = ProcField(proc + "/smaps_rollup", "Pss");
    // Killed, the program does no work of its own on the way out (Kromlo
    // takes a termination signal as the end of the session and saves its
    // settings), so its CPU time is what the start and the idle time took.
    kill(pid, SIGKILL);
    rusage usage{};
    wait4(pid, nullptr, 0, &usage);
    const double cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    xcb_disconnect(c);
    std::printf("startup_ms=%.2f cpu_ms=%.2f rss_kib=%ld pss_kib=%ld\n", startupMs, cpuMs, rss,
                pss);
    return 0;
}
