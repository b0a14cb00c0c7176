/*
 * Expected holds either a T or an E and pairs it with a CheckFlag; Unexpected is the wrapper that
 * marks a returned object as the failure side. Building from an Unexpected arms the flag and
 * has_value disarms it. The bool conversion, value, value_or, dereferencing and error go through
 * has_value, so using a result in one of these ways counts as examining it. Copying or moving
 * passes that duty to the new object. Expected<void, E> works the same way with an optional error
 * in place of the variant.
 */
#pragma once

// A value or a typed error: the subset of C++23's std::expected this program uses, so that a later
// switch to the standard type is a rename. Results are [[nodiscard]]: a dropped failure is a
// compiler warning, and in debug builds a failed result that nobody looked at aborts when it dies.

#include <cassert>
#include <cstdlib>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

template <typename E>
class Unexpected {
public:
    // Explicit, so an error object never turns into a failure unless Unexpected is written out.
    constexpr explicit Unexpected(E error) : m_error(std::move(error)) {}
    [[nodiscard]] constexpr const E &error() const & { return m_error; }
    [[nodiscard]] constexpr E &error() & { return m_error; }
    [[nodiscard]] constexpr E &&error() && { return std::move(m_error); }

private:
    E m_error;
};

template <typename E>
Unexpected(E) -> Unexpected<E>;

namespace detail {
// Debug builds check that every failed result is examined before it dies (as LLVM's Expected does).
class CheckFlag {
public:
    CheckFlag() = default;
    // The duty to examine moves to the copy and the source is released, so one failure is not
    // demanded twice. Moving does the same, which lets a moved-from result die quietly.
    CheckFlag(const CheckFlag &other) : m_unchecked(other.m_unchecked) { other.m_unchecked = false; }
    CheckFlag(CheckFlag &&other) noexcept : m_unchecked(other.m_unchecked) { other.m_unchecked = false; }
    CheckFlag &operator=(const CheckFlag &other)
    {
        if (this != &other) {
            // Overwriting a failure nobody looked at would lose it just as destruction would, so
            // the old state is checked first.
            verify();
            m_unchecked = other.m_unchecked;
            other.m_unchecked = false;
        }
        return *this;
    }
    CheckFlag &operator=(CheckFlag &&other) noexcept
    {
        if (this != &other) {
            verify();
            m_unchecked = other.m_unchecked;
            other.m_unchecked = false;
        }
        return *this;
    }
    ~CheckFlag() { verify(); }

    // With NDEBUG defined the flag is never set, which leaves the parameter unused.
    void arm([[maybe_unused]] bool failed)
    {
#ifndef NDEBUG
        m_unchecked = failed;
#endif
    }
    void disarm() const { m_unchecked = false; }

private:
    void verify() const
    {
#ifndef NDEBUG
        if (m_unchecked) {
            assert(!"a failed Expected was destroyed without being examined");
            std::abort();
        }
#endif
    }
    // Mutable because has_value is const yet records the look, and because copying releases a
    // const source.
    mutable bool m_unchecked = false;
};
} // namespace detail

template <typename T, typename E>
class [[nodiscard]] Expected {
    static_assert(!std::is_same_v<T, E>, "value and error types must differ");

public:
    using value_type = T;
    using error_type = E;

    Expected()
        requires std::is_default_constructible_v<T>
        : m_storage(std::in_place_index<0>)
    {
    }
    // Lets a function simply return its value. The constraints keep Expected itself and
    // Unexpected<E> out, so a T that can be built from almost anything does not take over copies
    // or failures.
    template <typename U = T>
        requires std::is_constructible_v<T, U &&> && (!std::is_same_v<std::remove_cvref_t<U>, Expected>)
                 && (!std::is_same_v<std::remove_cvref_t<U>, Unexpected<E>>)
    Expected(U &&value) : m_storage(std::in_place_index<0>, std::forward<U>(value))
    {
    }
    // The error type may differ from E as long as E can be built from it. Being implicit, it
    // allows a plain "return Unexpected(...)".
    template <typename G>
    Expected(const Unexpected<G> &failure) : m_storage(std::in_place_index<1>, failure.error())
    {
        m_check.arm(true);
    }
    template <typename G>
    Expected(Unexpected<G> &&failure) : m_storage(std::in_place_index<1>, std::move(failure).error())
    {
        m_check.arm(true);
    }

    // Asking is enough to disarm the check, even when the answer is then ignored.
    [[nodiscard]] bool has_value() const noexcept
    {
        m_check.disarm();
        return m_storage.index() == 0;
    }
    explicit operator bool() const noexcept { return has_value(); }

    [[nodiscard]] T &value() &
    {
        requireValue();
        return std::get<0>(m_storage);
    }
    [[nodiscard]] const T &value() const &
    {
        requireValue();
        return std::get<0>(m_storage);
    }
    [[nodiscard]] T &&value() &&
    {
        requireValue();
        return std::get<0>(std::move(m_storage));
    }
    [[nodiscard]] const E &error() const &
    {
        requireError();
        return std::get<1>(m_storage);
    }
    [[nodiscard]] E &&error() &&
    {
        requireError();
        return std::get<1>(std::move(m_storage));
    }
    // Falling back counts as handling the failure, since has_value runs first. The fallback is
    // converted to T only when it is needed.
    template <typename U>
    [[nodiscard]] T value_or(U &&fallback) const &
    {
        return has_value() ? std::get<0>(m_storage) : static_cast<T>(std::forward<U>(fallback));
    }
    template <typename U>
    [[nodiscard]] T value_or(U &&fallback) &&
    {
        return has_value() ? std::get<0>(std::move(m_storage)) : static_cast<T>(std::forward<U>(fallback));
    }

    // Unlike std::expected, where dereferencing a failure is undefined, these go through value()
    // and abort.
    T &operator*() & { return value(); }
    const T &operator*() const & { return value(); }
    T &&operator*() && { return std::move(*this).value(); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }

private:
    // Reaching for the wrong side is a programming error, not a recoverable failure.
    void requireValue() const
    {
        // Abort instead of assert, so the rule holds in release builds too.
        if (!has_value())
            std::abort();
    }
    void requireError() const
    {
        if (has_value())
            std::abort();
    }

    // Index 0 is the value and index 1 the error; constructors and accessors go by index.
    std::variant<T, E> m_storage;
    detail::CheckFlag m_check;
};

// Success without a value.
template <typename E>
class [[nodiscard]] Expected<void, E> {
public:
    using value_type = void;
    using error_type = E;

    // An empty m_error means success, so a default-constructed result is a success.
    Expected() = default;
    template <typename G>
    Expected(const Unexpected<G> &failure) : m_error(failure.error())
    {
        m_check.arm(true);
    }
    template <typename G>
    Expected(Unexpected<G> &&failure) : m_error(std::move(failure).error())
    {
        m_check.arm(true);
    }

    [[nodiscard]] bool has_value() const noexcept
    {
        m_check.disarm();
        return !m_error.has_value();
    }
    explicit operator bool() const noexcept { return has_value(); }
    // Has nothing to return; calling it asserts success and aborts on a failure.
    void value() const
    {
        if (!has_value())
            std::abort();
    }
    [[nodiscard]] const E &error() const &
    {
        if (has_value())
            std::abort();
        return *m_error;
    }

private:
    std::optional<E> m_error;
    detail::CheckFlag m_check;
};

