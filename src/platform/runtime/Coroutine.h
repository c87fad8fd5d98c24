#pragma once
// The coroutine library types the routines use, from <coroutine> or, where the standard library has only
// the older <experimental/coroutine> (the browser build's libc++), from there under the same names.
#if __has_include(<coroutine>)
#include <coroutine>
namespace platform::co {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace platform::co
#else
#include <experimental/coroutine>
namespace platform::co {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace platform::co
#endif

namespace platform::co {

// Handing over from one routine to the next. Where wasm cannot have tail calls (the browser build, whose
// frame wait rewrites the stack), the next one is resumed from inside await_suspend instead of being
// returned for a symmetric transfer: the same order of resumption, one native frame deeper per nesting.
#ifdef EMBERFROST_NO_SYMMETRIC_TRANSFER
using Transfer = void;
inline void TransferTo(coroutine_handle<> next) noexcept { next.resume(); }
inline void TransferToNone() noexcept {}
#else
using Transfer = coroutine_handle<>;
inline coroutine_handle<> TransferTo(coroutine_handle<> next) noexcept { return next; }
inline coroutine_handle<> TransferToNone() noexcept { return noop_coroutine(); }
#endif

}  // namespace platform::co
