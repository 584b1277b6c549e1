#include "graphics/views2d/paused_drawing.h"

#include <memory>

#include "base/question_dialog.h"
#include "base/session.h"
#include "base/value_dialog.h"
#include "graphics/views2d/animation_settings.h"

namespace wyndra {

struct PausedDrawing {
  Session* session = nullptr;
  DrawingTask task;
  bool asking = false;
};

namespace {

void take_up(const std::shared_ptr<PausedDrawing>& run);

// The next pause is taken up from the message loop: at once for a question,
// after its time for a frame. The task holds the drawing weakly: a drawing
// replaced or dropped before its time (or the session ended) is not touched.
void schedule(const std::shared_ptr<PausedDrawing>& run) {
  const DrawingPause& pause = run->task.pause();
  const int delay = pause.kind == DrawingPause::Kind::wait ? pause.milliseconds : 0;
  std::weak_ptr<PausedDrawing> weak = run;
  run->session->host.main_window().post_task(delay, "The drawing in the main window", [weak] {
    auto held = weak.lock();
    if (!held) return;
    // A drawing stopped by an exception is not taken up again; the
    // exception goes on to the message loop's last-resort catch.
    try {
      take_up(held);
    } catch (...) {
      auto& drawing = held->session->graphics.views2d.drawing;
      if (drawing == held) drawing.reset();
      throw;
    }
  });
}

int answer_pause(Session& session, DrawingPause& pause) {
  int answer = 0;
  switch (pause.kind) {
    case DrawingPause::Kind::question:
      ask_yes_no(session, pause.message, answer, 0);
      break;
    case DrawingPause::Kind::value:
      ask_value(session, 0, pause.message, 1, 1, pause.value, answer, 0);
      break;
    case DrawingPause::Kind::settings:
      answer = run_animation_settings_dialog(session);
      break;
    case DrawingPause::Kind::wait:
      break;
  }
  return answer;
}

void take_up(const std::shared_ptr<PausedDrawing>& run) {
  Session& session = *run->session;
  for (;;) {
    if (session.graphics.views2d.drawing != run) return;
    run->asking = true;
    const int answer = answer_pause(session, run->task.pause());
    run->asking = false;
    if (session.graphics.views2d.drawing != run) return;
    if (!run->task.resume(answer)) {
      session.graphics.views2d.drawing.reset();
      return;
    }
    if (run->task.pause().kind == DrawingPause::Kind::wait) {
      schedule(run);
      return;
    }
  }
}

}  // namespace

void start_paused_drawing(Session& session, DrawingTask task) {
  auto run = std::make_shared<PausedDrawing>();
  run->session = &session;
  run->task = std::move(task);
  session.graphics.views2d.drawing = run;
  if (!run->task.resume(0)) {
    if (session.graphics.views2d.drawing == run) session.graphics.views2d.drawing.reset();
    return;
  }
  schedule(run);
}

void stop_paused_drawing(Session& session) {
  session.graphics.views2d.drawing.reset();
}

bool paused_drawing_asking(const Session& session) {
  const auto& run = session.graphics.views2d.drawing;
  return run && run->asking;
}

bool paused_drawing_running(const Session& session) {
  return session.graphics.views2d.drawing != nullptr;
}

}  // namespace wyndra
