// notionex: the idea keeper in a desktop window. Reads no command-line arguments.
#include <cstdio>
#include <string>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/printer/printer_port.h"
#include "platform/sdl_presenter.h"
#include "shell/share_dir.h"
#include "shell/startup.h"

#ifndef NOTIONEX_SHARE_DIR
#define NOTIONEX_SHARE_DIR "share"
#endif

using namespace notionex;

int main() {
    std::string error;
    std::unique_ptr<SdlPresenter> window = SdlPresenter::create(&error);
    if (!window) {
        std::printf("THE SCREEN DRIVER IS NOT PRESENT.\n");
        std::printf("THIS PROGRAM CANNOT CONTINUE.\n");
        return 0;
    }
    StartOptions options;
    options.work_dir = default_data_directory();
    options.share_dir = shipped_files_directory(NOTIONEX_SHARE_DIR);
    // $NOTIONEX_PRINTER names the printer; unset, the system's default queue.
    options.printer = printer_named_by_environment();
    FileSystem& fs = FileSystem::real();
    Clock& clock = Clock::system();
    if (!prepare_data_directory(fs, clock, options, &error))
        std::fprintf(stderr, "notionex: %s\n", error.c_str());
    (void)run_notionex(*window, fs, clock, options);
    return 0;
}
