/*
 * Gives each OpenStatus a short fixed phrase for messages; the views point at string literals, so
 * they stay valid for the whole run.
 */
#include "cards/card_file_status.h"

namespace notionex {

std::string_view to_string(OpenStatus status) {
    // Without a default label, compilers that warn about unhandled enumerators will point here
    // when a status is added. Only a value outside the enum reaches the last return.
    switch (status) {
        case OpenStatus::Success:
            return "success";
        case OpenStatus::NotFound:
            return "file not found";
        case OpenStatus::WriteFailed:
            return "writing the file failed";
        case OpenStatus::NotCardFile:
            return "not a card file";
        case OpenStatus::LayoutMismatch:
            return "the file's layout does not match";
        case OpenStatus::NoMemory:
            return "not enough memory";
        case OpenStatus::PasswordRefused:
            return "the file has a password";
        case OpenStatus::CannotCreate:
            return "the file cannot be created";
        case OpenStatus::InUse:
            return "in use by another program";
        case OpenStatus::HeldElsewhere:
            return "open on another machine";
    }
    return "unknown status";
}

}  // namespace notionex
