#pragma once

#include <QString>

#include <utility>
#include <variant>

// Why something failed: a German sentence for the user and the underlying technical text for
// the developer (a message's details, the journal's "Details").
struct Failure {
    QString text;
    QString details = {};
};

// What a call that can fail gives back: its value, or one failure that says why. F may be a
// failure that knows more (LineFailure, LogonFailure).
template <typename T, typename F = Failure> class [[nodiscard]] Result {
public:
    Result(T value)
        : state_(std::in_place_index<0>, std::move(value)) {}
    Result(F failure)
        : state_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T &value() const & { return std::get<0>(state_); }
    T &value() & { return std::get<0>(state_); }
    T &&value() && { return std::get<0>(std::move(state_)); }
    const T &operator*() const & { return value(); }
    T &operator*() & { return value(); }
    const T *operator->() const { return &value(); }
    T *operator->() { return &value(); }
    // The value, or fallback when the call failed.
    T valueOr(T fallback) const & { return ok() ? value() : std::move(fallback); }
    T valueOr(T fallback) && { return ok() ? std::move(*this).value() : std::move(fallback); }

    const F &failure() const { return std::get<1>(state_); }
    F &failure() { return std::get<1>(state_); }

private:
    std::variant<T, F> state_;
};

// A call that gives nothing back but may fail.
template <typename F> class [[nodiscard]] Result<void, F> {
public:
    Result() = default;
    Result(F failure)
        : failure_(std::move(failure))
        , failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const F &failure() const { return failure_; }

private:
    F failure_{};
    bool failed_ = false;
};
