// Result<T>: a value or an Error saying what went wrong and where. Used for expected failures
// (a file missing, bad scene data, an unwritable folder) so callers must look at them.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace tp {

struct Error {
    std::string message;  // complete sentence, names the file / field / value where known
};

template <class T>
class [[nodiscard]] Result {
  public:
    Result(T value) : v_(std::move(value)) {}
    Result(Error error) : v_(std::move(error)) {}
    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(v_); }
    const T& value() const { return std::get<0>(v_); }
    T& operator*() { return value(); }
    T* operator->() { return &value(); }
    const Error& error() const { return std::get<1>(v_); }

  private:
    std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}
    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return *error_; }

  private:
    std::optional<Error> error_;
};

inline Error makeError(std::string message) {
    return Error{std::move(message)};
}

}  // namespace tp
