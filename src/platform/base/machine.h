#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace notionex {

// Which machine, in which run of it since it was started: its host name and
// the boot id the kernel draws afresh at every start.
struct MachineId {
    std::string host_name;
    std::array<uint8_t, 16> boot_id{};
    bool operator==(const MachineId&) const = default;
};

// Which program: its process id and the moment the process started (clock
// ticks after the machine's start), so that a process that later gets the same
// id is not taken for it.
struct ProcessId {
    uint32_t pid = 0;
    uint64_t start_ticks = 0;
    bool operator==(const ProcessId&) const = default;
};

// The machine the program runs on and the programs running there. Card files
// record who holds their work files through this, so that a test can be
// "another machine".
class Machine {
  public:
    virtual ~Machine() = default;
    virtual MachineId id() = 0;
    virtual ProcessId this_process() = 0;
    // True while `process` runs on this machine (in this boot of it).
    virtual bool is_running(const ProcessId& process) = 0;

    // The host: gethostname, /proc/sys/kernel/random/boot_id and /proc/PID/stat.
    // What cannot be read is left empty (zero).
    static Machine& real();
};

// A machine whose identity a test sets; the processes it runs are the ones it
// is told of (this_process() from the start).
class FakeMachine : public Machine {
  public:
    FakeMachine(std::string host_name, uint8_t boot_id_byte, ProcessId process = {4242, 1000});
    MachineId id() override { return m_id; }
    ProcessId this_process() override { return m_process; }
    bool is_running(const ProcessId& process) override;
    void run(const ProcessId& process);
    void stop(const ProcessId& process);

  private:
    MachineId m_id;
    ProcessId m_process;
    std::vector<ProcessId> m_running;
};

// The 16 bytes of a boot id written as the kernel does
// ("1b4e28ba-2fa1-11d2-883f-0016d3cca427"); zero when `text` is not one.
std::array<uint8_t, 16> parse_boot_id(const std::string& text);

// Field 22 of /proc/PID/stat (the start time in clock ticks), 0 when `stat`
// is not such a line.
uint64_t start_ticks_of_stat(const std::string& stat);

}  // namespace notionex
