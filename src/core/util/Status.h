/*
 * Carries the outcome of an operation as a value. Status holds an optional message, present only
 * on failure. Result pairs a Status with an optional value, so through its implicit constructors a
 * function can return either a T or a Status::failure.
 */
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace calvane {

// Errors caused by users or files travel as values: a message that names the file and
// the defect. Exceptions never leave core.
class Status {
public:
    static Status success() { return Status(); }
    static Status failure(std::string message) { return Status(std::move(message)); }

    bool ok() const { return !m_message.has_value(); }
    explicit operator bool() const { return ok(); }
    const std::string& message() const {
        // A static empty string lets a successful Status return a reference that stays valid.
        static const std::string empty;
        return m_message ? *m_message : empty;
    }

private:
    Status() = default;
    explicit Status(std::string message) : m_message(std::move(message)) {}
    std::optional<std::string> m_message;
};

template <typename T> class Result {
public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Status failure) : m_status(std::move(failure)) {}

    bool ok() const { return m_status.ok(); }
    explicit operator bool() const { return ok(); }
    const Status& status() const { return m_status; }
    const std::string& message() const { return m_status.message(); }
    // These accessors dereference the optional, so they are meant for use only after ok() is true.
    T& value() { return *m_value; }
    const T& value() const { return *m_value; }
    T* operator->() { return &*m_value; }
    const T* operator->() const { return &*m_value; }
    T& operator*() { return *m_value; }
    const T& operator*() const { return *m_value; }

private:
    Status m_status = Status::success();
    std::optional<T> m_value;
};

} // namespace calvane
