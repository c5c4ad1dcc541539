#pragma once
// What an operation of the suite's own code that can fail gives back: its
// value, or the text of its failure ("eventfd for HID input: Too many open
// files"). Constructors do not fail; a class whose making can fail has a
// static Create that returns one of these.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <variant>

template <typename T>
class Expected {
 public:
  Expected(T value) : m_value(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  // The text is moved into the result; clang-tidy's value-parameter check
  // misses a move inside a class template's member.
  static Expected Failure(std::string error) {  // NOLINT(performance-unnecessary-value-param)
    Expected failed;
    failed.m_error = std::move(error);
    return failed;
  }

  explicit operator bool() const { return m_value.has_value(); }
  T& operator*() { return *m_value; }
  const T& operator*() const { return *m_value; }
  T* operator->() { return &*m_value; }
  const T* operator->() const { return &*m_value; }
  // The value, for callers that cannot go on without it (tests, benchmarks):
  // a failure's text goes to standard error and the process ends.
  T& Value() {
    if (!m_value) {
      std::fprintf(stderr, "varnex: %s\n", m_error.c_str());
      std::abort();
    }
    return *m_value;
  }
  // The failure's text; empty on success.
  const std::string& Error() const { return m_error; }

 private:
  Expected() = default;
  std::optional<T> m_value;
  std::string m_error;
};

// The outcome of an operation that gives back nothing but success.
using Status = Expected<std::monostate>;
inline Status Success() {
  return Status(std::monostate{});
}
