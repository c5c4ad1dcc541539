#pragma once
// The time scale of the tests' build of the control module
// (libvarnexx-scaled.so): a whole number from 1 to 1000 in this variable
// divides its lock pauses. The shipped module never reads it.

namespace arbiter {

inline constexpr char kTestTimeDivisorVariable[] = "VARNEX_TEST_TIME_DIVISOR";

}  // namespace arbiter
