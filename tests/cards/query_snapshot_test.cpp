/*
 * Checks how a placeholder layout gets a frozen copy of another layout and gives it up again. A
 * fixture fills an IDEAS layout with the title "criteria", and the tests pass it to attach, read
 * the copy through followed(), and hand the placeholder back to release. The registry's size and
 * the placeholder's followed() pointer are checked together, since both have to change on success
 * and neither on a refusal. An attached placeholder must be released before it can be attached
 * again.
 */
#include "cards/query_snapshot.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "cards/idea_card.h"

namespace notionex {
namespace {

// A span has no equality operator, so its bytes are copied into a vector to be compared by value.
// The copy also serves as a record of a buffer before a call that must not change it.
std::vector<uint8_t> bytes_of(std::span<const uint8_t> s) {
    return {s.begin(), s.end()};
}

class QuerySnapshotTest : public ::testing::Test {
  protected:
    // The members are built before this body runs, so the title goes into a finished layout. It is
    // the mark by which a copy is recognised later.
    QuerySnapshotTest() { (void)IdeaCard(ideas).set_title("criteria"); }

    CardLayout ideas = CardLayout::ideas();
    CardLayout ideas_temp = CardLayout::ideas_temp();
    QuerySnapshots snapshots;
};

TEST_F(QuerySnapshotTest, AttachCopiesTheWholeLayoutAndReleaseFreesIt) {
    EXPECT_TRUE(ideas_temp.is_placeholder());
    EXPECT_EQ(ideas_temp.name(), "IDEAS_TEMP");
    EXPECT_TRUE(ideas_temp.fields().empty());
    EXPECT_EQ(ideas_temp.followed(), nullptr);

    ASSERT_EQ(snapshots.attach(ideas_temp, ideas), AttachStatus::Attached);
    EXPECT_EQ(snapshots.size(), 1u);
    const CardLayout* copy = ideas_temp.followed();
    ASSERT_NE(copy, nullptr);
    // A different address with equal block and buffer bytes shows a real copy, not a pointer to
    // the source.
    EXPECT_NE(copy, &ideas);
    EXPECT_EQ(bytes_of(copy->block()), bytes_of(ideas.block()));
    EXPECT_EQ(bytes_of(copy->buffer()), bytes_of(ideas.buffer()));
    // Later changes to the source leave the copy alone.
    ideas.clear_buffer();
    EXPECT_EQ(IdeaCard(*ideas_temp.followed()).title(), "criteria");

    snapshots.release(ideas_temp);
    EXPECT_EQ(ideas_temp.followed(), nullptr);
    EXPECT_EQ(snapshots.size(), 0u);
    // Released, it can take a new snapshot.
    EXPECT_EQ(snapshots.attach(ideas_temp, ideas), AttachStatus::Attached);
}

TEST_F(QuerySnapshotTest, RefusedAttachesChangeNothing) {
    CardLayout attached = CardLayout::placeholder("ATTACHED");
    ASSERT_EQ(snapshots.attach(attached, ideas), AttachStatus::Attached);
    const CardLayout* its_copy = attached.followed();
    CardLayout empty = CardLayout::ideas_temp();
    struct Case {
        const char* what;
        CardLayout* target;
        const CardLayout* source;
        AttachStatus expected;
    };
    // In the second row target and source are the same ordinary layout, and the answer concerns
    // the target.
    const Case cases[] = {
        {"the target has a copy already", &attached, &ideas, AttachStatus::NotAttachable},
        {"the target is no placeholder", &ideas, &ideas, AttachStatus::NotAttachable},
        {"the source is a placeholder without a copy", &ideas_temp, &empty, AttachStatus::SourceHasNoCopy},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> target_buffer = bytes_of(c.target->buffer());
        EXPECT_EQ(snapshots.attach(*c.target, *c.source), c.expected);
        EXPECT_EQ(snapshots.size(), 1u);
        EXPECT_EQ(attached.followed(), its_copy);
        EXPECT_EQ(ideas_temp.followed(), nullptr);
        EXPECT_EQ(bytes_of(c.target->buffer()), target_buffer);
    }
    // A placeholder source is followed to its copy.
    ASSERT_EQ(snapshots.attach(ideas_temp, attached), AttachStatus::Attached);
    // The new copy is made from the other copy but is separate from it, so releasing one
    // placeholder does not take the other's text away.
    EXPECT_NE(ideas_temp.followed(), its_copy);
    EXPECT_EQ(IdeaCard(*ideas_temp.followed()).title(), "criteria");
    snapshots.release(attached);
}

TEST_F(QuerySnapshotTest, TheRegistryHoldsTwentyPairs) {
    std::vector<CardLayout> placeholders;
    // The loop runs to kCapacity inclusive, which makes one placeholder more than fits. They are
    // made before the first attach, so the growing vector cannot move one that is attached.
    for (size_t i = 0; i <= QuerySnapshots::kCapacity; ++i) {
        placeholders.push_back(CardLayout::placeholder(std::to_string(i)));
    }
    for (size_t i = 0; i < QuerySnapshots::kCapacity; ++i) {
        ASSERT_EQ(snapshots.attach(placeholders[i], ideas), AttachStatus::Attached) << i;
    }
    CardLayout& last = placeholders.back();
    EXPECT_EQ(snapshots.attach(last, ideas), AttachStatus::NoMemory);
    EXPECT_EQ(last.followed(), nullptr);
    EXPECT_EQ(snapshots.size(), QuerySnapshots::kCapacity);

    // Releasing one in the middle makes room; the others stay attached and
    // can each still be released.
    snapshots.release(placeholders[7]);
    EXPECT_EQ(snapshots.attach(last, ideas), AttachStatus::Attached);
    for (size_t i = 0; i < placeholders.size(); ++i) {
        // Only number 7 has no copy here, and releasing it a second time must do no harm.
        EXPECT_EQ(placeholders[i].followed() == nullptr, i == 7) << i;
        snapshots.release(placeholders[i]);
        EXPECT_EQ(placeholders[i].followed(), nullptr) << i;
    }
    EXPECT_EQ(snapshots.size(), 0u);
}

TEST_F(QuerySnapshotTest, ReleaseLeavesWhatIsNotRegisteredAlone) {
    ASSERT_EQ(snapshots.attach(ideas_temp, ideas), AttachStatus::Attached);
    QuerySnapshots other;
    CardLayout elsewhere = CardLayout::placeholder("ELSEWHERE");
    ASSERT_EQ(other.attach(elsewhere, ideas), AttachStatus::Attached);
    CardLayout never = CardLayout::placeholder("NEVER");

    const std::vector<uint8_t> ideas_buffer = bytes_of(ideas.buffer());
    snapshots.release(ideas);
    snapshots.release(never);
    snapshots.release(elsewhere);
    EXPECT_EQ(bytes_of(ideas.buffer()), ideas_buffer);
    EXPECT_NE(elsewhere.followed(), nullptr);
    EXPECT_EQ(other.size(), 1u);
    EXPECT_EQ(snapshots.size(), 1u);
    // An assertion, because the next step dereferences this pointer.
    ASSERT_NE(ideas_temp.followed(), nullptr);

    // A copy itself may be named: its owner's reference goes with it.
    snapshots.release(*ideas_temp.followed());
    EXPECT_EQ(ideas_temp.followed(), nullptr);
    EXPECT_EQ(snapshots.size(), 0u);
    other.release(elsewhere);
}

}  // namespace
}  // namespace notionex
