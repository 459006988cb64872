/*
 * Keeps copies of card layouts and ties each to a placeholder by two links: the registry owns the
 * copy, and the placeholder's `m_attached` points to it without owning it. Attaching, releasing
 * and destruction change both links together.
 */
#include "cards/query_snapshot.h"

#include <algorithm>
#include <new>

namespace notionex {

QuerySnapshots::~QuerySnapshots() {
    for (auto& pair : m_pairs) {
        pair.owner->m_attached = nullptr;
    }
}

AttachStatus QuerySnapshots::attach(CardLayout& placeholder, const CardLayout& source) {
    const CardLayout* from = source.followed();
    if (from == nullptr) {
        return AttachStatus::SourceHasNoCopy;
    }
    if (!placeholder.is_placeholder() || placeholder.m_attached != nullptr) {
        return AttachStatus::NotAttachable;
    }
    if (m_pairs.size() >= kCapacity) {
        return AttachStatus::NoMemory;
    }
    try {
        // With room for all pairs reserved first, the push_back below needs no allocation once the
        // placeholder points to the copy.
        m_pairs.reserve(kCapacity);
        auto copy = std::make_unique<CardLayout>(*from);
        placeholder.m_attached = copy.get();
        m_pairs.push_back(Pair{&placeholder, std::move(copy)});
    } catch (const std::bad_alloc&) {
        placeholder.m_attached = nullptr;
        return AttachStatus::NoMemory;
    }
    return AttachStatus::Attached;
}

void QuerySnapshots::release(CardLayout& layout) {
    const CardLayout* copy = layout.is_placeholder() ? layout.m_attached : &layout;
    auto it =
        std::find_if(m_pairs.begin(), m_pairs.end(), [&](const Pair& p) { return p.copy.get() == copy; });
    if (copy == nullptr || it == m_pairs.end()) {
        return;
    }
    // The owner's pointer goes first because the erase frees the copy. If `layout` is that copy,
    // the caller's reference is dead on return.
    it->owner->m_attached = nullptr;
    m_pairs.erase(it);
}

}  // namespace notionex
