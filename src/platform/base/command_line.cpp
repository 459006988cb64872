#include "platform/base/command_line.h"

#include <cctype>
#include <sstream>

#include "platform/text/shown_text.h"

namespace notionex {
namespace {

// The commands of `app`, "info, list, export", in the order they were added.
std::string command_names(const CLI::App& app) {
    std::string names;
    for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
        names += (names.empty() ? "" : ", ") + sub->get_name();
    return names;
}

// For a program that takes a command, when the mistake is that none was
// read: the first argument that is no option, which names no command, or no
// command at all. Empty for any other mistake.
std::string missing_command(const CLI::App& app, const CLI::ParseError& e, int argc,
                            const char* const* argv) {
    if (app.get_require_subcommand_min() == 0 || !app.get_subcommands().empty() ||
        dynamic_cast<const CLI::RequiredError*>(&e) == nullptr)
        return {};
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != '-')
            return "unknown command \"" + std::string(argv[i]) + "\" (the commands are " +
                   command_names(app) + ")";
    }
    return "no command given (the commands are " + command_names(app) + ")";
}

}  // namespace

void set_up_command_line(CLI::App& app, const std::string& name, const std::string& version) {
    app.name(name);
    app.set_help_flag("-h,--help", "write this help to standard output and exit");
    app.set_version_flag("--version", name + " " + version, "write the version to standard output and exit");
    app.get_formatter()->label("SUBCOMMAND", "COMMAND");
    app.get_formatter()->label("SUBCOMMANDS", "COMMANDS");
}

CLI::Validator not_empty() {
    return CLI::Validator(
        [](const std::string& value) {
            return value.empty() ? std::string("an empty name names nothing") : "";
        },
        "", "not empty");
}

std::string command_line_mistake(const CLI::App& app, const std::string& what) {
    std::string sentence = what;
    // CLI11 writes sentences ("The following argument was not expected");
    // behind the program's name they go on in lower case. A name in capitals
    // ("FILE is required") stays as it is.
    if (sentence.size() >= 2 && std::isupper(static_cast<unsigned char>(sentence[0])) &&
        std::islower(static_cast<unsigned char>(sentence[1])))
        sentence[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(sentence[0])));
    std::string command = app.get_name();
    if (const auto chosen = app.get_subcommands(); !chosen.empty())
        command += " " + chosen.front()->get_name();
    return app.get_name() + ": " + shown_text(sentence) + "\n" + app.get_name() + ": see '" + command +
           " --help'\n";
}

std::optional<CommandLineEnd> read_command_line(CLI::App& app, int argc, const char* const* argv) {
    try {
        app.parse(argc, argv);
        return std::nullopt;
    } catch (const CLI::Success& e) {
        // --help or --version: the help of the command being read, or the version.
        std::ostringstream out, err;
        const int status = app.exit(e, out, err);
        return CommandLineEnd{status, out.str(), err.str()};
    } catch (const CLI::ParseError& e) {
        // CLI11 tells what is missing before what it did not expect: an
        // option it does not know is the first thing to tell.
        const std::vector<std::string> extras = app.remaining(true);
        std::string what;
        if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr && !extras.empty() &&
            extras.front().starts_with('-'))
            what = CLI::ExtrasError(extras).what();
        if (what.empty())
            what = missing_command(app, e, argc, argv);
        if (what.empty())
            what = e.what();
        return CommandLineEnd{2, {}, command_line_mistake(app, what)};
    }
}

}  // namespace notionex
