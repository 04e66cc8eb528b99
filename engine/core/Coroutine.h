#pragma once
// <coroutine>, also with a standard library that has only the Coroutines TS
// header (libc++ before 14, as in the web toolchain): its names are brought
// into std, where clang looks for them.

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>

namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
