#pragma once
// Errors are values: a function that can fail returns `status` (no value) or `result<T>`.
// Nothing throws across layers. Both are [[nodiscard]], so a failure cannot be dropped silently.
// A `status` is asked `ok()` by name; a `result` converts to true on success, explicitly only.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace lumbrel {

struct error {
    error() = default;
    error(std::string text_, int code_ = 0, std::shared_ptr<const error> cause_ = nullptr)
        : text(std::move(text_)), code(code_), cause(std::move(cause_)) {}

    std::string text;                    // what the user reads, complete
    int code = 0;                        // errno or Win32 error code when the system gave one, else 0
    std::shared_ptr<const error> cause;  // the error this one wraps, if any

    // A new error whose text is `prefix` followed by this one's text, keeping this one as the cause.
    error wrap(const std::string& prefix) const {
        return error{prefix + text, code, std::make_shared<const error>(*this)};
    }
};

// The outcome of a step that gives no value: `ok()` on success, else `error()` says why.
// A default-made status is a success (`return {};`).
class [[nodiscard]] status {
public:
    status() = default;
    status(lumbrel::error failure) : failure_(std::move(failure)) {}

    bool ok() const { return !failure_.has_value(); }
    const lumbrel::error& error() const { return *failure_; }

private:
    std::optional<lumbrel::error> failure_;
};

template <class T>
class [[nodiscard]] result {
public:
    result(T value) : state_(std::move(value)) {}
    result(error e) : state_(std::move(e)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const error& err() const { return std::get<1>(state_); }

private:
    std::variant<T, error> state_;
};

}  // namespace lumbrel
