/*
 * Gives the tests throwaway folders, child processes, screenshots and whole-file reads and writes.
 * A headless run writes its script into the data directory, picks a settings and state folder kept
 * for that directory, and hands both to the general spawner, which returns the merged output and
 * an exit code. Folders clean up after themselves through their destructors, and a static object
 * redirects the test process's own base directories before any test starts.
 */
#include "test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "platform/display/png_writer.h"

// POSIX leaves this declaration to the program.
extern char** environ;

namespace notionex::testing {

TempDir::TempDir() {
    // mkdtemp overwrites the six X's in place, so it needs a writable buffer.
    std::string templ = (std::filesystem::temp_directory_path() / "notionex-test-XXXXXX").string();
    char* made = mkdtemp(templ.data());
    if (!made)
        throw std::runtime_error("mkdtemp failed");
    m_path = made;
}

TempDir::~TempDir() {
    std::error_code ec;
    // A test may have taken away the folder's permissions; without them its entries could not be
    // removed. Errors go into ec because a destructor must not throw.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

// The result holds pointers into environ and into the strings of the argument, so both must stay
// unchanged while it is in use.
std::vector<char*> environment_with(const std::vector<std::string>& environment) {
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        // The '=' is kept in the name, so setting HOME=/x drops HOME=/root but leaves HOMEPAGE=y
        // alone.
        const std::string_view name = entry.substr(0, entry.find('=') + 1);
        if (std::none_of(environment.begin(), environment.end(),
                         [&](const std::string& set) { return set.starts_with(name); }))
            env.push_back(*e);
    }
    for (const auto& set : environment)
        env.push_back(const_cast<char*>(set.c_str()));
    env.push_back(nullptr);
    return env;
}

RunResult run_program(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    RunResult result;
    std::vector<char*> env = environment_with(environment);
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output and standard error share one pipe, so messages from both land in the same
    // string.
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so argv[0] has to be a path to the program.
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    // While the parent holds the write end, the read loop below would never see end of file.
    close(pipe_fds[1]);
    if (rc != 0) {
        close(pipe_fds[0]);
        result.output = "cannot start " + argv[0];
        return result;
    }
    char buf[4096];
    ssize_t n;
    // Output is drained before waiting: a child that fills the pipe blocks until someone reads,
    // and waiting first would hang both.
    while ((n = read(pipe_fds[0], buf, sizeof buf)) > 0)
        result.output.append(buf, static_cast<size_t>(n));
    close(pipe_fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by a signal follows the shell's convention: signal 9 gives 137.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

RunResult run_crdtool(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {NOTIONEX_CRDTOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv);
}

namespace {

// Nothing a test starts keeps its settings or drafts in the real home: the
// test process's own XDG_CONFIG_HOME and XDG_STATE_HOME are a fresh folder,
// set before the first test runs and removed at its end.
struct OwnBaseDirectories {
    OwnBaseDirectories() {
        setenv("XDG_CONFIG_HOME", (folder.path() + "/config").c_str(), 1);
        setenv("XDG_STATE_HOME", (folder.path() + "/state").c_str(), 1);
    }
    // Members are built before the constructor's body runs, so the path is ready for setenv.
    TempDir folder;
};
const OwnBaseDirectories kOwnBaseDirectories;

// The base directories run_headless gives the runner on each data directory.
const std::string& base_root_for(const std::string& dir) {
    static TempDir root;
    static std::map<std::string, std::string> folders;
    // Numbered from 1 in order of first use. The same directory string gets the same folder again,
    // so a second run finds what the first one stored.
    const auto [at, made] = folders.try_emplace(dir, root.path() + "/" + std::to_string(folders.size() + 1));
    if (made)
        std::filesystem::create_directories(at->second);
    return at->second;
}

}  // namespace

std::string headless_config_dir(const std::string& dir) {
    return base_root_for(dir) + "/config/notionex";
}

std::string headless_drafts_dir(const std::string& dir) {
    return base_root_for(dir) + "/state/notionex";
}

std::vector<std::string> headless_environment(const std::string& dir) {
    return {"XDG_CONFIG_HOME=" + base_root_for(dir) + "/config",
            "XDG_STATE_HOME=" + base_root_for(dir) + "/state"};
}

RunResult run_headless(const std::string& script, const std::string& dir, const std::string& clock,
                       const std::vector<std::string>& extra_args) {
    // The directory must already exist, and it holds this extra file during the run. The process
    // id keeps test processes that share a directory apart.
    const std::string script_path = dir + "/.script-" + std::to_string(getpid()) + ".txt";
    write_file(script_path, script);
    std::vector<std::string> argv = {headless_binary(), "--dir", dir, "--clock", clock};
    argv.insert(argv.end(), extra_args.begin(), extra_args.end());
    argv.push_back(script_path);
    RunResult r = run_program(argv, headless_environment(dir));
    std::remove(script_path.c_str());
    return r;
}

// Matches the colour exactly and returns its palette index, or -1 for a colour outside the 16.
int Shot::entry(int x, int y) const {
    const Rgb c = at(x, y);
    for (int i = 0; i < 16; ++i)
        if (kPalette[i].r == c.r && kPalette[i].g == c.g && kPalette[i].b == c.b)
            return i;
    return -1;
}

Shot load_shot(const std::string& path) {
    Shot shot;
    std::string error;
    // The failure is non-fatal: the test is marked failed but carries on with the returned shot.
    if (!read_png_rgb(path, &shot.width, &shot.height, &shot.pixels, &error))
        ADD_FAILURE() << error;
    return shot;
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The stream closes on return, so a program started afterwards sees the written bytes. A failed
// write is not reported.
void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace notionex::testing
