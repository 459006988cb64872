#pragma once

#include <cstdint>
#include <span>

#include "platform/base/device_error_handler.h"
#include "platform/base/file_system.h"

// What the sources that read, check, build and recover card files share; not
// for use outside src/cards/.
namespace notionex {

// Records moved per read or write when whole files are copied.
constexpr uint32_t kRecordsPerChunk = 256;
// The largest file that 32-bit offsets span.
constexpr uint64_t kMaxCardFileSize = 0xFFFFFFFFull;

// Reads exactly `out.size()` bytes at `offset` (retried through `errors`); a
// file that ends before them gives FsCode::Other.
FsStatus read_exact(File& file, uint64_t offset, std::span<uint8_t> out, DeviceErrorHandler* errors);

}  // namespace notionex
