/*
 * Erases a callable's type behind a byte buffer and a static table of three functions. The
 * constructor picks InlineOps or BoxedOps for the target, and from then on call, move and destroy
 * go through _ops without knowing the type. A null _ops means empty, the state after default
 * construction, Reset or being moved from.
 */
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

template <typename Signature, std::size_t Capacity = 48>
class InlineFunction;

// A move-only callable that stores small targets in place, so calling and moving it never touch
// the heap. Targets larger than Capacity are boxed once, at construction.
template <typename R, typename... Args, std::size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
public:
    InlineFunction() = default;
    InlineFunction(std::nullptr_t) {}

    // Excludes InlineFunction itself, so that moving one uses the move constructor and does not
    // wrap it in another.
    template <typename F,
              typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, InlineFunction>>>
    InlineFunction(F&& f) {  // NOLINT(google-explicit-constructor): used like std::function
        using Target = std::decay_t<F>;
        // A target that may throw when moved is boxed too, because the move constructor is
        // noexcept. With the default 48 bytes, a lambda holding a 64-byte array is boxed.
        if constexpr (sizeof(Target) <= Capacity && alignof(Target) <= alignof(std::max_align_t) &&
                      std::is_nothrow_move_constructible_v<Target>) {
            ::new (static_cast<void*>(_storage)) Target(std::forward<F>(f));
            _ops = &InlineOps<Target>::table;
        } else {
            *reinterpret_cast<Target**>(_storage) = new Target(std::forward<F>(f));
            _ops = &BoxedOps<Target>::table;
        }
    }

    InlineFunction(InlineFunction&& other) noexcept { MoveFrom(other); }
    InlineFunction& operator=(InlineFunction&& other) noexcept {
        if (this != &other) {
            Reset();
            MoveFrom(other);
        }
        return *this;
    }
    InlineFunction(const InlineFunction&) = delete;
    InlineFunction& operator=(const InlineFunction&) = delete;
    ~InlineFunction() { Reset(); }

    // Must not be called while empty, as _ops is null then; test with operator bool first.
    R operator()(Args... args) const { return _ops->call(_storage, std::forward<Args>(args)...); }
    explicit operator bool() const { return _ops != nullptr; }

    void Reset() {
        if (_ops != nullptr) {
            _ops->destroy(_storage);
            _ops = nullptr;
        }
    }

private:
    struct Ops {
        R (*call)(const unsigned char*, Args&&...);
        void (*move)(unsigned char* dst, unsigned char* src);
        void (*destroy)(unsigned char*);
    };

    template <typename T>
    struct InlineOps {
        static T* Get(const unsigned char* s) {
            return std::launder(reinterpret_cast<T*>(const_cast<unsigned char*>(s)));
        }
        static R Call(const unsigned char* s, Args&&... args) {
            return (*Get(s))(std::forward<Args>(args)...);
        }
        static void Move(unsigned char* dst, unsigned char* src) {
            ::new (static_cast<void*>(dst)) T(std::move(*Get(src)));
            // Ends the source object here, so MoveFrom clears the source's _ops without calling
            // destroy.
            Get(src)->~T();
        }
        static void Destroy(unsigned char* s) { Get(s)->~T(); }
        static constexpr Ops table{&Call, &Move, &Destroy};
    };

    template <typename T>
    struct BoxedOps {
        static T* Get(const unsigned char* s) { return *reinterpret_cast<T* const*>(s); }
        static R Call(const unsigned char* s, Args&&... args) {
            return (*Get(s))(std::forward<Args>(args)...);
        }
        static void Move(unsigned char* dst, unsigned char* src) {
            // Only the pointer changes hands. The source still holds the address until MoveFrom
            // clears its _ops, which prevents a second delete.
            std::memcpy(dst, src, sizeof(T*));
        }
        static void Destroy(unsigned char* s) { delete Get(s); }
        static constexpr Ops table{&Call, &Move, &Destroy};
    };

    // Expects this object to be empty: an existing target would be overwritten without being
    // destroyed, hence the Reset in move assignment.
    void MoveFrom(InlineFunction& other) {
        if (other._ops != nullptr) {
            other._ops->move(_storage, other._storage);
            _ops = other._ops;
            other._ops = nullptr;
        }
    }

    // Mutable because the const call operator may run a target that changes its own state.
    alignas(std::max_align_t) mutable unsigned char _storage[Capacity]{};
    const Ops* _ops = nullptr;
};

}  // namespace engine
