#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace wyndra {

struct Session;

// Where a drawing of the main window stops before it goes on.
struct DrawingPause {
  enum class Kind {
    question,  // ask_yes_no(message): the answer is 1 (Yes) or 2 (No)
    value,     // ask_value for a real with message: the answer is the status
    settings,  // the "Animation Settings" dialog: the answer is its result
    wait,      // the next frame after milliseconds
  };
  Kind kind = Kind::question;
  int message = 0;
  int milliseconds = 0;
  double value = 0;  // value: the value proposed, and the one typed
  int answer = 0;    // what the user answered, as above
};

// A drawing written as a coroutine: it draws straight into the main
// window's retained canvas and, where it must ask the user or wait for its
// next frame, yields the pause and receives the answer as the value of the
// co_yield (the pause with its answer). A paint starts it; it runs there until its first pause, and
// the pauses are taken up from the message loop, so that no dialog ever opens during a paint and no
// paint sleeps.
class DrawingTask {
 public:
  struct promise_type {
    DrawingPause pause;
    DrawingTask get_return_object() {
      return DrawingTask(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    auto yield_value(DrawingPause p) {
      pause = p;
      struct Answer {
        promise_type& promise;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        DrawingPause await_resume() const noexcept { return promise.pause; }
      };
      return Answer{*this};
    }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };

  DrawingTask() = default;
  explicit DrawingTask(std::coroutine_handle<promise_type> h) : handle_(h) {}
  DrawingTask(DrawingTask&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  DrawingTask& operator=(DrawingTask&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  DrawingTask(const DrawingTask&) = delete;
  DrawingTask& operator=(const DrawingTask&) = delete;
  ~DrawingTask() {
    if (handle_) handle_.destroy();
  }

  // Draws on up to the next pause: true when paused, false when finished.
  bool resume(int answer) {
    if (!handle_ || handle_.done()) return false;
    handle_.promise().pause.answer = answer;
    handle_.resume();
    return !handle_.done();
  }
  DrawingPause& pause() { return handle_.promise().pause; }

 private:
  std::coroutine_handle<promise_type> handle_;
};

// A pause that asks message as a Yes/No question.
inline DrawingPause ask_question(int message) {
  return {DrawingPause::Kind::question, message, 0, 0, 0};
}

// Runs a drawing inside the main window's paint, in place of the one there
// was: it draws up to its first pause, and the message loop takes up the
// pauses. The paint runs it to its end when it never pauses.
void start_paused_drawing(Session& session, DrawingTask task);

// Drops the drawing in progress, if any (a later paint, the view closed).
void stop_paused_drawing(Session& session);

// Whether a drawing in progress has one of its questions open: a paint then
// leaves the canvas as it stands, and the answer carries the drawing on.
bool paused_drawing_asking(const Session& session);

// Whether a drawing waits for a question or its next frame.
bool paused_drawing_running(const Session& session);

}  // namespace wyndra
