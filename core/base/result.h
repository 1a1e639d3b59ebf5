// Result types of the core: no exceptions cross the core's interface; a call
// that can fail returns its value or an Error with a sentence for the reader.
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace quillaro {

struct Error {
    std::string message;
    int code = 0;  // errno when the failure came from the operating system, else 0
};

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& { assert(ok()); return std::get<0>(state_); }
    T& value() & { assert(ok()); return std::get<0>(state_); }
    T&& value() && { assert(ok()); return std::get<0>(std::move(state_)); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }

    const Error& error() const { assert(!ok()); return std::get<1>(state_); }

private:
    std::variant<T, Error> state_;
};

// A result with no value: success or an Error.
using Status = Result<std::monostate>;
inline Status success() { return Status(std::monostate{}); }

// An Error whose message names the operation and the system's reason.
Error systemError(const std::string& what, int errnum);

}  // namespace quillaro
