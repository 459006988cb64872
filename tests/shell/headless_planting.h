#pragma once

// The program run in the test's own process on the host's disk, driven by a
// key script as notionex-headless runs it, with something done to the data
// directory between two keys: what another program does while this one waits.

#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/file_system.h"
#include "platform/display/headless_presenter.h"
#include "shell/startup.h"
#include "test_support.h"

namespace notionex::testing {

// The runner's presenter, which calls `plant` once the shot named for it has
// been taken: a shot is taken as the script reaches its line, before the key
// after it is handed to the program.
class PlantingPresenter : public HeadlessPresenter {
  public:
    PlantingPresenter(std::vector<ScriptStep> steps, VirtualClock& clock, const std::string& dir,
                      const std::string& shot, std::function<void()> plant)
        : HeadlessPresenter(std::move(steps), clock, dir),
          m_shot(dir + "/" + shot + ".png"),
          m_plant(std::move(plant)) {}

    InputEvent wait_event() override {
        InputEvent ev = HeadlessPresenter::wait_event();
        plant_once_shot();
        return ev;
    }
    std::optional<InputEvent> poll_event() override {
        std::optional<InputEvent> ev = HeadlessPresenter::poll_event();
        plant_once_shot();
        return ev;
    }
    bool planted() const { return m_planted; }

  private:
    void plant_once_shot() {
        if (!m_planted && ::access(m_shot.c_str(), F_OK) == 0) {
            m_planted = true;
            m_plant();
        }
    }
    std::string m_shot;
    std::function<void()> m_plant;
    bool m_planted = false;
};

// Runs the program on `dir` with `script` (the clock and the exit codes 0, 2
// and 3 of run_headless; the shots go into `dir`) and calls `plant` at the
// script's line `shot NAME`: after the keys before it, before the keys after.
// A script that never reaches that line ends with 2, as a malformed one.
inline RunResult run_headless_planting(const std::string& script, const std::string& dir,
                                       const std::string& shot, std::function<void()> plant) {
    RunResult result;
    std::vector<ScriptStep> steps;
    if (!parse_script(script, &steps, &result.output)) {
        result.exit_code = 2;
        return result;
    }
    StartOptions options;
    options.work_dir = dir;
    options.share_dir = NOTIONEX_SHARE_DIR;
    VirtualClock clock(DateTime{2026, 12, 22, weekday_of(2026, 12, 22), 10, 30, 0, 0});
    if (!prepare_data_directory(FileSystem::real(), clock, options, &result.output,
                                &options.start_problems)) {
        result.exit_code = 2;
        return result;
    }
    PlantingPresenter presenter(std::move(steps), clock, dir, shot, std::move(plant));
    const RunEnd end = run_notionex(presenter, FileSystem::real(), clock, options);
    result.output = presenter.script_error() + presenter.shot_error();
    result.exit_code = !presenter.script_error().empty() ? 2 : end == RunEnd::Exited ? 0 : 3;
    if (!presenter.planted()) {
        result.output += "the shot " + shot + " was never taken, so nothing was planted";
        result.exit_code = 2;
    }
    return result;
}

}  // namespace notionex::testing
