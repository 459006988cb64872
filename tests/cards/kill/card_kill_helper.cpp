// Works on a card file in an endless loop of appends, replaces, deletes, packs,
// imports (a card appended for close to commit) and reopenings, in short
// sessions and long ones (whose journals outgrow their work indexes), and
// reports each change on standard output the moment it has been reported as
// done. The kill test stops it with SIGKILL at random moments.
//
// Usage: card_kill_helper FILE SEED FIRST_ID
// Before each step it writes what it starts: "o" (the first open, which
// recovers a file left open), "a id", "r id version", "d id", "p", "c"
// (close and open again); after it, what was done: "O", "A id" (card id
// appended), "R id version", "D id", "P", "C". Card titles are
// "c<id> v<version>".

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "cards/card_file.h"
#include "cards/idea_card.h"
#include "platform/base/clock.h"
#include "platform/base/file_system.h"

namespace notionex {
namespace {

void report(const std::string& line) {
    std::string out = line + "\n";
    // One write per line, so a kill never leaves half a line behind.
    if (::write(STDOUT_FILENO, out.data(), out.size()) != static_cast<ssize_t>(out.size())) {
        std::_Exit(3);
    }
}

void fill(CardLayout& layout, unsigned id, unsigned version) {
    layout.clear_buffer();
    IdeaCard card(layout);
    std::string title = "c";
    title.append(std::to_string(id)).append(" v").append(std::to_string(version));
    bool ok = card.set_title(title) && card.set_category("kill test") && card.set_day_name("Friday") &&
              card.set_month_name("February") &&
              card.set_description_lines({title, std::string(48, static_cast<char>('a' + id % 26)), "end"});
    card.set_day_no(7);
    card.set_year(1992);
    if (!ok) {
        std::_Exit(4);
    }
}

bool parse(const std::string& title, unsigned* id, unsigned* version) {
    return std::sscanf(title.c_str(), "c%u v%u", id, version) == 2;
}

int run(const std::string& path, unsigned seed, unsigned next_id) {
    std::mt19937 rng(seed);
    CardLayout layout = CardLayout::ideas();
    CardFile file(FileSystem::real(), Clock::system());
    report("o");
    if (file.open(CardOpenMode::OpenOrCreate, path, layout) != OpenStatus::Success) {
        return 2;
    }
    report("O");
    // Every other session is a long one, which packs and closes ten times
    // less often: its journal outgrows the work index, and fresh work
    // indexes are made.
    bool long_session = false;
    for (;;) {
        const uint32_t count = file.count_and_position().count;
        unsigned roll = rng() % 100;
        // Deletes become likelier as the file grows, so it stays small.
        const unsigned delete_share = count > 40 ? 45 : 25;
        const unsigned changes = 80 + (delete_share - 25);
        if (long_session && roll >= changes && rng() % 10 != 0) {
            roll = rng() % changes;
        }
        if (roll < 35 || count == 0) {
            file.move(MoveMode::ToNumber, rng() % (count + 2));
            fill(layout, next_id, 1);
            report("a " + std::to_string(next_id));
            if (file.append() != CardStatus::Success) {
                return 5;
            }
            report("A " + std::to_string(next_id++));
        } else if (roll < 35 + delete_share) {
            file.move(MoveMode::ToNumber, 1 + rng() % count);
            unsigned id = 0, version = 0;
            if (file.read() != CardStatus::Success || !parse(IdeaCard(layout).title(), &id, &version)) {
                return 6;
            }
            report("d " + std::to_string(id));
            if (file.remove() != CardStatus::Success) {
                return 7;
            }
            report("D " + std::to_string(id));
        } else if (roll < changes) {
            file.move(MoveMode::ToNumber, 1 + rng() % count);
            unsigned id = 0, version = 0;
            if (file.read() != CardStatus::Success || !parse(IdeaCard(layout).title(), &id, &version)) {
                return 8;
            }
            fill(layout, id, version + 1);
            report("r " + std::to_string(id) + " " + std::to_string(version + 1));
            if (file.replace() != CardStatus::Success) {
                return 9;
            }
            report("R " + std::to_string(id) + " " + std::to_string(version + 1));
        } else if (roll < 90) {
            report("p");
            if (file.pack() != PackStatus::Success) {
                return 10;
            }
            report("P");
            long_session = rng() % 2 == 0;
        } else if (roll < 95) {
            // An import: one card appended for close to commit, then closed
            // and opened again; done once the close is.
            fill(layout, next_id, 1);
            report("a " + std::to_string(next_id));
            if (file.append_all(layout.buffer(), CardFile::Commit::AtClose) != CardStatus::Success ||
                file.close() != CloseStatus::Success ||
                file.open(CardOpenMode::OpenOrCreate, path, layout) != OpenStatus::Success) {
                return 12;
            }
            report("A " + std::to_string(next_id++));
            long_session = rng() % 2 == 0;
        } else {
            report("c");
            if (file.close() != CloseStatus::Success ||
                file.open(CardOpenMode::OpenOrCreate, path, layout) != OpenStatus::Success) {
                return 11;
            }
            report("C");
            long_session = rng() % 2 == 0;
        }
    }
}

}  // namespace
}  // namespace notionex

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: card_kill_helper FILE SEED FIRST_ID\n");
        return 1;
    }
    return notionex::run(argv[1], static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)),
                         static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)));
}
