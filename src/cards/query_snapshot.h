#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "cards/card_layout.h"

namespace notionex {

enum class [[nodiscard]] AttachStatus : uint8_t{
    Attached = 1,
    SourceHasNoCopy = 2,  // the source is a placeholder without a copy
    NotAttachable = 3,    // the target is no placeholder, or it has a copy already
    NoMemory = 4,         // no memory for the copy, or the registry is full
};

// The query snapshots: private copies of card layouts attached to placeholder
// layouts, so that criteria typed into a card buffer stay as they were while a
// search reads other cards into that buffer. The registry of (placeholder,
// copy) pairs has room for 20 pairs.
//
// A placeholder must outlive the registry or be released before it: the
// registry clears its reference when it goes.
class QuerySnapshots {
  public:
    static constexpr size_t kCapacity = 20;

    QuerySnapshots() = default;
    ~QuerySnapshots();
    QuerySnapshots(const QuerySnapshots&) = delete;
    QuerySnapshots& operator=(const QuerySnapshots&) = delete;

    // Copies `source` (header, field definitions and card buffer; a
    // placeholder source is followed to its copy) into a new block attached to
    // `placeholder`. SourceHasNoCopy, NotAttachable and NoMemory attach
    // nothing and change nothing.
    AttachStatus attach(CardLayout& placeholder, const CardLayout& source);

    // Frees the copy attached to `layout` when it is a placeholder, otherwise
    // `layout` itself when it is a registered copy, and clears its owner's
    // reference. A layout that is not registered is left alone.
    void release(CardLayout& layout);

    // Pairs registered now.
    size_t size() const { return m_pairs.size(); }

  private:
    struct Pair {
        CardLayout* owner;
        std::unique_ptr<CardLayout> copy;
    };
    std::vector<Pair> m_pairs;
};

}  // namespace notionex
