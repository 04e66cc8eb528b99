#pragma once
// A stable sort in place for the short lists sorted every frame (cameras,
// canvases, overlays): std::stable_sort takes a buffer from the heap on each
// call, an insertion sort over a handful of items takes nothing.

#include <cstddef>
#include <utility>

namespace Engine {

// Sorts `items` (a vector or array of cheap values) by `less`, equal items in their order.
template <class Items, class Less>
void StableSortInPlace(Items& items, Less less) {
    for (size_t i = 1; i < items.size(); ++i) {
        auto item = std::move(items[i]);
        size_t j = i;
        for (; j > 0 && less(item, items[j - 1]); --j) items[j] = std::move(items[j - 1]);
        items[j] = std::move(item);
    }
}

}  // namespace Engine
