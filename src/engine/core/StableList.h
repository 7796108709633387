#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace engine {

// Borrowed pointers visited in the order they were added, where a visit may add or remove
// entries: one removed during a visit is skipped from then on (its slot is emptied, not erased),
// one added waits for the next visit. Adding an entry already there does nothing.
template <typename T>
class StableList {
public:
    void Reserve(std::size_t capacity) { _items.reserve(capacity); }

    void Add(T& item) {
        if (std::find(_items.begin(), _items.end(), &item) == _items.end()) {
            _items.push_back(&item);
        }
    }

    void Remove(T& item) {
        if (_visits > 0) {
            std::replace(_items.begin(), _items.end(), &item, static_cast<T*>(nullptr));
        } else {
            std::erase(_items, &item);
        }
    }

    template <typename F>
    void ForEach(F&& visit) {
        ++_visits;
        const std::size_t count = _items.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (T* item = _items[i]) {
                visit(*item);
            }
        }
        if (--_visits == 0) {
            std::erase(_items, nullptr);
        }
    }

    // Outside a visit, every entry in order; no empty slots.
    [[nodiscard]] const std::vector<T*>& Items() const { return _items; }
    [[nodiscard]] std::size_t Size() const { return _items.size(); }

private:
    std::vector<T*> _items;
    int _visits = 0;
};

}  // namespace engine
