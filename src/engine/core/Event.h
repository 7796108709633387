#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/InlineFunction.h"

namespace engine {

namespace detail {
// Lets a Connection reach back into an event of any signature.
class EventHandlerList {
public:
    virtual ~EventHandlerList() = default;
    virtual void Disconnect(std::uint64_t id) = 0;
};
}  // namespace detail

// A handle to one lambda subscription. Copyable; disconnecting after the event is gone is safe.
class Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<detail::EventHandlerList> list, std::uint64_t id)
        : _list(std::move(list)), _id(id) {}

    void Disconnect() {
        if (auto list = _list.lock()) {
            list->Disconnect(_id);
        }
        _list.reset();
    }
    [[nodiscard]] bool Connected() const { return !_list.expired(); }

private:
    std::weak_ptr<detail::EventHandlerList> _list;
    std::uint64_t _id = 0;
};

// Disconnects itself when it goes out of scope.
class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection c) : _connection(std::move(c)) {}  // NOLINT: implicit by design
    ScopedConnection(ScopedConnection&&) noexcept = default;
    ScopedConnection& operator=(ScopedConnection&& other) noexcept {
        if (this != &other) {
            _connection.Disconnect();
            _connection = std::move(other._connection);
            other._connection = Connection{};
        }
        return *this;
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ~ScopedConnection() { _connection.Disconnect(); }

    void Release() { _connection.Disconnect(); }
    [[nodiscard]] bool Connected() const { return _connection.Connected(); }

private:
    Connection _connection;
};

// Multicast event with a typed payload.
// Handlers run synchronously in subscription order. A raise calls exactly the handlers present
// when it began: handlers added during a raise run from the next raise, and a handler removed
// during a raise still runs in the current one. Raising allocates nothing.
// Member handlers are compared like delegates (target + method): Unsubscribe removes the last
// equal entry. Lambdas are subscribed with Connect and removed through their Connection.
template <typename... Args>
class Event {
public:
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    template <typename T>
    void Subscribe(T* target, void (T::*method)(Args...)) {
        Entry e = MakeMemberEntry(target, method);
        e.fn = [target, method](Args... args) { (target->*method)(std::forward<Args>(args)...); };
        List().Add(std::move(e));
    }

    template <typename T>
    void Unsubscribe(T* target, void (T::*method)(Args...)) {
        if (_list) {
            Entry key = MakeMemberEntry(target, method);
            _list->RemoveLastEqual(key);
        }
    }

    template <typename F>
    [[nodiscard]] Connection Connect(F&& fn) {
        Entry e;
        e.fn = std::forward<F>(fn);
        std::uint64_t id = List().Add(std::move(e));
        return Connection(_list, id);
    }

    void Raise(Args... args) {
        if (_list) {
            auto keepAlive = _list;  // a handler may destroy the event's owner
            keepAlive->Raise(args...);
        }
    }

    // Removes every handler; a raise in progress still completes with its snapshot.
    void Clear() {
        if (_list) {
            _list->Clear();
        }
    }

    [[nodiscard]] std::size_t HandlerCount() const { return _list ? _list->LiveCount() : 0; }

    // Makes room for count handlers now, so that subscribing up to that many later (also during
    // a raise) does not allocate; for events of pooled objects subscribed while a level plays.
    void Reserve(std::size_t count) { List().Reserve(count); }

private:
    static constexpr std::uint32_t kNotRemoved = std::numeric_limits<std::uint32_t>::max();

    struct Entry {
        InlineFunction<void(Args...), 32> fn;
        const void* target = nullptr;
        const void* typeTag = nullptr;
        unsigned char method[16]{};
        std::uint64_t id = 0;
        std::uint32_t removedAtRaise = kNotRemoved;

        [[nodiscard]] bool SameDelegate(const Entry& other) const {
            return target != nullptr && target == other.target && typeTag == other.typeTag &&
                   std::memcmp(method, other.method, sizeof(method)) == 0;
        }
    };

    template <typename T>
    static Entry MakeMemberEntry(T* target, void (T::*method)(Args...)) {
        static_assert(sizeof(method) <= sizeof(Entry::method));
        static const char tag = 0;
        Entry e;
        e.target = target;
        e.typeTag = &tag;
        std::memcpy(e.method, &method, sizeof(method));
        return e;
    }

    class HandlerList final : public detail::EventHandlerList {
    public:
        std::uint64_t Add(Entry e) {
            e.id = ++_nextId;
            if (_raiseDepth > 0) {
                _pending.push_back(std::move(e));
            } else {
                _entries.push_back(std::move(e));
            }
            return _nextId;
        }

        void Reserve(std::size_t count) {
            _entries.reserve(count);
            _pending.reserve(count);
        }

        void RemoveLastEqual(const Entry& key) {
            for (auto it = _pending.rbegin(); it != _pending.rend(); ++it) {
                if (it->SameDelegate(key)) {
                    _pending.erase(std::next(it).base());
                    return;
                }
            }
            for (std::size_t i = _entries.size(); i-- > 0;) {
                if (_entries[i].removedAtRaise == kNotRemoved && _entries[i].SameDelegate(key)) {
                    RemoveAt(i);
                    return;
                }
            }
        }

        void Disconnect(std::uint64_t id) override {
            for (auto it = _pending.begin(); it != _pending.end(); ++it) {
                if (it->id == id) {
                    _pending.erase(it);
                    return;
                }
            }
            for (std::size_t i = 0; i < _entries.size(); ++i) {
                if (_entries[i].id == id && _entries[i].removedAtRaise == kNotRemoved) {
                    RemoveAt(i);
                    return;
                }
            }
        }

        void Clear() {
            _pending.clear();
            for (std::size_t i = _entries.size(); i-- > 0;) {
                if (_entries[i].removedAtRaise == kNotRemoved) {
                    RemoveAt(i);
                }
            }
        }

        void Raise(Args&... args) {
            const std::uint32_t raise = ++_raiseSerial;
            ++_raiseDepth;
            const std::size_t count = _entries.size();
            for (std::size_t i = 0; i < count; ++i) {
                // Entries never move while a raise runs: adds wait in _pending, removals are marks.
                if (raise <= _entries[i].removedAtRaise) {
                    _entries[i].fn(args...);
                }
            }
            if (--_raiseDepth == 0) {
                Compact();
            }
        }

        [[nodiscard]] std::size_t LiveCount() const {
            std::size_t n = _pending.size();
            for (const Entry& e : _entries) {
                n += e.removedAtRaise == kNotRemoved ? 1 : 0;
            }
            return n;
        }

    private:
        void RemoveAt(std::size_t i) {
            if (_raiseDepth > 0) {
                _entries[i].removedAtRaise = _raiseSerial;
                _hasMarks = true;
            } else {
                _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }

        void Compact() {
            if (_hasMarks) {
                std::erase_if(_entries,
                              [](const Entry& e) { return e.removedAtRaise != kNotRemoved; });
                _hasMarks = false;
            }
            if (!_pending.empty()) {
                for (Entry& e : _pending) {
                    _entries.push_back(std::move(e));
                }
                _pending.clear();
            }
        }

        std::vector<Entry> _entries;
        std::vector<Entry> _pending;
        std::uint64_t _nextId = 0;
        std::uint32_t _raiseSerial = 0;
        int _raiseDepth = 0;
        bool _hasMarks = false;
    };

    HandlerList& List() {
        if (!_list) {
            _list = std::make_shared<HandlerList>();
        }
        return *_list;
    }

    std::shared_ptr<HandlerList> _list;
};

}  // namespace engine
