// What every crdtool command shares: the exit codes, the one way a card file
// is opened for reading, the JSON names of a layout's fields and the walk over
// every card of a file, shared out among a few threads for a big one.
//
// Every command locks the file as the program does (reading: shared, writing:
// exclusive), so none of them works on a file that the program has open.

#pragma once

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "cards/card_file_image.h"
#include "cards/card_layout.h"
#include "cards/side_by_side.h"
#include "platform/base/file_problem.h"
#include "platform/base/file_system.h"
#include "platform/text/shown_text.h"

namespace notionex::crdtool {

// Exit codes: 0 done (check: the file is whole); 1 the file is damaged, left
// open, in use by another program or refused, the input was refused, or the
// output could not be written; 2 the command line was wrong. find: 0 cards
// match, 1 none does, 2 no criterion or a wrong one, an unreadable file, or
// output that could not be written.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Output is gathered in pieces of about this size before it is written.
constexpr size_t kOutputPiece = 1 << 16;

using Json = nlohmann::ordered_json;

// Writes "crdtool: message" to standard error, after what standard output
// holds so far; fail() then returns kExitFailed.
void say(const std::string& message);
int fail(const std::string& message);

// Writes all of `bytes` to the descriptor `fd`, again where a write is
// interrupted or takes only a part: false when a write fails (errno then
// says why). The one loop by which crdtool writes its output.
[[nodiscard]] bool write_all(int fd, std::string_view bytes);

// crdtool's standard output, which every command prints through: text is
// gathered and written in pieces by write_all. Once a write has failed (a
// full disk, a descriptor that is closed or not open for writing, a pipe
// whose reader has gone), nothing more is written and the reason is kept, so
// that the run ends as a failure (finish_run) instead of having lost output
// unnoticed. Not for several threads at once.
class StandardOutput {
  public:
    StandardOutput& operator<<(std::string_view text);
    StandardOutput& operator<<(char c);
    template <class Number>
    requires std::is_arithmetic_v<Number> StandardOutput& operator<<(Number n) {
        return *this << std::string_view(std::to_string(n));
    }
    // Writes what is gathered, then `bytes` (a walk's piece, written as it
    // comes): false once any write has failed.
    bool write(std::string_view bytes = {});
    // A write of the caller's own to the descriptor (export's writers) that
    // failed with `error` (errno): kept like one of these.
    void lost(int error) {
        if (m_error == 0) {
            m_error = error != 0 ? error : EIO;
        }
    }
    // Whether a write has failed, and why, in the system's words.
    bool failed() const { return m_error != 0; }
    std::string reason() const;

  private:
    std::string m_pending;
    int m_error = 0;
};
StandardOutput& standard_output();

// The end of every run: writes what standard output still holds. When
// anything printed could not be written, says so on standard error and
// returns `lost` (the failure code of the command: 2 for find, else 1)
// unless `code` is already a failure; otherwise returns `code`.
int finish_run(int code, int lost);

// Why a request failed, for a message: the plain words for what a user can
// act on, else the system's reason.
std::string reason(const FsStatus& st, FileRequest request);
std::string problem_words(FileProblem problem, std::string_view otherwise);

// A card file read without changing it.
struct OpenedImage {
    std::unique_ptr<File> file;
    CardFileImage image;
};

// Opens a card file for reading, with a shared lock, and reads its image
// (HeadOnly: its header and layout, see read_card_file_head): a file that
// another program has open is refused. On failure to open returns nothing and
// says why in `error`; a damaged file is returned with its status.
enum class ImageScope : uint8_t { Whole, HeadOnly };
std::optional<OpenedImage> read_image(const std::string& path, DamagedIndex damaged, std::string* error,
                                      ImageScope scope = ImageScope::Whole);

// The preamble of the commands that read cards: opens `path` for reading and
// returns it only when its cards can be read (a file left open is read as
// recovered, with a note on standard error); otherwise says why in `error`.
std::optional<OpenedImage> readable(const std::string& path, std::string* error);

// What `crdtool repair` would do to the damaged card file at `path` (see
// repair_outlook): "crdtool repair can make it whole by dropping card 12",
// with `*damage` (when given) what is wrong ("card 12 of 40 cannot be
// read"); empty when repair cannot make it whole.
std::string repair_sentence(const std::string& path, std::string* damage = nullptr);

bool is_idea_layout(const CardLayout& layout);

// The data fields of a layout under their JSON names, in export order.
using JsonFields = std::vector<std::pair<std::string, const FieldDef*>>;
JsonFields json_fields(const CardLayout& layout);

// A readable card file with what the commands that walk its cards need: a
// copy of its layout whose buffer each card is read into, the data fields of
// that copy under their JSON names, and whether it is an idea file.
struct CardsToRead {
    OpenedImage opened;
    CardLayout layout;
    JsonFields fields;
    bool ideas = false;
};

// The message for a walk over the cards of `path` that stopped at a card it
// could not read (`error`): what is wrong and what repair would do, when it
// can make the file whole.
std::string unreadable_card(const std::string& path, const std::string& error);

// readable() for the commands that walk every card; the fields point into
// the result's own layout, which therefore stays where it is made.
std::unique_ptr<CardsToRead> open_cards(const std::string& path, std::string* error);

// The field of an idea layout's data fields under its JSON name.
const FieldDef& idea_field(const JsonFields& fields, std::string_view key);

// A text field of a record as crdtool prints it in its own lines: UTF-8 with
// control codes escaped (shown_dos); printable ASCII, which needs no
// conversion, is taken as it is.
std::string shown_field(std::span<const uint8_t> record, const FieldDef& f);

// Stored or outside text in crdtool's own lines (list, info, check,
// messages) and every file name it prints: shown_text and shown_dos
// (platform/text/shown_text.h), with control codes escaped.

// "Monday, January 6, 1992", leaving out the parts a card does not have.
std::string date_text(std::string date, std::string month, int day, int year);

// Records read at a time when walking every card: the memory used stays the
// same whatever the size of the file.
constexpr uint32_t kRecordsPerRead = 512;

// What a walk over every card came to: whether every card was read (else
// `error` names the first that could not be, the cards before it having been
// given out) and whether everything could be put out (else `write_error`
// says why, as errno did).
struct WalkResult {
    bool read_all = true;
    bool written = true;
    std::string error;
    int write_error = 0;
};

// Walks every card of `opened` in order, in runs of kRecordsPerRead cards
// read together, shared out among `walkers` threads side by side (1: this
// thread alone). Each thread has a sink of its own from `make_sink()` (a
// pointer to an object with card(number, record), number 1-based, and
// put_out(), false with errno set when its output could not be written):
// it takes the next
// run, gives the run's cards to its sink and, once the runs before it have
// been put out, has the sink put out what it made of them. So the output is
// the same, byte for byte, whatever the number of walkers, and what is held
// at once is a few runs. After a card that cannot be read, or output that
// cannot be written, no further run is put out.
template <class MakeSink>
WalkResult walk_cards(OpenedImage& opened, unsigned walkers, MakeSink make_sink) {
    WalkResult result;
    const auto& index = opened.image.index;
    const size_t count = index.size();
    const size_t runs = (count + kRecordsPerRead - 1) / kRecordsPerRead;
    const auto r = static_cast<uint32_t>(opened.image.record_size());
    std::mutex m;
    std::condition_variable turn;
    size_t next_to_take = 0;  // the next run a walker takes
    size_t next_to_put = 0;   // the run whose output goes next
    bool stop = false;        // a card could not be read, or the output not written
    const auto walk = [&] {
        try {
            auto sink = make_sink();
            const auto read = records_from(*opened.file, index, r, nullptr);
            std::vector<uint8_t> chunk;
            for (;;) {
                size_t run = 0;
                {
                    const std::lock_guard lock(m);
                    if (stop || next_to_take == runs) {
                        return;
                    }
                    run = next_to_take++;
                }
                const size_t first = run * kRecordsPerRead;
                const auto n = static_cast<uint32_t>(std::min<size_t>(kRecordsPerRead, count - first));
                chunk.resize(size_t{n} * r);
                std::string unreadable;
                if (read(static_cast<uint32_t>(first), n, chunk).is_ok()) {
                    for (uint32_t i = 0; i < n; ++i) {
                        sink->card(first + i + 1, std::span<const uint8_t>(chunk).subspan(size_t{i} * r, r));
                    }
                } else {
                    // The cards before the one that cannot be read are given out.
                    for (size_t card = first; card < first + n; ++card) {
                        const std::span<uint8_t> one = std::span(chunk).first(r);
                        if (!read(static_cast<uint32_t>(card), 1, one).is_ok()) {
                            unreadable = "card " + std::to_string(card + 1) + " cannot be read";
                            break;
                        }
                        sink->card(card + 1, one);
                    }
                }
                std::unique_lock lock(m);
                turn.wait(lock, [&] { return next_to_put == run || stop; });
                if (stop) {
                    return;
                }
                if (!sink->put_out()) {
                    result.written = false;
                    result.write_error = errno;
                    stop = true;
                }
                if (!unreadable.empty()) {
                    result.read_all = false;
                    result.error = std::move(unreadable);
                    stop = true;
                }
                ++next_to_put;
                turn.notify_all();
            }
        } catch (const std::bad_alloc&) {
            const std::lock_guard lock(m);
            if (!stop) {
                result.read_all = false;
                result.error = "there is not enough memory";
                stop = true;
            }
            turn.notify_all();
        }
    };
    std::vector<std::jthread> helpers;
    for (unsigned k = 1; k < walkers; ++k) {
        try {
            helpers.emplace_back(walk);
        } catch (const std::system_error&) {
            break;  // fewer walkers: the runs are shared out among those there are
        }
    }
    walk();
    helpers.clear();  // joined before the result is read
    return result;
}

}  // namespace notionex::crdtool
