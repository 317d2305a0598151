// Timed routines: C++20 coroutines that a component starts and the runtime resumes between
// frames. A routine runs synchronously up to its first co_await, then waits:
//
//   tp::Routine Door::open() {
//       co_await tp::waitScaled(3.0);   // 3 scaled seconds (stands still at time scale 0)
//       co_await tp::waitReal(0.05);    // 0.05 real seconds (goes on at time scale 0)
//       co_await tp::endOfFrame();      // after every lateUpdate of this frame
//       co_await tp::nextFrame();       // the next frame's routine step
//   }
//
// Routines are owned by the runtime and belong to their component's object: deactivating or
// destroying that object stops them (the frame is destroyed at the next safe point, never while
// it runs). Routine bodies must not let exceptions escape.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace tp {

enum class WaitKind : std::uint8_t { None, NextFrame, Scaled, Real, EndOfFrame };

class Routine {
  public:
    struct promise_type {
        WaitKind waitKind = WaitKind::None;
        double waitSeconds = 0;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    // Hands the coroutine frame to the scheduler.
    Handle release() { return std::exchange(handle_, {}); }
    bool valid() const { return static_cast<bool>(handle_); }

  private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// The awaitable every wait returns: it records what the routine waits for in its promise.
struct RoutineWait {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().waitKind = kind;
        h.promise().waitSeconds = seconds;
    }
    void await_resume() const noexcept {}
};

inline RoutineWait waitScaled(double seconds) {
    return {WaitKind::Scaled, seconds};
}
inline RoutineWait waitReal(double seconds) {
    return {WaitKind::Real, seconds};
}
inline RoutineWait endOfFrame() {
    return {WaitKind::EndOfFrame, 0};
}
inline RoutineWait nextFrame() {
    return {WaitKind::NextFrame, 0};
}

// Identifies a started routine so its component can stop it early. 0 is "none".
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

}  // namespace tp
