// The host as a Machine: its name, its boot id and its processes.

#include "platform/base/machine.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <sstream>

namespace notionex {

namespace {

// A file that cannot be opened gives an empty string, which both parsers below turn into zero. The
// text is read to its end, not by size, because files in /proc report a size of 0.
std::string read_proc_file(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A process that has ended has no stat file, so its start comes out as 0, which is_running never
// takes for a match.
uint64_t start_ticks_of(uint32_t pid) {
    return start_ticks_of_stat(read_proc_file("/proc/" + std::to_string(pid) + "/stat"));
}

class HostMachine : public Machine {
  public:
    MachineId id() override {
        MachineId id;
        // The spare zeroed byte keeps the name terminated, as gethostname may leave out the
        // terminator when it cuts a long name.
        char name[HOST_NAME_MAX + 1] = {};
        if (::gethostname(name, sizeof name - 1) == 0)
            id.host_name = name;
        id.boot_id = parse_boot_id(read_proc_file("/proc/sys/kernel/random/boot_id"));
        return id;
    }
    ProcessId this_process() override {
        const auto pid = static_cast<uint32_t>(::getpid());
        return {pid, start_ticks_of(pid)};
    }
    bool is_running(const ProcessId& process) override {
        // A process whose start is unknown is never taken for a running one.
        return process.pid != 0 && process.start_ticks != 0 &&
               start_ticks_of(process.pid) == process.start_ticks;
    }
};

}  // namespace

Machine& Machine::real() {
    static HostMachine machine;
    return machine;
}

FakeMachine::FakeMachine(std::string host_name, uint8_t boot_id_byte, ProcessId process)
    : m_process(process), m_running{process} {
    m_id.host_name = std::move(host_name);
    m_id.boot_id.fill(boot_id_byte);
}

bool FakeMachine::is_running(const ProcessId& process) {
    return std::find(m_running.begin(), m_running.end(), process) != m_running.end();
}

// Keeps one entry for each process, however often it is told of it.
void FakeMachine::run(const ProcessId& process) {
    if (!is_running(process))
        m_running.push_back(process);
}

void FakeMachine::stop(const ProcessId& process) {
    std::erase(m_running, process);
}

// Two hex digits make a byte, with `high` holding the first until the second comes: '1' then 'b'
// gives 0x1b. Dashes are skipped wherever they stand, and a newline ends the text.
std::array<uint8_t, 16> parse_boot_id(const std::string& text) {
    std::array<uint8_t, 16> id{};
    size_t n = 0;
    int high = -1;
    for (char c : text) {
        if (c == '-')
            continue;
        if (c == '\n')
            break;
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        // The test on `n` refuses a 33rd digit before it could lead to a write past the array.
        if (digit < 0 || n == id.size())
            return {};
        if (high < 0) {
            high = digit;
        } else {
            id[n++] = static_cast<uint8_t>(high << 4 | digit);
            high = -1;
        }
    }
    // Fewer than 32 digits leave `n` short of 16, and the partial id is dropped for zeros.
    return n == id.size() ? id : std::array<uint8_t, 16>{};
}

uint64_t start_ticks_of_stat(const std::string& stat) {
    // "PID (NAME) STATE ..." where NAME may hold blanks and parentheses: the
    // fields are counted from the last ')'. The start time is field 22.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    // The first word after the ')' is field 3, so 20 reads leave field 22 in `field`.
    for (int n = 3; n <= 22; ++n) {
        if (!(fields >> field))
            return 0;
    }
    uint64_t ticks = 0;
    // Anything but digits, a minus sign included, makes the whole value 0, meaning unknown.
    for (char c : field) {
        if (c < '0' || c > '9')
            return 0;
        ticks = ticks * 10 + static_cast<uint64_t>(c - '0');
    }
    return ticks;
}

}  // namespace notionex
