#pragma once

// A lazily run sequence of values, written as a coroutine. A generator may hand over to
// another generator (`co_yield child`), whose values come next; dropping the outermost
// generator ends every generator inside it where it stands. The outermost generator resumes
// the one that runs now in a loop (a trampoline): a hand-over in either direction only notes
// which one that is and returns to the loop, so that no tail calls are needed and no
// generator's resumption waits on another's stack. A generator that is made and dropped runs
// nothing, so a call whose generator is not kept (a child without its
// `co_yield`) is refused by the compiler.
//
// Yield a value that owns memory from a named variable, not as a temporary in the co_yield:
// GCC 12 can destroy such a temporary twice when the coroutine has more than one path
// through its suspension points (a double free under AddressSanitizer).

#include <coroutine>
#include <exception>
#include <utility>

namespace kuimaru::flow {

template <typename T>
class [[nodiscard]] Generator {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    const T* value = nullptr;
    promise_type* root = this;
    Handle innermost;  // kept by the root: the generator that runs now
    Handle outer;      // the generator that handed over to this one
    std::exception_ptr error;

    Generator get_return_object() {
      innermost = Handle::from_promise(*this);
      return Generator{innermost};
    }
    std::suspend_always initial_suspend() noexcept { return {}; }

    struct ReturnToOuter {
      bool await_ready() noexcept { return false; }
      void await_suspend(Handle finished) noexcept {
        auto& promise = finished.promise();
        if (promise.outer) promise.root->innermost = promise.outer;
      }
      void await_resume() noexcept {}
    };
    ReturnToOuter final_suspend() noexcept { return {}; }

    std::suspend_always yield_value(const T& next) noexcept {
      root->value = &next;
      return {};
    }

    struct HandOver {
      Generator child;
      bool await_ready() noexcept { return !child.handle_; }
      void await_suspend(Handle outer) noexcept {
        auto& inner = child.handle_.promise();
        inner.root = outer.promise().root;
        inner.outer = outer;
        inner.root->innermost = child.handle_;
      }
      void await_resume() {
        if (child.handle_.promise().error) std::rethrow_exception(child.handle_.promise().error);
      }
    };
    HandOver yield_value(Generator&& child) noexcept { return HandOver{std::move(child)}; }

    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };

  Generator() = default;
  Generator(Generator&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Generator& operator=(Generator&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Generator() { reset(); }

  // Runs up to the next value; nullptr once the sequence has ended. The value stays valid
  // until the next call.
  const T* next() {
    if (!handle_ || handle_.done()) return nullptr;
    auto& root = handle_.promise();
    root.value = nullptr;
    while (!root.value && !handle_.done()) root.innermost.resume();
    if (root.error) std::rethrow_exception(std::exchange(root.error, {}));
    return handle_.done() ? nullptr : root.value;
  }

  explicit operator bool() const { return handle_ && !handle_.done(); }

 private:
  explicit Generator(Handle handle) : handle_(handle) {}
  void reset() {
    if (handle_) std::exchange(handle_, {}).destroy();
  }

  Handle handle_;
};

}  // namespace kuimaru::flow
