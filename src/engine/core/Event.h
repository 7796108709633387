#pragma once

#include <algorithm>
#include <cstddef>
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

template <typename... Args>
class Event;

// The listening face of an Event: subscribe and unsubscribe, never raise. A light value that
// borrows its event; a class hands it out so that listeners cannot raise what it publishes.
template <typename... Args>
class EventSink {
public:
    explicit EventSink(const Event<Args...>& event) : _event(&event) {}

    template <typename T>
    void Subscribe(T* target, void (T::*method)(Args...)) const {
        _event->Subscribe(target, method);
    }
    template <typename T>
    void Unsubscribe(T* target, void (T::*method)(Args...)) const {
        _event->Unsubscribe(target, method);
    }
    template <typename F>
    [[nodiscard]] Connection Connect(F&& fn) const {
        return _event->Connect(std::forward<F>(fn));
    }
    [[nodiscard]] std::size_t HandlerCount() const { return _event->HandlerCount(); }

private:
    const Event<Args...>* _event;
};

// Multicast event with a typed payload.
// Handlers run synchronously in subscription order. A raise calls exactly the handlers present
// when it began: handlers added during a raise run from the next raise — or from a raise nested
// inside it, which begins after them — and a handler removed during a raise still runs in the
// current one. Raising allocates nothing.
// Member handlers are compared like delegates (target + method): Unsubscribe removes the last
// equal entry. Lambdas are subscribed with Connect and removed through their Connection.
// Listening is const: a const Event, like its Sink(), can be subscribed to but not raised.
template <typename... Args>
class Event {
public:
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    template <typename T>
    void Subscribe(T* target, void (T::*method)(Args...)) const {
        Entry e = MakeMemberEntry(target, method);
        e.fn = [target, method](Args... args) { (target->*method)(std::forward<Args>(args)...); };
        List().Add(std::move(e));
    }

    template <typename T>
    void Unsubscribe(T* target, void (T::*method)(Args...)) const {
        if (_list) {
            Entry key = MakeMemberEntry(target, method);
            _list->RemoveLastEqual(key);
        }
    }

    template <typename F>
    [[nodiscard]] Connection Connect(F&& fn) const {
        Entry e;
        e.fn = std::forward<F>(fn);
        std::uint64_t id = List().Add(std::move(e));
        return Connection(_list, id);
    }

    // Subscribe, Unsubscribe and Connect without Raise, for those who only listen.
    [[nodiscard]] EventSink<Args...> Sink() const { return EventSink<Args...>(*this); }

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
    static constexpr std::uint64_t kNotRemoved = std::numeric_limits<std::uint64_t>::max();

    struct Entry {
        InlineFunction<void(Args...), 32> fn;
        const void* target = nullptr;
        const void* typeTag = nullptr;
        unsigned char method[16]{};
        std::uint64_t id = 0;
        // The serial of the raise it was removed in: later raises skip it.
        std::uint64_t removedAtRaise = kNotRemoved;

        [[nodiscard]] bool Removed() const { return removedAtRaise != kNotRemoved; }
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

    // No entry moves while a raise is running, because a handler being called lives in it:
    // entries present before the outermost raise stay in _entries (removals are marks), and
    // those added during it go to chunks of _pending, each filled only up to its capacity.
    // Both are merged once the outermost raise ends.
    class HandlerList final : public detail::EventHandlerList {
    public:
        std::uint64_t Add(Entry e) {
            e.id = ++_nextId;
            if (_raiseDepth > 0) {
                PendingRoom().push_back(std::move(e));
                ++_pendingCount;
            } else {
                _entries.push_back(std::move(e));
            }
            return _nextId;
        }

        void Reserve(std::size_t count) {
            if (_raiseDepth == 0) {
                _entries.reserve(count);
            } else {
                _entriesWanted = std::max(_entriesWanted, count);
            }
            std::size_t room = 0;
            for (const std::vector<Entry>& chunk : _pending) {
                room += chunk.capacity() - chunk.size();
            }
            if (room < count) {
                _pending.emplace_back().reserve(count - room);
            }
        }

        void RemoveLastEqual(const Entry& key) {
            for (std::size_t c = _pending.size(); c-- > 0;) {
                for (std::size_t i = _pending[c].size(); i-- > 0;) {
                    Entry& e = _pending[c][i];
                    if (!e.Removed() && e.SameDelegate(key)) {
                        Mark(e);
                        return;
                    }
                }
            }
            for (std::size_t i = _entries.size(); i-- > 0;) {
                if (!_entries[i].Removed() && _entries[i].SameDelegate(key)) {
                    RemoveAt(i);
                    return;
                }
            }
        }

        void Disconnect(std::uint64_t id) override {
            for (std::vector<Entry>& chunk : _pending) {
                for (Entry& e : chunk) {
                    if (e.id == id && !e.Removed()) {
                        Mark(e);
                        return;
                    }
                }
            }
            for (std::size_t i = 0; i < _entries.size(); ++i) {
                if (_entries[i].id == id && !_entries[i].Removed()) {
                    RemoveAt(i);
                    return;
                }
            }
        }

        void Clear() {
            for (std::vector<Entry>& chunk : _pending) {
                for (Entry& e : chunk) {
                    if (!e.Removed()) {
                        Mark(e);
                    }
                }
            }
            for (std::size_t i = _entries.size(); i-- > 0;) {
                if (!_entries[i].Removed()) {
                    RemoveAt(i);
                }
            }
        }

        void Raise(Args&... args) {
            const std::uint64_t raise = ++_raiseSerial;
            const std::size_t pendingBefore = _pendingCount;
            ++_raiseDepth;
            const std::size_t count = _entries.size();
            for (std::size_t i = 0; i < count; ++i) {
                if (raise <= _entries[i].removedAtRaise) {
                    _entries[i].fn(args...);
                }
            }
            if (pendingBefore > 0) {
                RaisePending(raise, pendingBefore, args...);
            }
            if (--_raiseDepth == 0) {
                Compact();
            }
        }

        [[nodiscard]] std::size_t LiveCount() const {
            std::size_t n = 0;
            for (const std::vector<Entry>& chunk : _pending) {
                for (const Entry& e : chunk) {
                    n += e.Removed() ? 0 : 1;
                }
            }
            for (const Entry& e : _entries) {
                n += e.Removed() ? 0 : 1;
            }
            return n;
        }

    private:
        // A nested raise also calls the first `count` additions of the enclosing raises: those
        // made before it began (chunks fill in order). Indexed afresh each step, as handlers may
        // add chunks; chunk buffers themselves never move.
        void RaisePending(std::uint64_t raise, std::size_t count, Args&... args) {
            for (std::size_t c = 0; count > 0 && c < _pending.size(); ++c) {
                for (std::size_t i = 0; count > 0 && i < _pending[c].size(); ++i, --count) {
                    if (raise <= _pending[c][i].removedAtRaise) {
                        _pending[c][i].fn(args...);
                    }
                }
            }
        }

        std::vector<Entry>& PendingRoom() {
            while (_pendingChunk < _pending.size() &&
                   _pending[_pendingChunk].size() == _pending[_pendingChunk].capacity()) {
                ++_pendingChunk;
            }
            if (_pendingChunk == _pending.size()) {
                std::size_t capacity = 4;
                for (const std::vector<Entry>& chunk : _pending) {
                    capacity += chunk.capacity();
                }
                _pending.emplace_back().reserve(capacity);
            }
            return _pending[_pendingChunk];
        }

        void Mark(Entry& e) {
            e.removedAtRaise = _raiseSerial;
            _hasMarks = true;
        }

        void RemoveAt(std::size_t i) {
            if (_raiseDepth > 0) {
                Mark(_entries[i]);
            } else {
                _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }

        void Compact() {
            if (_hasMarks) {
                std::erase_if(_entries, [](const Entry& e) { return e.Removed(); });
                _hasMarks = false;
            }
            if (_entriesWanted > 0) {
                _entries.reserve(_entriesWanted);
                _entriesWanted = 0;
            }
            for (std::vector<Entry>& chunk : _pending) {
                for (Entry& e : chunk) {
                    if (!e.Removed()) {
                        _entries.push_back(std::move(e));
                    }
                }
                chunk.clear();  // keeps its capacity for the next raise's additions
            }
            _pendingChunk = 0;
            _pendingCount = 0;
        }

        std::vector<Entry> _entries;
        std::vector<std::vector<Entry>> _pending;
        std::size_t _pendingChunk = 0;  // the first chunk that may have room
        std::size_t _pendingCount = 0;  // additions waiting in the chunks
        std::size_t _entriesWanted = 0;
        std::uint64_t _nextId = 0;
        std::uint64_t _raiseSerial = 0;
        int _raiseDepth = 0;
        bool _hasMarks = false;
    };

    HandlerList& List() const {
        if (!_list) {
            _list = std::make_shared<HandlerList>();
        }
        return *_list;
    }

    // Mutable: subscribing changes who listens, not what the event publishes.
    mutable std::shared_ptr<HandlerList> _list;
};

}  // namespace engine
