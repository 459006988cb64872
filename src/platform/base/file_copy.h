#pragma once

#include <cstdint>

#include "platform/base/file_system.h"

namespace notionex {

// How copy_file_contents made its copy.
enum class CopyBy : uint8_t { Nothing, Reflink, KernelCopy, ReadAndWrite };

// Copies the first `length` bytes of `from` (the whole file) into `to`, which
// is empty, from offset 0 on; `to` is not synced. Each byte of `from` is read
// once at most: where both are host files the kernel makes the copy, sharing
// the blocks on file systems that can (FICLONE: nothing is read or written),
// else copying them inside the kernel (copy_file_range); otherwise, or when
// the kernel cannot, it is read and written in pieces. `*by`, when given,
// says how. On failure `to` may hold part of the copy.
[[nodiscard]] FsStatus copy_file_contents(File& from, File& to, uint64_t length, CopyBy* by = nullptr);

}  // namespace notionex
