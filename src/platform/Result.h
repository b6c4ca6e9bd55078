#pragma once

#include <string>
#include <utility>
#include <variant>

namespace Qel::Kestrav::Vantora::Platform {

// An expected failure travels back to the caller as a value with a message a person can act on.
class [[nodiscard]] Status {
public:
    static Status Ok() { return Status(); }
    static Status Error(std::string message) { return Status(std::move(message)); }

    bool IsOk() const { return !mFailed; }
    explicit operator bool() const { return IsOk(); }
    const std::string& Message() const { return mMessage; }

private:
    Status() = default;
    explicit Status(std::string message) : mFailed(true), mMessage(std::move(message)) {}

    bool mFailed = false;
    std::string mMessage;
};

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : mValue(std::move(value)) {}
    Result(Status failure) : mValue(std::move(failure)) {}

    static Result Error(std::string message) { return Result(Status::Error(std::move(message))); }

    bool IsOk() const { return std::holds_alternative<T>(mValue); }
    explicit operator bool() const { return IsOk(); }

    T& Value() { return std::get<T>(mValue); }
    const T& Value() const { return std::get<T>(mValue); }
    // The message of a failure; empty for a value.
    const std::string& Message() const {
        static const std::string kNone;
        return IsOk() ? kNone : std::get<Status>(mValue).Message();
    }
    Status ToStatus() const { return IsOk() ? Status::Ok() : std::get<Status>(mValue); }

private:
    std::variant<T, Status> mValue;
};

}  // namespace Qel::Kestrav::Vantora::Platform
