#pragma once
// The world's records of one kind, found by handle and walked in the order
// they were made. A handle is the record's number from 1 and is never given
// out again, so a stale one finds nothing. A long run makes and destroys
// levels by the thousand: the handles of the records that are gone cost
// neither the loops that run every step nor memory. Records live in blocks
// of numbers; a block whose records are all gone is freed.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Engine::BulletPhysics {

template <class T>
class Records {
public:
    // The handle the next Add gives.
    uint32_t NextHandle() const { return _next; }

    T& Add(std::unique_ptr<T> record) {
        const uint32_t index = _next - 1;
        const size_t block = index / kBlockSize;
        // The last block emptied while it was still being filled.
        if (index % kBlockSize == 0 && block > 0 && _blocks[block - 1] && _blocks[block - 1]->live == 0)
            _blocks[block - 1].reset();
        if (block >= _blocks.size()) _blocks.resize(block + 1);
        if (!_blocks[block]) _blocks[block] = std::make_unique<Block>();
        Block& b = *_blocks[block];
        T& added = *record;
        b.slots[index % kBlockSize] = std::move(record);
        ++b.live;
        _live.push_back(&added);
        ++_next;
        return added;
    }

    T* Find(uint32_t handle) const {
        if (handle == 0 || handle >= _next) return nullptr;
        const size_t block = (handle - 1) / kBlockSize;
        const Block* b = _blocks[block].get();
        return b ? b->slots[(handle - 1) % kBlockSize].get() : nullptr;
    }

    // Takes the record out; it is the caller's to keep for a while or drop.
    std::unique_ptr<T> Take(uint32_t handle) {
        T* record = Find(handle);
        if (!record) return nullptr;
        _live.erase(std::find(_live.begin(), _live.end(), record));
        const size_t block = (handle - 1) / kBlockSize;
        std::unique_ptr<T> taken = std::move(_blocks[block]->slots[(handle - 1) % kBlockSize]);
        // The block that the next handles go into stays.
        if (--_blocks[block]->live == 0 && block != (_next - 1) / kBlockSize) _blocks[block].reset();
        return taken;
    }

    // The live records in the order they were made.
    auto begin() const { return _live.begin(); }
    auto end() const { return _live.end(); }
    size_t size() const { return _live.size(); }

private:
    static constexpr size_t kBlockSize = 256;
    struct Block {
        std::array<std::unique_ptr<T>, kBlockSize> slots;
        size_t live = 0;
    };
    std::vector<std::unique_ptr<Block>> _blocks;
    std::vector<T*> _live;
    uint32_t _next = 1;
};

}  // namespace Engine::BulletPhysics
