// Card-file operations on a file of 65,535 idea cards (about 120 MB), each
// beside the physical reference: a plain copy of the same file's bytes (read
// and write loop plus sync, what `cp` and `sync` do) and a plain sequential read.
//
//   build/notionex_bench --benchmark_filter=CardFile

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "cards/card_file.h"
#include "cards/card_file_image.h"
#include "cards/idea_card.h"
#include "idea_file.h"
#include "platform/base/clock.h"
#include "platform/base/file_system.h"

namespace notionex {
namespace {

// Also the largest 16-bit value. The reading loop stops at the first number above it, so card
// numbers here are held in 32 bits.
constexpr uint32_t kCards = 65'535;
// 1,048,576 bytes a read, so a file of about 120 MB takes a little over a hundred reads.
constexpr size_t kCopyChunk = 1 << 20;

// Writes a closed file of `kCards` cards at `name` and returns its path.
std::string make_card_file(const std::string& name) {
    // The benchmarks share one scratch directory but pass different names, so a card appended or
    // deleted by one never shows up in another's file.
    const std::string path = path_join(bench::scratch_dir(), name);
    // Ends the program when the file can't be written, so a returned path names a complete file.
    // The index i counts from 0 and the titles from 1: card 0 is "idea number 1", the last "idea
    // number 65535".
    bench::write_idea_file(path, kCards, [](uint32_t i, IdeaCard& card) {
        (void)card.set_title("idea number " + std::to_string(i + 1));
        (void)card.set_category("benchmark");
        (void)card.set_day_name("Tuesday");
        (void)card.set_month_name("December");
        card.set_day_no(22);
        card.set_year(1992);
        (void)card.set_description_lines({"a line of description", std::string(48, 'x')});
    });
    return path;
}

// Gives 0 when the file can't be opened, and the caller then reports a throughput of zero instead
// of stopping.
uint64_t size_of(const std::string& path) {
    std::unique_ptr<File> f;
    uint64_t size = 0;
    if (FileSystem::real().open(path, OpenMode::OpenExisting, Access::ReadOnly, &f).is_ok()) {
        (void)f->size(&size);
    }
    return size;
}

void open_or_die(CardFile& file, const std::string& path, CardLayout& layout) {
    // A failed open ends the whole run, not just this benchmark. std::exit still runs the exit
    // handlers, so the scratch directory is cleaned up.
    if (file.open(CardOpenMode::OpenExisting, path, layout) != OpenStatus::Success) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        std::exit(1);
    }
}

// The references: a read and write copy of the file with a final sync, and a
// plain sequential read.
void BM_CardFile_Reference_CopyFile(benchmark::State& state) {
    const std::string from = make_card_file("COPY.CRD");
    const std::string to = path_join(bench::scratch_dir(), "COPY2.CRD");
    std::vector<uint8_t> buf(kCopyChunk);
    for (auto _ : state) {
        // Both handles are released at the end of the pass, so closing the files is timed as well.
        std::unique_ptr<File> in, out;
        (void)FileSystem::real().open(from, OpenMode::OpenExisting, Access::ReadOnly, &in);
        (void)FileSystem::real().open(to, OpenMode::CreateOrTruncate, Access::ReadWrite, &out);
        uint64_t off = 0;
        // got starts at 1 only to enter the loop. off grows by what was really read, and the read
        // that returns 0 bytes ends it. With full reads, 2.5 MiB gives 1,048,576, 1,048,576,
        // 524,288 and 0, leaving off at 2,621,440.
        for (size_t got = 1; got > 0; off += got) {
            (void)in->read_at(off, buf, &got);
            (void)out->write_at(off, std::span(buf).first(got));
        }
        (void)out->sync();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size_of(from)));
}

void BM_CardFile_Reference_ReadFile(benchmark::State& state) {
    const std::string path = make_card_file("READ.CRD");
    std::vector<uint8_t> buf(kCopyChunk);
    for (auto _ : state) {
        std::unique_ptr<File> in;
        (void)FileSystem::real().open(path, OpenMode::OpenExisting, Access::ReadOnly, &in);
        uint64_t off = 0;
        for (size_t got = 1; got > 0; off += got) {
            (void)in->read_at(off, buf, &got);
        }
        // Uses the total so that the compiler can't treat the loop's result as unneeded.
        benchmark::DoNotOptimize(off);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size_of(path)));
}

// Open and close without changes: checking the file, copying the index into a
// new work index file.
void BM_CardFile_OpenClose(benchmark::State& state) {
    const std::string path = make_card_file("OPEN.CRD");
    // Declared before the CardFile that is opened with it, so it is destroyed after it.
    CardLayout layout = CardLayout::ideas();
    CardFile file(FileSystem::real(), Clock::system());
    for (auto _ : state) {
        // The same CardFile object is opened again on each pass, which relies on the close at the
        // end of the pass before.
        open_or_die(file, path, layout);
        benchmark::DoNotOptimize(file.count_and_position());
        (void)file.close();
    }
}

// One card appended at the end, synced with its work index and header.
void BM_CardFile_AppendAtEnd(benchmark::State& state) {
    const std::string path = make_card_file("APPEND.CRD");
    CardLayout layout = CardLayout::ideas();
    CardFile file(FileSystem::real(), Clock::system());
    open_or_die(file, path, layout);
    for (auto _ : state) {
        // Repeated before each append, so the place of the new card doesn't depend on where the
        // last append left the position.
        file.move(MoveMode::End);
        if (file.append() != CardStatus::Success) {
            state.SkipWithError("append failed");
            break;
        }
    }
    (void)file.close();
}

void BM_CardFile_ReadEveryCard(benchmark::State& state) {
    const std::string path = make_card_file("READALL.CRD");
    CardLayout layout = CardLayout::ideas();
    CardFile file(FileSystem::real(), Clock::system());
    open_or_die(file, path, layout);
    for (auto _ : state) {
        // Ends when move returns a number above kCards, which is how stepping past the last card
        // shows.
        for (uint32_t n = file.move(MoveMode::First); n <= kCards; n = file.move(MoveMode::Next)) {
            if (file.read() != CardStatus::Success) {
                state.SkipWithError("read failed");
                break;
            }
        }
    }
    // Counts record bytes only, not the header or index, while the reference benchmarks count the
    // whole file.
    state.SetBytesProcessed(
        static_cast<int64_t>(state.iterations() * uint64_t{kCards} * layout.buffer_size()));
    (void)file.close();
}

void BM_CardFile_DeleteInTheMiddle(benchmark::State& state) {
    const std::string path = make_card_file("DELETE.CRD");
    CardLayout layout = CardLayout::ideas();
    CardFile file(FileSystem::real(), Clock::system());
    open_or_die(file, path, layout);
    for (auto _ : state) {
        // The middle is worked out from the present count on each pass: 65,535 / 2 gives card
        // 32,767, and later deletions move it down.
        file.move(MoveMode::ToNumber, file.count_and_position().count / 2);
        if (file.remove() != CardStatus::Success) {
            state.SkipWithError("delete failed");
            break;
        }
    }
    (void)file.close();
}

// Pack after one deletion, as the edit screen does: the whole file is rewritten.
void BM_CardFile_Pack(benchmark::State& state) {
    const std::string path = make_card_file("PACK.CRD");
    CardLayout layout = CardLayout::ideas();
    CardFile file(FileSystem::real(), Clock::system());
    open_or_die(file, path, layout);
    for (auto _ : state) {
        // Each pass needs a fresh deletion to pack away; it is made with the clock stopped so that
        // only the pack is measured.
        state.PauseTiming();
        file.move(MoveMode::ToNumber, 1);
        (void)file.remove();
        state.ResumeTiming();
        if (file.pack() != PackStatus::Success) {
            state.SkipWithError("pack failed");
            break;
        }
    }
    // The size is taken after the last pack, so it is that of the packed file.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size_of(path)));
    (void)file.close();
}

// Close after a change: the index is written back behind the records.
void BM_CardFile_CloseAfterChange(benchmark::State& state) {
    const std::string path = make_card_file("CLOSE.CRD");
    CardLayout layout = CardLayout::ideas();
    CardFile file(FileSystem::real(), Clock::system());
    for (auto _ : state) {
        // Opening and appending go untimed, leaving the close alone on the clock. The change must
        // be made anew each pass, since closing an unchanged file is a different case.
        state.PauseTiming();
        open_or_die(file, path, layout);
        file.move(MoveMode::End);
        (void)file.append();
        state.ResumeTiming();
        // Closing inside the loop also readies the object for the next pass's open, so no close
        // follows the loop.
        if (file.close() != CloseStatus::Success) {
            state.SkipWithError("close failed");
            break;
        }
    }
}

// Fixed iteration counts keep the library from calling a benchmark again with growing counts,
// which would write the big file anew each time. They also bound how far the changing benchmarks
// drift from kCards: 50 appends or deletions at most.
BENCHMARK(BM_CardFile_Reference_CopyFile)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CardFile_Reference_ReadFile)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CardFile_OpenClose)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_CardFile_AppendAtEnd)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_CardFile_ReadEveryCard)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CardFile_DeleteInTheMiddle)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_CardFile_Pack)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CardFile_CloseAfterChange)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace notionex
