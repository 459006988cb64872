/*
 * Answers whether a host file or a typed name is one of the two trashes; names_the_trash only
 * resolves the name against the work directory and leaves the comparison to is_the_trash.
 */
#include "common/trash_places.h"

#include "cards/file_trash.h"
#include "cards/trash.h"
#include "common/active_file.h"

namespace notionex {

bool is_the_trash(Program& program, const std::string& host) {
    const std::string trash = program.path(kTrashFileName);
    // Unless both identities can be had, the path texts decide, and then a different spelling does
    // not match.
    FileIdentity picked, the_trash;
    if (program.fs.identity(host, &picked).is_ok() && program.fs.identity(trash, &the_trash).is_ok())
        return picked == the_trash;
    return host == trash;
}

bool names_the_trash(Program& program, std::string_view name) {
    return is_the_trash(program, host_file_name(name, program.work_dir));
}

std::string file_trash_of(const Program& program) {
    return file_trash_folder(program.work_dir);
}

bool is_in_the_file_trash(Program& program, const std::string& host) {
    return is_in_file_trash(program.fs, file_trash_of(program), host);
}

}  // namespace notionex
