#pragma once

#include <string>
#include <string_view>

namespace notionex {

// The folders in which the program keeps what is its own and not the user's
// documents, where the XDG base directories put them: its settings in
// $XDG_CONFIG_HOME/notionex (else ~/.config/notionex) and its drafts in
// $XDG_STATE_HOME/notionex (else ~/.local/state/notionex). A variable that is
// unset, empty or not an absolute path counts as unset, as the base
// directories say. Empty when neither the variable nor an absolute $HOME names
// a folder: there is then no place for them, and the program does without.
std::string config_directory();
std::string state_directory();

// The same from given values (the variable's and $HOME's), for the checks.
std::string base_directory(std::string_view variable_value, std::string_view home,
                           std::string_view default_under_home);

// The name of the program's own folder under each base directory.
inline constexpr std::string_view kOwnFolderName = "notionex";

}  // namespace notionex
