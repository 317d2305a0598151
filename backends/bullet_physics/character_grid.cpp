/*
 * Threads each bucket's characters into a doubly linked list of slot indices inside entries_, so
 * placing and removing take constant time, apart from growing entries_ for a new highest index.
 */
#include "backends/bullet_physics/character_grid.h"

namespace tp {

CharacterGrid::CharacterGrid() : heads_(std::size_t(1) << (kBucketBitsX + kBucketBitsZ), kNone) {}

void CharacterGrid::place(std::uint32_t index, const Capsule& capsule) {
    if (index >= entries_.size()) entries_.resize(index + 1);
    Entry& e = entries_[index];
    // Stored even when the cell stays the same, because searches hand out this copy.
    e.capsule = capsule;
    const std::int32_t cx = cellOf(capsule.footX);
    const std::int32_t cz = cellOf(capsule.footZ);
    if (e.in) {
        if (e.cellX == cx && e.cellZ == cz) return;
        // Must run before the new cell is stored: unlink finds the old bucket through cellX and
        // cellZ.
        unlink(index);
    } else {
        e.in = true;
        ++count_;
    }
    e.cellX = cx;
    e.cellZ = cz;
    link(index);
}

void CharacterGrid::remove(std::uint32_t index) {
    // Keeps a repeated removal from lowering count_ twice.
    if (!contains(index)) return;
    unlink(index);
    entries_[index].in = false;
    --count_;
}

void CharacterGrid::link(std::uint32_t index) {
    Entry& e = entries_[index];
    std::uint32_t& head = heads_[bucketOf(e.cellX, e.cellZ)];
    e.prev = kNone;
    e.next = head;
    if (head != kNone) entries_[head].prev = index;
    head = index;
}

void CharacterGrid::unlink(std::uint32_t index) {
    Entry& e = entries_[index];
    if (e.prev != kNone) {
        entries_[e.prev].next = e.next;
    } else {
        // Without a predecessor the entry is its bucket's head.
        heads_[bucketOf(e.cellX, e.cellZ)] = e.next;
    }
    if (e.next != kNone) entries_[e.next].prev = e.prev;
    e.next = e.prev = kNone;
}

}  // namespace tp
