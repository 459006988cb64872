#pragma once

// How the command-line programs (crdtool, notionex-headless) read their
// arguments: one parser, set up one way, so that they answer alike. Options
// take their value as `--dir D` or `--dir=D`; `--` ends the options; `--help`
// (-h) and `--version` answer on standard output with exit status 0; a wrong
// command line is told on standard error in lines that begin with the
// program's name, with control characters of what was typed escaped, and
// ends with exit status 2.

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

namespace notionex {

// Sets `app` up for the program `name` at `version`: its name in the usage
// line (not the path it was started by), --version answering "NAME VERSION",
// and "COMMAND" and "Commands" for what the parser calls subcommands.
void set_up_command_line(CLI::App& app, const std::string& name, const std::string& version);

// What reading a command line ended with when the program does not go on:
// `status` (0 after --help or --version, 2 after a mistake), what goes to
// standard output (the help, the version) and what goes to standard error
// (the mistake, then where to read more).
struct CommandLineEnd {
    int status = 0;
    std::string out;
    std::string err;
};

// Reads argv into `app` (set up by set_up_command_line). Nothing when the
// program goes on with what was read.
std::optional<CommandLineEnd> read_command_line(CLI::App& app, int argc, const char* const* argv);

// A check for an option whose value names something: an empty value is a
// mistake ("--dir: an empty name names nothing").
CLI::Validator not_empty();

// A mistake on the command line in the programs' words: "NAME: WHAT" (the
// first letter of CLI11's sentence in lower case, the rest escaped), then
// "NAME: see 'NAME [COMMAND] --help'" naming the command that was being read.
std::string command_line_mistake(const CLI::App& app, const std::string& what);

}  // namespace notionex
