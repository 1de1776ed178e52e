// Start-up of the tool as a user sees it, watched from outside at the X server:
// for each program, spawn -> its top-level window mapped (the MapNotify of the
// window whose _NET_WM_PID is the program's), spawn -> painting settled (the
// last DAMAGE event on that window before none comes for --settle ms), and its
// resident memory (VmRSS) once painting has settled; then the program is ended.
// Beside the tool run a bare Qt window of the same size (bench_bare_window) and
// the same bare window showing one label, interleaved, and any --compare program.
// Nothing runs inside the programs watched: what is timed is what the server saw.
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <map>
#include <memory>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Passed to every spawned program, so the variables main() sets with setenv() reach them.
extern char **environ;

namespace {

// The defaults named here, 20 runs and 300 ms, are set in main() and have to be changed in both
// places.
const char kHelp[] =
    "Usage: bench_startup [options]\n"
    "Start-up of korva410 as the X server sees it, beside a bare Qt window of the same size and the\n"
    "same bare window with one label: spawn to window mapped, spawn to painting settled, resident\n"
    "memory once painted. The programs run interleaved, each ended before the next starts; medians,\n"
    "extremes and the ratios are printed.\n"
    "\n"
    "Options:\n"
    "  --runs <n>             runs of each program (default 20), after one of each not counted\n"
    "  --settle <ms>          painting has settled when no damage came for <ms> (default 300)\n"
    "  --tool <name>=<path>   a build of the window program to time (repeatable; default: this\n"
    "                         build's korva410 as \"tool\"), e.g. --tool before=old/korva410\n"
    "  --compare <name>=<cmd> another program to set the tools beside (repeatable; <cmd> is split\n"
    "                         at blanks); the ratio of each tool to it is printed too\n"
    "  --display              use the display in $DISPLAY instead of starting an Xvfb of its own\n"
    "                         (a window manager's frame is followed to the program's own window)\n"
    "  -h, --help             this text\n"
    "\n"
    "The tool is given a simulated module's pseudo-terminal (korva410-sim) as its port, and every\n"
    "program a fresh empty configuration folder. Build with -DCMAKE_BUILD_TYPE=Release and run it on\n"
    "a quiet machine; the load average before and after is printed.\n";

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Blanks in a row give no empty words, and there is no quoting: a word cannot contain a blank.
std::vector<std::string> splitAtBlanks(const std::string &text)
{
    std::vector<std::string> words;
    std::string word;
    // The added blank ends the last word, which would otherwise never be stored.
    for (const char c : text + ' ') {
        if (c == ' ') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

// Starts argv[0] with argv; its standard output goes to outFd (or /dev/null
// when -1), a pipe's write end given as childFd when passFd >= 0.
pid_t spawnProgram(const std::vector<std::string> &argv, int outFd = -1, int passFd = -1, int childFd = -1)
{
    // These pointers refer to the strings in argv, which therefore has to live until the spawn
    // below has returned. The list ends with a null pointer, as the exec family requires.
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A descriptor made by dup2 stays open across exec, while the pipe ends from startHelper() are
    // close-on-exec: the child keeps just the copy made for it.
    if (outFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (passFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, passFd, childFd);
    pid_t pid = 0;
    // The error number is the return value, not errno. A name without a slash is looked up in
    // PATH.
    const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) {
        std::fprintf(stderr, "cannot start %s: %s\n", args[0], std::strerror(failed));
        return -1;
    }
    return pid;
}

// Asks the program to end and waits, without a time limit, until it has, so that the next one does
// not start beside it.
void endProgram(pid_t pid)
{
    // A failed spawn leaves -1 here, and kill() with -1 would signal every process the user may
    // signal; 0 would mean the bench's own process group.
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// One line from fd, waiting at most timeoutMs.
std::optional<std::string> readLine(int fd, int timeoutMs)
{
    std::string line;
    // The limit covers the whole line, not each byte. When poll() times out or is interrupted, the
    // loop checks the clock again.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (::poll(&p, 1, int(std::max<long long>(left, 0))) <= 0)
            continue;
        char c = 0;
        // End of file or a read error gives no line, even when some characters have already
        // arrived.
        if (::read(fd, &c, 1) != 1)
            return std::nullopt;
        if (c == '\n')
            return line;
        line += c;
    }
    return std::nullopt;
}

// A program run in the background for the whole bench, with the first line it
// prints (a display number, a device path).
struct Helper {
    // Negative until a start succeeds; endProgram() then does nothing.
    pid_t pid = -1;
    std::string firstLine;
    // The helper ends with its scope. A copy of this struct would end the same process twice.
    ~Helper() { endProgram(pid); }
};

// Starts a helper and waits up to ten seconds for its first line. When no line comes the function
// fails, but the pid stays in helper, whose destructor ends the process.
bool startHelper(Helper &helper, std::vector<std::string> argv, bool displayFd)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    constexpr int kChildFd = 9;
    if (displayFd) {
        // The X server picks a free display number itself and writes it to this descriptor once it
        // is ready, so the line also tells when clients may connect. The option goes right after
        // the program name.
        argv.insert(argv.begin() + 1, {"-displayfd", std::to_string(kChildFd)});
        helper.pid = spawnProgram(argv, -1, fds[1], kChildFd);
    } else {
        helper.pid = spawnProgram(argv, fds[1]);
    }
    ::close(fds[1]);
    // The parent's write end has been closed above; otherwise a helper that dies without printing
    // would give no end of file and the full ten seconds would pass.
    const std::optional<std::string> line = helper.pid > 0 ? readLine(fds[0], 10000) : std::nullopt;
    ::close(fds[0]);
    if (!line) {
        std::fprintf(stderr, "%s printed nothing\n", argv[0].c_str());
        return false;
    }
    helper.firstLine = *line;
    return true;
}

// Resident memory in KiB, or -1 when the process has no status file or no VmRSS line. The program
// must still be running.
long long residentKiB(pid_t pid)
{
    std::FILE *status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!status)
        return -1;
    char line[256];
    long long kib = -1;
    while (std::fgets(line, sizeof line, status)) {
        // atoll() skips the blanks and stops at the unit: "VmRSS:   51200 kB" gives 51200, which
        // watch() turns into 50 MiB.
        if (std::strncmp(line, "VmRSS:", 6) == 0)
            kib = std::atoll(line + 6);
    }
    std::fclose(status);
    return kib;
}

// The first three fields of the file, or "?" when they cannot be read.
std::string loadAverage()
{
    std::FILE *file = std::fopen("/proc/loadavg", "r");
    char text[128] = {};
    if (file) {
        if (!std::fgets(text, sizeof text, file))
            text[0] = 0;
        std::fclose(file);
    }
    const std::vector<std::string> fields = splitAtBlanks(text);
    return fields.size() >= 3 ? fields[0] + " " + fields[1] + " " + fields[2] : "?";
}

// The X server as an observer: top-level windows as they are created, mapped
// and drawn on.
class ServerWatch
{
public:
    bool connect(const std::string &display)
    {
        // xcb_connect() returns an object even when it fails; the error has to be asked for, and
        // the destructor disconnects in either case.
        m_connection = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(m_connection)) {
            std::fprintf(stderr, "cannot connect to the display %s\n", display.c_str());
            return false;
        }
        // This reply belongs to the connection and must not be freed, unlike the other replies
        // here.
        const xcb_query_extension_reply_t *damage = xcb_get_extension_data(m_connection, &xcb_damage_id);
        if (!damage || !damage->present) {
            std::fprintf(stderr, "the display %s has no DAMAGE extension\n", display.c_str());
            return false;
        }
        // Each server assigns extension events their numbers, so the DAMAGE event's code is known
        // only at run time.
        m_damageNotify = uint8_t(damage->first_event + XCB_DAMAGE_NOTIFY);
        // The extension expects the version to be agreed on before its other requests; the answer
        // itself is not used.
        free(xcb_damage_query_version_reply(m_connection, xcb_damage_query_version(m_connection, 1, 1), nullptr));
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        // Reports the creation and mapping of the root window's direct children, the top-level
        // windows. Just the first screen's root is watched.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        // The 11 is the length of the name, and the 0 before it has the server create the atom if
        // no client has used it yet, as on a freshly started server.
        xcb_intern_atom_reply_t *atom =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, 11, "_NET_WM_PID"), nullptr);
        m_pidAtom = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(atom);
        xcb_flush(m_connection);
        return true;
    }
    ~ServerWatch()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    // Both times count from the spawn of the program.
    struct Figures {
        double mappedMs = 0, paintedMs = 0, residentMiB = 0;
    };

    // Watches pid, spawned at started: until its window is mapped and no
    // damage has come for settleMs. Empty when it did not get there in time.
    std::optional<Figures> watch(pid_t pid, Clock::time_point started, int settleMs)
    {
        // State of the previous program is dropped first: one watcher serves all runs, one program
        // at a time.
        m_pid = pid;
        m_window = XCB_WINDOW_NONE;
        m_mapped.reset();
        m_lastDamage.reset();
        // Counted from the spawn. A program that never stops painting reaches this limit too and
        // gives no figures.
        const auto deadline = started + std::chrono::seconds(30);
        for (;;) {
            const Clock::time_point now = Clock::now();
            if (now > deadline) {
                std::fprintf(stderr, "program %d: no window painted within 30 s\n", int(pid));
                return std::nullopt;
            }
            // Until the first damage the loop wakes at least every 100 ms to notice an ended
            // program or the deadline.
            int waitMs = 100;
            if (m_lastDamage) {
                const double quiet = msSince(*m_lastDamage, now);
                if (quiet >= settleMs)
                    break;
                // Sleeps for just the rest of the quiet time. With a settle time of 300 and the
                // last damage 120 ms ago this is 181; the extra millisecond makes up for the cut
                // fraction, so the loop does not wake slightly early and spin.
                waitMs = int(settleMs - quiet) + 1;
            }
            int status = 0;
            // A program that has ended is reaped here and counts as a failure, even if its window
            // was mapped.
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                std::fprintf(stderr, "program %d ended before its window settled\n", int(pid));
                return std::nullopt;
            }
            pollfd p{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&p, 1, waitMs);
            // Drained until empty: while pidOf() waits for its reply, xcb may read further events
            // from the socket into its own queue, and poll() would not report those.
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                // Stamped as it is read: the bench waits on nothing else.
                take(event, Clock::now());
                free(event);
            }
            if (xcb_connection_has_error(m_connection)) {
                std::fprintf(stderr, "lost the display\n");
                return std::nullopt;
            }
        }
        Figures figures;
        // Both times are set here: the loop is left by its break only with a last damage, and
        // take() records damage only after the mapping.
        figures.mappedMs = msSince(started, *m_mapped);
        figures.paintedMs = msSince(started, *m_lastDamage);
        figures.residentMiB = double(residentKiB(pid)) / 1024.0;
        return figures;
    }

private:
    // Handles one event. The time is passed in because the calls made here go to the server and
    // back and would otherwise be counted.
    void take(const xcb_generic_event_t *event, Clock::time_point at)
    {
        // The top bit marks events sent by another client; without it the type can be compared.
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            // Every new top-level is followed from its creation: its own map
            // (wherever a window manager puts it) and every drawing on it.
            const auto *created = reinterpret_cast<const xcb_create_notify_event_t *>(event);
            const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(m_connection, created->window, XCB_CW_EVENT_MASK, &mask);
            // At this level every drawing is reported. The coarser ones fall silent until the
            // damage is subtracted, and the last drawing would be missed.
            xcb_damage_create(m_connection, xcb_generate_id(m_connection), created->window,
                              XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
            // Without the flush the requests could sit in xcb's buffer while watch() sleeps in
            // poll(), and the first drawings would go unseen.
            xcb_flush(m_connection);
        } else if (type == XCB_MAP_NOTIFY) {
            const auto *mapped = reinterpret_cast<const xcb_map_notify_event_t *>(event);
            // The first mapped window of the program counts; later ones, and a second report of
            // the same mapping, are ignored. The window has to name the spawned process itself, so
            // a --compare command that leaves its window to another process is not recognised.
            if (!m_mapped && pidOf(mapped->window) == m_pid) {
                m_mapped = at;
                m_window = mapped->window;
            }
        } else if (type == m_damageNotify) {
            const auto *damaged = reinterpret_cast<const xcb_damage_notify_event_t *>(event);
            // Damage before the mapping, or on another window of the program, does not count as
            // painting.
            if (m_mapped && damaged->drawable == m_window)
                m_lastDamage = at;
        }
    }

    // The process id a window states for itself, or -1 when it has none or is already gone. That
    // matches no watched program, since watch() is called with positive ids.
    long long pidOf(xcb_window_t window)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        long long pid = -1;
        // The property is asked for as one 32-bit value, so a valid answer is exactly 4 bytes
        // long.
        if (reply && xcb_get_property_value_length(reply) == 4)
            pid = *static_cast<const uint32_t *>(xcb_get_property_value(reply));
        free(reply);
        return pid;
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
    uint8_t m_damageNotify = 0;
    pid_t m_pid = -1;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    std::optional<Clock::time_point> m_mapped, m_lastDamage;
};

// A program and its counted runs: the three lists grow together, one entry a run.
struct Program {
    std::string name;
    std::vector<std::string> argv;
    std::vector<double> mappedMs, paintedMs, residentMiB;
};

// Takes a copy to sort and needs at least one value, which --runs guarantees by refusing 0. An
// even count averages the middle two: 1, 2, 4, 9 gives 3.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void printRow(const Program &p)
{
    const auto cell = [](const std::vector<double> &v) {
        char text[64];
        std::snprintf(text, sizeof text, "%7.1f (%6.1f-%6.1f)", median(v), *std::min_element(v.begin(), v.end()),
                      *std::max_element(v.begin(), v.end()));
        return std::string(text);
    };
    std::printf("%-12s %s   %s   %s\n", p.name.c_str(), cell(p.mappedMs).c_str(), cell(p.paintedMs).c_str(),
                cell(p.residentMiB).c_str());
}

// Splits at the first '=', so the command may contain more of them. A missing name or command is
// refused and leaves both outputs untouched.
bool takeNamed(const char *value, std::string &name, std::string &command)
{
    const char *equals = std::strchr(value, '=');
    if (!equals || equals == value || !equals[1])
        return false;
    name.assign(value, equals);
    command = equals + 1;
    return true;
}

// "build/bench_startup" gives "build"; a bare name gives ".".
std::string folderOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

} // namespace

int main(int argc, char **argv)
{
    int runs = 20;
    int settleMs = 300;
    bool useDisplay = false;
    std::vector<std::pair<std::string, std::string>> tools, compares;
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        // Null at the last argument. An option whose value is missing or not acceptable matches no
        // branch below and ends in the error message with exit code 2.
        const char *value = k + 1 < argc ? argv[k + 1] : nullptr;
        std::string name, command;
        if (a == "-h" || a == "--help") {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (a == "--display") {
            useDisplay = true;
        } else if (a == "--runs" && value && std::atoi(value) > 0) {
            runs = std::atoi(value);
            ++k;
        } else if (a == "--settle" && value && std::atoi(value) > 0) {
            settleMs = std::atoi(value);
            ++k;
        } else if ((a == "--tool" || a == "--compare") && value && takeNamed(value, name, command)) {
            (a == "--tool" ? tools : compares).emplace_back(name, command);
            ++k;
        } else {
            std::fprintf(stderr, "bench_startup: unknown or incomplete option %s (see --help)\n", a.c_str());
            return 2;
        }
    }
    if (tools.empty())
        tools.emplace_back("tool", KORVA410_BUILT);

    // Every program starts with an empty configuration of its own.
    char configDir[] = "/tmp/bench_startup.XXXXXX";
    if (!::mkdtemp(configDir))
        return 1;
    // The pointer owns the folder, not the array, which is on the stack. Declared before the
    // helpers, it is destroyed after them, so the folder goes once they have ended.
    const std::unique_ptr<char, void (*)(char *)> removeConfig(configDir,
                                                               [](char *dir) { std::filesystem::remove_all(dir); });
    ::setenv("XDG_CONFIG_HOME", configDir, 1);
    ::setenv("XDG_RUNTIME_DIR", configDir, 1);

    Helper server;
    if (!useDisplay) {
        // -noreset keeps the server from resetting itself when its last client leaves. Its printed
        // number becomes the display: "5" gives ":5".
        if (!startHelper(server, {"Xvfb", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"}, true))
            return 1;
        ::setenv("DISPLAY", (":" + server.firstLine).c_str(), 1);
    } else if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "bench_startup: --display given but DISPLAY is not set\n");
        return 1;
    }
    Helper module;
    if (!startHelper(module, {KORVA410_SIM_BUILT, "--quiet"}, false))
        return 1;

    // Declared after the server's helper, so the connection closes before the server is ended.
    ServerWatch watch;
    if (!watch.connect(std::getenv("DISPLAY")))
        return 1;

    const std::string bare = folderOf(argv[0]) + "/bench_bare_window";
    // The tools have to come first: the ratio table at the end takes the entries before
    // tools.size() as tools and the others as what they are compared with.
    std::vector<Program> programs;
    for (const auto &[name, path] : tools)
        programs.push_back({name, {path, "--port", module.firstLine}, {}, {}, {}});
    programs.push_back({"bare", {bare}, {}, {}, {}});
    programs.push_back({"bare+label", {bare, "--label"}, {}, {}, {}});
    for (const auto &[name, command] : compares)
        programs.push_back({name, splitAtBlanks(command), {}, {}, {}});

    const std::string loadBefore = loadAverage();
    const auto runOnce = [&](Program &p, bool count) {
        // Taken before the spawn, so creating the process is part of both times.
        const Clock::time_point started = Clock::now();
        const pid_t pid = spawnProgram(p.argv);
        const std::optional<ServerWatch::Figures> figures = pid > 0 ? watch.watch(pid, started, settleMs) : std::nullopt;
        // Reached on failure too; a pid of -1 is ignored there.
        endProgram(pid);
        if (!figures) {
            std::fprintf(stderr, "bench_startup: %s did not show its window\n", p.name.c_str());
            return false;
        }
        if (count) {
            p.mappedMs.push_back(figures->mappedMs);
            p.paintedMs.push_back(figures->paintedMs);
            p.residentMiB.push_back(figures->residentMiB);
        }
        return true;
    };
    // One of each to warm the caches, not counted; then the runs, rotating
    // which goes first so that none always follows another.
    for (Program &p : programs) {
        if (!runOnce(p, false))
            return 1;
    }
    const std::size_t n = programs.size();
    for (int k = 0; k < runs; ++k) {
        for (std::size_t i = 0; i < n; ++i) {
            // With three programs the first round runs 0, 1, 2, the second 1, 2, 0 and the third
            // 2, 0, 1. One failed run ends the bench without a table.
            if (!runOnce(programs[(std::size_t(k) + i) % n], true))
                return 1;
        }
    }

    std::printf("%d runs of each, interleaved; painted = last damage before none for %d ms\n", runs, settleMs);
    std::printf("load average before %s, after %s\n\n", loadBefore.c_str(), loadAverage().c_str());
    std::printf("%-12s %-24s   %-24s   %s\n", "program", "mapped ms median (range)", "painted ms median (range)",
                "memory MiB median (range)");
    for (const Program &p : programs)
        printRow(p);
    std::printf("\n%-24s %7s %8s %7s\n", "ratio of medians", "mapped", "painted", "memory");
    for (std::size_t t = 0; t < tools.size(); ++t) {
        // One row for each pair of a tool and another program; a value below 1 means the tool was
        // faster or smaller. Tools are not set against each other.
        for (std::size_t o = tools.size(); o < n; ++o) {
            const Program &a = programs[t];
            const Program &b = programs[o];
            const std::string label = a.name + " / " + b.name;
            std::printf("%-24s %7.2f %8.2f %7.2f\n", label.c_str(), median(a.mappedMs) / median(b.mappedMs),
                        median(a.paintedMs) / median(b.paintedMs), median(a.residentMiB) / median(b.residentMiB));
        }
    }
    return 0;
}
