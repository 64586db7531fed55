#pragma once

// The coroutine library under one name. libc++ 13 (the browser build's) has it only as the
// Coroutines TS in std::experimental, which clang 14 still accepts for C++20 coroutines.
#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace engine::coro
#else
#include <experimental/coroutine>
// clang 14 warns at every coroutine that this form goes away in clang 15; it is the only one
// libc++ 13 offers.
#pragma clang diagnostic ignored "-Wdeprecated-experimental-coroutine"
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace engine::coro
#endif
