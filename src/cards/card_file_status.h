#pragma once

#include <cstdint>
#include <string_view>

namespace notionex {

// Status bytes of the card-file operations; 1 is success everywhere.

enum class [[nodiscard]] OpenStatus : uint8_t{
    Success = 1,
    NotFound = 2,        // modes 2 and 5: no such file
    WriteFailed = 3,     // writing a new or recovered file failed (it is removed again)
    NotCardFile = 4,     // no signature, damaged structures, or the work index file cannot be made
    LayoutMismatch = 5,  // the file's layout does not match the caller's
    NoMemory = 6,
    PasswordRefused = 7,  // the file has a password
    CannotCreate = 8,     // the file cannot be created, or it exists (CreateNew)
    InUse = 10,           // another program (or another handle) has the file open
    // Its work index says that a program on another machine has it open (a
    // sync engine carried the work index over): nothing was written.
    HeldElsewhere = 11,
};

enum class [[nodiscard]] CardStatus : uint8_t{
    Success = 1,
    WriteIncomplete = 2,  // a read or write failed (disk full, device error)
    NoMemory = 3,
    NoCurrentCard = 4,  // at the end position
    NotOpen = 5,
    ChangeNotAllowed = 6,  // the file is open to be read only
};

enum class [[nodiscard]] CloseStatus : uint8_t{
    Success = 1, NoMemory = 3, NotOpen = 4,
    IndexNotWritten = 6,  // the index could not be copied back; the work index file stays
};

enum class [[nodiscard]] PackStatus : uint8_t{
    Success = 1,
    Failed = 3,  // the new file could not be built; the old one is open and unchanged
    NotOpen = 4,
    ChangeNotAllowed = 5,  // the file is open to be read only
};

// Open modes.
enum class CardOpenMode : uint8_t {
    OpenOrCreate = 1,        // open for reading and writing; create only when no file exists
    OpenExisting = 2,        // open only an existing file
    Create = 3,              // create; an existing file is replaced
    CreateNew = 4,           // create only when no such file exists
    OpenWithFileLayout = 5,  // open an existing file with the layout stored in it
    // Open an existing file to read it only: a shared lock (other readers
    // may have it open too), and nothing is written, not even a work index,
    // so a file in a folder or on a medium that cannot be written can be read.
    ReadOnly = 6,
};

// Move modes.
enum class MoveMode : uint8_t {
    Next = 1,      // from the last card to the end position, and it stays there
    Previous = 2,  // stays at the first card
    First = 3,
    End = 4,       // the end position: count + 1
    ToNumber = 5,  // card N (1-based); 0 gives the first card, beyond the count the end position
};

std::string_view to_string(OpenStatus status);

}  // namespace notionex
