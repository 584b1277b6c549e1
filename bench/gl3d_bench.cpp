// The 3D window on a payout of 200,000 points (100,000 records) over an X,R
// mandrel of 30,000 elements, rendered off screen by Mesa: the scene build
// (window, lists, lighting) and one frame, stopped and while playing.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/session.h"
#include "base/vector_math.h"
#include "first_run.h"
#include "graphics/gl/gl_window.h"
#include "graphics/gl/scene_build.h"
#include "graphics/gl/scene_lists.h"
#include "graphics/graphics_commands.h"
#include "graphics/tools3d/tools3d.h"
#include "mandrel/mandrel_reader.h"
#include "mandrel/point_database.h"
#include "platform/fake/fake_host.h"
#include "thread_time.h"

namespace wyndra {
namespace {

constexpr int kRecords = 100000;
// 120 rows of 250 nodes, within the 127 rows a mandrel file may give: about
// 30,000 quadrilaterals.
constexpr int kProfileRows = 120;
constexpr int kRingNodes = 250;

long minor_faults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

struct Scene {
  Scene() {
    namespace fs = std::filesystem;
    saved = fs::current_path();
    folder = fs::temp_directory_path() / ("wyndra_gl_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    fs::current_path(folder);
    std::string text = "XRDATA\n0\n" + std::to_string(kProfileRows) + "\n";
    for (int i = 0; i < kProfileRows; ++i)
      text += std::to_string(1000.0 * i / (kProfileRows - 1)) + " 100 0 0\n";
    text += "2\n-50 160 0 0\n1050 160 0 0\n";
    if (std::FILE* f = std::fopen("bench.mnd", "wb")) {
      std::fwrite(text.data(), 1, text.size(), f);
      std::fclose(f);
    }
    session.program.program_folder = folder.string();
    session.mandrel.mandrel_file_name = "bench.mnd";
    session.mandrel.NOELEM = kRingNodes;
    int ask = 0;
    read_mnd(session, 0, ask, mandrel_status);
    mandrel_loaded = mandrel_status == 0 && session.mandrel.NOPNT == kProfileRows;
    // A helix of 100 turns from end to end: fibre point on the mandrel, the
    // eye 50 further out.
    for (int k = 1; k <= kRecords; ++k) {
      const double a = 6.283185307179586 * 100.0 * k / kRecords;
      const double x = 1000.0 * k / kRecords;
      session.payout.path_xyz[static_cast<std::size_t>(2 * k - 1)] = {x, 100 * std::sin(a),
                                                                      100 * std::cos(a)};
      session.payout.path_normal[static_cast<std::size_t>(2 * k - 1)] = {0, std::sin(a),
                                                                         std::cos(a)};
      session.payout.path_xyz[static_cast<std::size_t>(2 * k)] = {x + 20, 150 * std::sin(a),
                                                                  150 * std::cos(a)};
    }
    session.payout.circuit_table[1] = {1, 2 * kRecords};
    session.payout.path_count = 1;
    session.payout.band_width = 6;
    session.payout.file.payout_clearance = 50;
    session.program.view_2d.shown_winding = 4;
  }
  ~Scene() {
    host.gl.close();
    std::error_code ec;
    std::filesystem::current_path(saved, ec);
    std::filesystem::remove_all(folder, ec);
  }
  void finish() {
    host.gl.make_current();
    glFinish();
  }

  int mandrel_status = -1;
  bool mandrel_loaded = false;
  std::filesystem::path saved;
  std::filesystem::path folder;
  platform::fake::FakeHost host;
  Session session{host};
};

void BM_PayoutSceneBuild(benchmark::State& state) {
  Scene scene;
  if (!scene.mandrel_loaded) {
    state.SkipWithError("the benchmark's mandrel did not load");
    return;
  }
  for (auto _ : state) {
    build_3d_scene(scene.session, 4);
    scene.finish();
  }
}
BENCHMARK(BM_PayoutSceneBuild)->Unit(benchmark::kMillisecond);

// One redraw of the scene: every shown list and the caption, stopped or
// playing, in the full view (a marker sphere under 4 pixels across) or
// zoomed in 20 times (about 54 pixels, nine markers in ten out of view); the
// markers as the window draws them or, to compare with, every one as a
// sphere.
void BM_PayoutSceneFrame(benchmark::State& state) {
  Scene scene;
  if (!scene.mandrel_loaded) {
    state.SkipWithError("the benchmark's mandrel did not load");
    return;
  }
  build_3d_scene(scene.session, 4);
  auto& playback = scene.session.graphics.gl3d.playback;
  playback.playback_first = 2;
  playback.playback_last = 2 * kRecords;
  playback.playback_step = 2;
  playback.playback_slot = 2;
  playback.playback_mode = state.range(0) ? 3 : 1;
  auto& window = scene.session.graphics.gl3d.window;
  if (state.range(1)) {  // the whole list of spheres, as it was drawn before
    window.marker_shape_list = 0;
  }
  window.view_zoom = 1.0 / static_cast<double>(state.range(2));
  gl_projection_setup(scene.session);
  window.view_zoom = 1;
  state.counters["marker_pixels"] = marker_pixel_diameter(scene.session);
  // The first paint after a build also compiles the renderer's shaders and
  // loads the lists: a redraw is what follows it.
  scene.host.gl.request_paint();
  scene.finish();
  const long faults_before = minor_faults();
  for (auto _ : state) {
    scene.host.gl.request_paint();
    scene.finish();
  }
  // Pages the renderer took fresh from the system each frame.
  state.counters["page_faults"] = benchmark::Counter(
      static_cast<double>(minor_faults() - faults_before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PayoutSceneFrame)
    ->ArgsProduct({{0, 1}, {0, 1}, {1, 20}})
    ->ArgNames({"playing", "spheres", "zoom"})
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);

// Resident memory of the process in MiB.
double resident_mib() {
  long pages = 0;
  long resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
         (1024.0 * 1024.0);
}

// The heap the process holds allocated, in MiB.
double live_heap_mib() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// The memory a 3D window of the 100,000-marker payout leaves behind: resident
// memory before the first window, while it is open (after a build and ten
// frames, stopped and playing) and after it has closed, and the heap held
// after each close, over five opens and closes. A window that gives its
// memory back leaves the process where it was after the first close, with no
// growth from one close to the next.
void BM_GlWindowMemory(benchmark::State& state) {
  Scene scene;
  if (!scene.mandrel_loaded) {
    state.SkipWithError("the benchmark's mandrel did not load");
    return;
  }
  auto& playback = scene.session.graphics.gl3d.playback;
  const double before = resident_mib();
  constexpr int kRounds = 5;
  std::vector<double> open;
  std::vector<double> closed;
  std::vector<double> held;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      build_3d_scene(scene.session, 4);
      playback.playback_first = 2;
      playback.playback_last = 2 * kRecords;
      playback.playback_step = 2;
      playback.playback_slot = 2;
      for (int frame = 0; frame < 10; ++frame) {
        playback.playback_mode = frame < 5 ? 1 : 3;
        scene.host.gl.request_paint();
        scene.finish();
      }
      open.push_back(resident_mib());
      gl_window_destroy(scene.session);
      closed.push_back(resident_mib());
      held.push_back(live_heap_mib());
    }
  }
  state.counters["before_MiB"] = before;
  for (std::size_t i = 0; i < closed.size() && i < kRounds; ++i) {
    state.counters["open" + std::to_string(i + 1) + "_MiB"] = open[i];
    state.counters["closed" + std::to_string(i + 1) + "_MiB"] = closed[i];
    state.counters["heap" + std::to_string(i + 1) + "_MiB"] = held[i];
  }
}
BENCHMARK(BM_GlWindowMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// The self-intersection check of 20,000 payout records over a cylinder mesh
// of 31,360 quadrilaterals (160 rings of 196), every eighth free fibre
// running back through the mandrel: the mesh and the payout, and the scene
// built.
constexpr int kChecked = 20000;

void intersection_scene(Session& session) {
  MandrelState& m = session.mandrel;
  constexpr int kRings = 161;
  constexpr int kAround = 196;
  constexpr double kTurn = 6.283185307179586;
  m.mesh_mandrel = 1;
  for (int r = 0; r < kRings; ++r)
    for (int a = 0; a < kAround; ++a) {
      const double t = kTurn * a / kAround;
      add_mesh_node(session, r * kAround + a + 1,
                    {1000.0 * r / (kRings - 1), 100 * std::sin(t), 100 * std::cos(t)}, 0);
    }
  m.IPTOT = kRings * kAround;
  int e = 0;
  for (int r = 0; r + 1 < kRings; ++r)
    for (int a = 0; a < kAround; ++a) {
      const int b = (a + 1) % kAround;
      m.element_nodes[static_cast<std::size_t>(e++)] = {r * kAround + a + 1, r * kAround + b + 1,
                                                        (r + 1) * kAround + b + 1,
                                                        (r + 1) * kAround + a + 1};
    }
  m.element_count = e;
  for (int k = 1; k <= kChecked; ++k) {
    const double a = kTurn * 50.0 * k / kChecked;
    const double x = 5 + 990.0 * k / kChecked;
    const double out = k % 8 == 0 ? -300 : 150;  // through the mandrel, or out from it
    session.payout.path_xyz[static_cast<std::size_t>(2 * k - 1)] = {x, 100 * std::sin(a),
                                                                    100 * std::cos(a)};
    session.payout.path_xyz[static_cast<std::size_t>(2 * k)] = {x, out * std::sin(a),
                                                                out * std::cos(a)};
  }
  session.payout.circuit_table[1] = {1, 2 * kChecked};
  session.payout.path_count = 1;
  build_3d_scene(session, 0);
}

// The check, answering its question and its report; whether it found the
// crossing fibres.
bool check_intersections(platform::fake::FakeHost& host, Session& session) {
  host.dialog_host.queue([](platform::Dialog& d) { d.user_click(3); });  // Yes
  host.dialog_host.queue([](platform::Dialog& d) { d.user_click(platform::id_ok); });
  self_intersection_check(session);
  return session.graphics.gl3d.tools.selected_point_count == 200;
}

// The check's floor: what any check must read once, every element's corners
// and every payout record's two points.
bool read_intersection_input(Session& session) {
  double sum = 0;
  const MandrelState& m = session.mandrel;
  for (int e = 0; e < m.element_count; ++e)
    for (const int n : m.element_nodes[static_cast<std::size_t>(e)]) {
      Vec3 p{};
      double value = 0;
      dNODPT(session, n, p, value);
      sum += p[0] + p[1] + p[2];
    }
  for (int slot = 1; slot <= 2 * kChecked; ++slot)
    sum += session.payout.path_xyz[static_cast<std::size_t>(slot)][0];
  benchmark::DoNotOptimize(sum);
  return true;
}

void BM_SelfIntersection(benchmark::State& state) {
  platform::fake::FakeHost host;
  Session session{host};
  intersection_scene(session);
  bool found = true;
  for (auto _ : state) found = check_intersections(host, session);
  if (!found) state.SkipWithError("the check did not find the crossing fibres");
  host.gl.close();
}
BENCHMARK(BM_SelfIntersection)->Unit(benchmark::kMillisecond);

// ---- the floor of the scene build ----
//
// What any 3D view of this payout must hand GL: a window and its context;
// the mandrel's surface, each quadrilateral of the profile turned round the
// axis as two triangles with their normals; the fibre path and the eye path
// as line strips, and the band as two triangles a step, half a band width
// either side of the fibre across the step and the surface normal; each in a
// display list from one vertex array; then a paint of the lists.
void put_vertex(std::vector<float>& to, const Vec3& p) {
  to.push_back(static_cast<float>(p[0]));
  to.push_back(static_cast<float>(p[1]));
  to.push_back(static_cast<float>(p[2]));
}

GLuint array_list(GLenum mode, const std::vector<float>& points,
                  const std::vector<float>* normals) {
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, points.data());
  if (normals != nullptr) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, normals->data());
  }
  glDrawArrays(mode, 0, static_cast<GLsizei>(points.size() / 3));
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glEndList();
  return list;
}

bool scene_floor(Scene& scene) {
  if (!scene.host.gl.open("floor", {0, 0, 800, 600}) || !scene.host.gl.make_current()) return false;
  const MandrelState& m = scene.session.mandrel;
  const PayoutState& store = scene.session.payout;
  std::vector<float> surface;
  std::vector<float> normals;
  surface.reserve(static_cast<std::size_t>(m.NOPNT) * kRingNodes * 18);
  normals.reserve(surface.capacity());
  const auto ring = [&](int row, int k) {
    const double a = 2 * M_PI * (k % kRingNodes) / kRingNodes;
    const ProfileRow& r = m.MAN[static_cast<std::size_t>(row)];
    return Vec3{r.x, r.r * std::sin(a), r.r * std::cos(a)};
  };
  for (int row = 0; row + 1 < m.NOPNT; ++row)
    for (int k = 0; k < kRingNodes; ++k) {
      const Vec3 corners[4] = {ring(row, k), ring(row + 1, k), ring(row + 1, k + 1),
                               ring(row, k + 1)};
      for (const int c : {0, 1, 2, 0, 2, 3}) {
        put_vertex(surface, corners[c]);
        const double r = std::hypot(corners[c][1], corners[c][2]);
        put_vertex(normals, {0, corners[c][1] / r, corners[c][2] / r});
      }
    }
  const int slots = store.circuit_table[1].count;
  std::vector<float> fibre;
  std::vector<float> eye;
  std::vector<float> band;
  fibre.reserve(static_cast<std::size_t>(slots) * 3 / 2);
  eye.reserve(fibre.capacity());
  band.reserve(static_cast<std::size_t>(slots) * 9);
  const double hb = store.band_width / 2;
  for (int s = 1; s <= slots; s += 2) {
    const Vec3& p = store.path_xyz[static_cast<std::size_t>(s)];
    put_vertex(fibre, p);
    put_vertex(eye, store.path_xyz[static_cast<std::size_t>(s + 1)]);
    if (s + 2 > slots) break;
    const Vec3& q = store.path_xyz[static_cast<std::size_t>(s + 2)];
    const Vec3 side =
        vec::unit(vec::cross(vec::sub(q, p), store.path_normal[static_cast<std::size_t>(s)]));
    const Vec3 corners[4] = {vec::add(p, vec::scale(side, hb)), vec::add(p, vec::scale(side, -hb)),
                             vec::add(q, vec::scale(side, -hb)), vec::add(q, vec::scale(side, hb))};
    for (const int c : {0, 1, 2, 0, 2, 3}) put_vertex(band, corners[c]);
  }
  const GLuint lists[] = {
      array_list(GL_TRIANGLES, surface, &normals), array_list(GL_LINE_STRIP, fibre, nullptr),
      array_list(GL_LINE_STRIP, eye, nullptr), array_list(GL_TRIANGLES, band, nullptr)};
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (const GLuint list : lists) glCallList(list);
  glFinish();
  return glGetError() == GL_NO_ERROR;
}

// The first check of a session, in a fresh process, the scene built; and
// the first scene build of a session, and its floor's.
const bool first_runs_registered =
    bench::register_first_run({.name = "BM_SelfIntersection",
                               .variants = {"command", "read"},
                               .prepare = {},
                               .run =
                                   [](bench::FirstRun& run) {
                                     platform::fake::FakeHost host;
                                     Session session{host};
                                     intersection_scene(session);
                                     if (run.variant() == "command")
                                       run.time([&] { return check_intersections(host, session); });
                                     else
                                       run.time([&] { return read_intersection_input(session); });
                                     host.gl.close();
                                   }}) &&
    bench::register_first_run({.name = "BM_PayoutSceneBuild",
                               .variants = {"command", "floor"},
                               .prepare = {},
                               .run = [](bench::FirstRun& run) {
                                 Scene scene;
                                 if (!scene.mandrel_loaded)
                                   return run.fail("the benchmark's mandrel did not load");
                                 if (run.variant() == "floor")
                                   return run.time([&] { return scene_floor(scene); });
                                 run.time([&] {
                                   build_3d_scene(scene.session, 4);
                                   scene.finish();
                                   return true;
                                 });
                               }});

}  // namespace
}  // namespace wyndra
