#include "platform/text/text_scan.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace notionex {

namespace {

constexpr std::array<uint8_t, 256> make_fold_table() {
    std::array<uint8_t, 256> table{};
    for (unsigned c = 0; c < 256; ++c) {
        table[c] = fold_letter(static_cast<uint8_t>(c));
    }
    return table;
}
// fold_letter as a table, for the inner loops.
constexpr std::array<uint8_t, 256> kFold = make_fold_table();

// Whether the folded `pattern` of `m` bytes is at `start` of `text`, its
// first and last characters known to fit.
bool middle_matches(const uint8_t* text, size_t start, const uint8_t* pattern, size_t m) {
    for (size_t j = 1; j + 1 < m; ++j) {
        if (kFold[text[start + j]] != pattern[j]) {
            return false;
        }
    }
    return true;
}

#if defined(__x86_64__)
enum class Scan : uint8_t { Found, Ended, Undecided };

// What one block of candidate starts from `at` tells: `starts` has a bit
// for each whose first and last characters fit (a letter in either case),
// `ends` one for each NUL among them; bit 0 is the start at `at`. The
// marked starts before the first NUL are checked in full.
Scan settle(const uint8_t* text, size_t at, uint64_t starts, uint64_t ends, const uint8_t* pattern,
            size_t m) {
    if (ends != 0) {
        starts &= (ends & (0 - ends)) - 1;
    }
    for (; starts != 0; starts &= starts - 1) {
        if (middle_matches(text, at + static_cast<size_t>(std::countr_zero(starts)), pattern, m)) {
            return Scan::Found;
        }
    }
    return ends != 0 ? Scan::Ended : Scan::Undecided;
}

uint8_t case_bit(uint8_t folded) {
    return uint8_t(folded >= 'a' && folded <= 'z' ? 0x20 : 0);
}

// The blocks of candidate starts, from `*at` on while the last start of a
// block has all its characters inside the text: Found at a match, Ended at
// the text's NUL, else Undecided with `*at` where the blocks stopped. One
// form for SSE2, which every x86-64 processor has (32 starts a block), one
// for AVX2, which most have (64 starts a block), chosen at run time.
Scan scan_sse2(const uint8_t* text, size_t size, const uint8_t* pattern, size_t m, size_t* at) {
    const __m128i first = _mm_set1_epi8(static_cast<char>(pattern[0]));
    const __m128i last = _mm_set1_epi8(static_cast<char>(pattern[m - 1]));
    const __m128i first_case = _mm_set1_epi8(static_cast<char>(case_bit(pattern[0])));
    const __m128i last_case = _mm_set1_epi8(static_cast<char>(case_bit(pattern[m - 1])));
    const __m128i nul = _mm_setzero_si128();
    auto load = [&](size_t i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i)); };
    auto mask = [](__m128i v) { return uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(v))}; };
    auto fits = [&](__m128i head, size_t i) {
        return mask(_mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(head, first_case), first),
                                  _mm_cmpeq_epi8(_mm_or_si128(load(i + m - 1), last_case), last)));
    };
    size_t i = *at;
    for (; i + m - 1 + 32 <= size; i += 32) {
        const __m128i low = load(i);
        const __m128i high = load(i + 16);
        const uint64_t starts = fits(low, i) | fits(high, i + 16) << 16;
        const uint64_t ends = mask(_mm_cmpeq_epi8(low, nul)) | mask(_mm_cmpeq_epi8(high, nul)) << 16;
        if ((starts | ends) != 0) {
            const Scan scan = settle(text, i, starts, ends, pattern, m);
            if (scan != Scan::Undecided) {
                return scan;
            }
        }
    }
    *at = i;
    return Scan::Undecided;
}

__attribute__((target("avx2"))) Scan scan_avx2(const uint8_t* text, size_t size, const uint8_t* pattern,
                                               size_t m, size_t* at) {
    const __m256i first = _mm256_set1_epi8(static_cast<char>(pattern[0]));
    const __m256i last = _mm256_set1_epi8(static_cast<char>(pattern[m - 1]));
    const __m256i first_case = _mm256_set1_epi8(static_cast<char>(case_bit(pattern[0])));
    const __m256i last_case = _mm256_set1_epi8(static_cast<char>(case_bit(pattern[m - 1])));
    const __m256i nul = _mm256_setzero_si256();
    size_t i = *at;
    for (; i + m - 1 + 64 <= size; i += 64) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i + 32));
        const __m256i low_last = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i + m - 1));
        const __m256i high_last = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i + 32 + m - 1));
        const __m256i low_fits =
            _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(low, first_case), first),
                             _mm256_cmpeq_epi8(_mm256_or_si256(low_last, last_case), last));
        const __m256i high_fits =
            _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(high, first_case), first),
                             _mm256_cmpeq_epi8(_mm256_or_si256(high_last, last_case), last));
        const uint64_t starts = uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(low_fits))} |
                                uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(high_fits))} << 32;
        const uint64_t ends =
            uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, nul)))} |
            uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, nul)))} << 32;
        if ((starts | ends) != 0) {
            const Scan scan = settle(text, i, starts, ends, pattern, m);
            if (scan != Scan::Undecided) {
                return scan;
            }
        }
    }
    *at = i;
    return Scan::Undecided;
}

using ScanBlocks = Scan (*)(const uint8_t*, size_t, const uint8_t*, size_t, size_t*);

// AVX2 when the processor has it and the system saves its registers. Asked
// on the first search, not at start: each question to the processor is slow
// in a virtual machine, and most runs never search.
ScanBlocks scan_blocks() {
    static const ScanBlocks chosen = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & bit_OSXSAVE) == 0 || (c & bit_AVX) == 0) {
            return scan_sse2;
        }
        // The system saves the SSE and AVX state (XCR0 bits 1 and 2).
        unsigned xcr0_low = 0, xcr0_high = 0;
        __asm__("xgetbv" : "=a"(xcr0_low), "=d"(xcr0_high) : "c"(0));
        if ((xcr0_low & 6) != 6 || __get_cpuid_count(7, 0, &a, &b, &c, &d) == 0 || (b & bit_AVX2) == 0) {
            return scan_sse2;
        }
        return scan_avx2;
    }();
    return chosen;
}
#endif

}  // namespace

bool contains_folded(std::span<const uint8_t> haystack, std::span<const uint8_t> folded) {
    const uint8_t* text = haystack.data();
    const size_t size = haystack.size();
    const uint8_t* pattern = folded.data();
    const size_t m = folded.size();
    if (m == 0 || m > size) {
        return false;
    }
    // The text ends at its NUL. The pattern holds no NUL, so no place that
    // takes in the NUL can match: it is enough to look for the NUL among the
    // candidate starts as they are scanned, and to count no match that
    // starts at it or after it. The text is so gone through once.
    size_t i = 0;
#if defined(__x86_64__)
    switch (scan_blocks()(text, size, pattern, m, &i)) {
        case Scan::Found:
            return true;
        case Scan::Ended:
            return false;
        case Scan::Undecided:
            break;
    }
#endif
    for (; i + m <= size; ++i) {
        if (text[i] == 0) {
            return false;
        }
        if (kFold[text[i]] == pattern[0] && kFold[text[i + m - 1]] == pattern[m - 1] &&
            middle_matches(text, i, pattern, m)) {
            return true;
        }
    }
    return false;
}

size_t find_exact(std::string_view text, std::string_view pattern, size_t from) {
    const size_t n = text.size(), m = pattern.size();
    if (m == 0) {
        return from <= n ? from : std::string_view::npos;
    }
    if (m > n || from > n - m) {
        return std::string_view::npos;
    }
    if (m == 1) {
        const void* at = std::memchr(text.data() + from, pattern[0], n - from);
        return at == nullptr ? std::string_view::npos
                             : static_cast<size_t>(static_cast<const char*>(at) - text.data());
    }
    const char* t = text.data();
    const char* p = pattern.data();
    // A start whose first and last bytes fit is compared in full.
    const auto fits = [&](size_t i) { return std::memcmp(t + i + 1, p + 1, m - 2) == 0; };
    size_t i = from;
#if defined(__x86_64__)
    const __m128i first = _mm_set1_epi8(p[0]);
    const __m128i last = _mm_set1_epi8(p[m - 1]);
    for (; i + m - 1 + 16 <= n; i += 16) {
        const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
        const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i + m - 1));
        auto starts = static_cast<uint32_t>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(heads, first), _mm_cmpeq_epi8(tails, last))));
        for (; starts != 0; starts &= starts - 1) {
            const size_t start = i + static_cast<size_t>(std::countr_zero(starts));
            if (fits(start)) {
                return start;
            }
        }
    }
#endif
    for (; i + m <= n; ++i) {
        if (t[i] == p[0] && t[i + m - 1] == p[m - 1] && fits(i)) {
            return i;
        }
    }
    return std::string_view::npos;
}

}  // namespace notionex
