// The lists of the payout and fibre path scenes: axes, payout markers, the
// path lines and the limit rings.

#include "graphics/gl/scene_lists.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "base/session.h"
#include "graphics/gl/display_list_registry.h"
#include "graphics/gl/gl_window.h"
#include "graphics/gl/glu_sphere_strips.h"

namespace wyndra {
namespace {

constexpr double kInch = 25.4;
constexpr double kDegrees = 57.29577951308232;

const Vec3& slot_point(const Session& session, int slot) {
  return session.payout.path_xyz[static_cast<std::size_t>(slot)];
}

void vertex(const Vec3& p) {
  glVertex3d(p[0], p[1], p[2]);
}

// A list of the shape (made by draw at the size) that marker lists call at
// every point; compiled once per context and size.
unsigned shape_list(unsigned& list, double& built_size, double size, void (*draw)(double)) {
  if (list != 0 && built_size == size) return list;
  if (list != 0) glDeleteLists(list, 1);
  list = glGenLists(1);
  built_size = size;
  if (list == 0) return 0;
  glNewList(list, GL_COMPILE);
  draw(size);
  glEndList();
  return list;
}

constexpr int kMarkerSlices = 6;
constexpr int kMarkerStacks = 6;

void draw_marker_sphere(double radius) {
  GLUquadric* quadric = gluNewQuadric();
  if (quadric == nullptr) return;
  gluSphere(quadric, radius, kMarkerSlices, kMarkerStacks);
  gluDeleteQuadric(quadric);
}

// A normal arrow of length s along +z: a shaft of radius 0.1 s, then a cone
// 0.4 s long of base radius 0.2 s.
void draw_normal_arrow(double s) {
  GLUquadric* quadric = gluNewQuadric();
  if (quadric == nullptr) return;
  gl_cylinder(quadric, 0.1 * s, 0.1 * s, {0, 0, 0}, {0, 0, s});
  gl_cylinder(quadric, 0.2 * s, 0.0, {0, 0, s}, {0, 0, 1.4 * s});
  gluDeleteQuadric(quadric);
}

// Calls the shape at p turned so that its z axis runs along v.
void place_shape(unsigned shape, const Vec3& p, const Vec3& v) {
  const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (!(length > 0)) return;
  const Vec3 u{v[0] / length, v[1] / length, v[2] / length};
  const double axis_length = std::sqrt(u[0] * u[0] + u[1] * u[1]);
  glPushMatrix();
  glTranslated(p[0], p[1], p[2]);
  if (axis_length < 0.001) {
    if (u[2] < 0) glRotated(-180.0, 1, 0, 0);
  } else {
    const double uz = std::fabs(u[2]) > 0.999999 ? std::copysign(1.0, u[2]) : u[2];
    glRotated(-std::acos(uz) * kDegrees, u[1] / axis_length, -u[0] / axis_length, 0);
  }
  glCallList(shape);
  glPopMatrix();
}

// a = p m for column-major 4 x 4 matrices, as GL multiplies them.
void multiply_matrices(const GLdouble* p, const GLdouble* m, double* a) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += p[k * 4 + r] * m[c * 4 + k];
      a[c * 4 + r] = sum;
    }
}

// The marker spheres that reach into the view, each placed as the list of
// them places it, so that every pixel is as that list draws it: a sphere
// wholly outside the view colours none. All in view: the list itself.
void draw_spheres_in_view(const GlWindowState& w, const GLdouble* m) {
  GLdouble p[16];
  glGetDoublev(GL_PROJECTION_MATRIX, p);
  if (p[3] != 0 || p[7] != 0 || p[11] != 0 || p[15] != 1) {  // not parallel: no cheap bound
    glCallList(w.marker_list);
    return;
  }
  // Points to normalised device coordinates: a = p m (column-major).
  double a[16];
  multiply_matrices(p, m, a);
  // A sphere reaches as far along each axis as the radius times the length
  // of that row of the matrix; two pixels more leave room for rasterisation.
  std::array<double, 3> reach{};
  for (int r = 0; r < 3; ++r)
    reach[static_cast<std::size_t>(r)] =
        1 + w.marker_radius * std::sqrt(a[r] * a[r] + a[4 + r] * a[4 + r] + a[8 + r] * a[8 + r]);
  reach[0] += 4.0 / std::max(w.width, 1);
  reach[1] += 4.0 / std::max(w.height, 1);
  reach[2] += 1e-6;
  std::vector<char> seen(w.marker_centres.size());
  std::size_t shown = 0;
  for (std::size_t i = 0; i < w.marker_centres.size(); ++i) {
    const Vec3& c = w.marker_centres[i];
    bool in = true;
    for (int r = 0; r < 3; ++r) {
      const double v = a[r] * c[0] + a[4 + r] * c[1] + a[8 + r] * c[2] + a[12 + r];
      in = in && std::fabs(v) <= reach[static_cast<std::size_t>(r)];
    }
    seen[i] = in ? 1 : 0;
    shown += in ? 1 : 0;
  }
  if (shown == w.marker_centres.size()) {
    glCallList(w.marker_list);
    return;
  }
  for (std::size_t i = 0; i < w.marker_centres.size(); ++i) {
    if (seen[i] == 0) continue;
    const Vec3& c = w.marker_centres[i];
    glPushMatrix();
    glTranslated(c[0], c[1], c[2]);
    glCallList(w.marker_shape_list);
    glPopMatrix();
  }
}

// A face of a marker sphere as the rasteriser gets it: window x, y relative
// to the sphere's centre, depth, and the lit colour of each corner.
struct ShadedFace {
  std::array<std::array<double, 2>, 3> at{};
  std::array<double, 3> depth{};
  std::array<std::array<float, 4>, 3> colour{};
  double area = 0;  // signed: its sign tells which side faces the viewer
};

// Whether the lit colours of a sphere are the same wherever it stands: every
// light shining from infinity and the viewer taken at infinity.
bool lighting_independent_of_position() {
  GLboolean local = GL_FALSE;
  glGetBooleanv(GL_LIGHT_MODEL_LOCAL_VIEWER, &local);
  if (local != GL_FALSE) return false;
  GLint lights = 0;
  glGetIntegerv(GL_MAX_LIGHTS, &lights);
  for (GLint i = 0; i < lights; ++i) {
    const GLenum light = static_cast<GLenum>(GL_LIGHT0 + i);
    if (glIsEnabled(light) == GL_FALSE) continue;
    GLfloat position[4];
    glGetLightfv(light, GL_POSITION, position);
    if (position[3] != 0) return false;
  }
  return true;
}

// The faces of one marker sphere under the model-view matrix m, lit and
// projected by GL itself (feedback mode draws nothing), as the spheres of
// the list would be: its orientation as theirs, moved to the middle of the
// view so that none of it is clipped. False when the projection is not
// parallel or feedback fails.
bool shaded_sphere_faces(const GlWindowState& w, const GLdouble* m,
                         std::vector<ShadedFace>& faces) {
  GLdouble p[16];
  glGetDoublev(GL_PROJECTION_MATRIX, p);
  if (p[3] != 0 || p[7] != 0 || p[11] != 0 || p[15] != 1) return false;
  GLdouble at[16];
  std::copy(m, m + 16, at);
  at[12] = 0.5 * (w.view_ortho[0] + w.view_ortho[1]);
  at[13] = 0.5 * (w.view_ortho[2] + w.view_ortho[3]);
  at[14] = -0.5 * (w.view_ortho[4] + w.view_ortho[5]);
  // GL keeps this pointer after the feedback ends; every entry into feedback
  // mode names its own buffer first, so nothing reads it once freed.
  std::vector<GLfloat> buffer(1 << 15);
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
  glRenderMode(GL_FEEDBACK);
  glPushMatrix();
  glLoadMatrixd(at);
  // The sphere the shape list was compiled from, not the list: Mesa's
  // feedback fails on compiled lists. From arrays: a context that fed back
  // anything drawn between glBegin and glEnd keeps its vertex buffer (half a
  // megabyte) for good once it is destroyed.
  const GLfloat centre_point[3] = {0, 0, 0};
  glPushAttrib(GL_CURRENT_BIT);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  for (const SphereStrip& strip :
       glu_sphere_strips(w.marker_shape_size, kMarkerSlices, kMarkerStacks)) {
    glVertexPointer(3, GL_FLOAT, 0, strip.points.data());
    glNormalPointer(GL_FLOAT, 0, strip.normals.data());
    glDrawArrays(strip.mode, 0, static_cast<GLsizei>(strip.points.size() / 3));
  }
  glDisableClientState(GL_NORMAL_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, centre_point);
  glDrawArrays(GL_POINTS, 0, 1);  // the centre
  glPopClientAttrib();
  glPopAttrib();
  glPopMatrix();
  const GLint n = glRenderMode(GL_RENDER);
  if (n <= 0) return false;
  // x, y, z and the colour of a vertex.
  constexpr std::size_t kVertex = 7;
  const std::size_t end = static_cast<std::size_t>(n);
  std::vector<std::array<const GLfloat*, 3>> triangles;
  const GLfloat* centre = nullptr;
  for (std::size_t i = 0; i < end;) {
    const auto token = static_cast<GLint>(buffer[i++]);
    std::size_t vertices = 0;
    if (token == GL_POINT_TOKEN) {
      centre = &buffer[i];
      vertices = 1;
    } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
      vertices = 2;
    } else if (token == GL_POLYGON_TOKEN && i < end) {
      vertices = static_cast<std::size_t>(buffer[i++]);
      if (vertices > (end - i) / kVertex) return false;
      // A polygon of more corners is a fan from its first.
      for (std::size_t k = 1; k + 1 < vertices; ++k)
        triangles.push_back({&buffer[i], &buffer[i + k * kVertex], &buffer[i + (k + 1) * kVertex]});
    } else if (token == GL_PASS_THROUGH_TOKEN) {
      i += 1;
    } else {
      return false;
    }
    i += vertices * kVertex;
    if (i > end) return false;
  }
  if (centre == nullptr) return false;
  faces.clear();
  for (const auto& t : triangles) {
    ShadedFace f;
    for (std::size_t k = 0; k < 3; ++k) {
      f.at[k] = {static_cast<double>(t[k][0]) - centre[0],
                 static_cast<double>(t[k][1]) - centre[1]};
      f.depth[k] = t[k][2];
      f.colour[k] = {t[k][3], t[k][4], t[k][5], t[k][6]};
    }
    const auto& a = f.at;
    f.area = (a[1][0] - a[0][0]) * (a[2][1] - a[0][1]) - (a[2][0] - a[0][0]) * (a[1][1] - a[0][1]);
    faces.push_back(f);
  }
  return !faces.empty();
}

// The colour at (x, y) from the sphere's centre, of the face nearest the
// viewer there; false where no face covers it. The face's signed area in
// window coordinates goes to facing.
bool shade_at(const std::vector<ShadedFace>& faces, double x, double y, std::array<float, 4>& out,
              double* facing = nullptr) {
  double nearest = std::numeric_limits<double>::infinity();
  for (const ShadedFace& f : faces) {
    const auto& a = f.at;
    const double area = f.area;
    if (!(std::fabs(area) > 1e-12)) continue;
    std::array<double, 3> b{};
    b[1] = ((x - a[0][0]) * (a[2][1] - a[0][1]) - (a[2][0] - a[0][0]) * (y - a[0][1])) / area;
    b[2] = ((a[1][0] - a[0][0]) * (y - a[0][1]) - (x - a[0][0]) * (a[1][1] - a[0][1])) / area;
    b[0] = 1 - b[1] - b[2];
    constexpr double kEdge = -1e-9;
    if (b[0] < kEdge || b[1] < kEdge || b[2] < kEdge) continue;
    const double z = b[0] * f.depth[0] + b[1] * f.depth[1] + b[2] * f.depth[2];
    if (!(z < nearest)) continue;
    nearest = z;
    for (std::size_t c = 0; c < 4; ++c)
      out[c] =
          static_cast<float>(b[0] * f.colour[0][c] + b[1] * f.colour[1][c] + b[2] * f.colour[2][c]);
    if (facing != nullptr) *facing = area;
  }
  return nearest < std::numeric_limits<double>::infinity();
}

// An alpha mask, opaque within the disc of diameter half its side at its
// middle and clear outside, bound to GL_TEXTURE_2D while it lives. Made for
// each frame that uses it: 16 KB, and no texture left over in a context that
// outlives the scene.
class DiscMask {
 public:
  static constexpr double kMaskRadius = 0.25;

  DiscMask() {
    constexpr int kSide = 128;
    std::vector<GLubyte> alpha(kSide * kSide);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const double dx = (x + 0.5) / kSide - 0.5;
        const double dy = (y + 0.5) / kSide - 0.5;
        alpha[static_cast<std::size_t>(y * kSide + x)] =
            dx * dx + dy * dy <= kMaskRadius * kMaskRadius ? 255 : 0;
      }
    glGenTextures(1, &name_);
    if (name_ == 0) return;
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    for (const GLenum p : {GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS,
                           GL_UNPACK_SWAP_BYTES, GL_UNPACK_LSB_FIRST})
      glPixelStorei(p, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, name_);
    // Nearest: a fragment is in the disc or out of it, never half.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, kSide, kSide, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                 alpha.data());
    glPopClientAttrib();
  }
  ~DiscMask() {
    if (name_ != 0) glDeleteTextures(1, &name_);
  }
  DiscMask(const DiscMask&) = delete;
  DiscMask& operator=(const DiscMask&) = delete;
  bool made() const { return name_ != 0; }

 private:
  GLuint name_ = 0;
};

// Whether a flat square facing the viewer shows filled, as the sphere's faces
// that face the viewer do: not in wireframe, nor with the front faces culled.
bool filled_facing_polygons() {
  GLint mode[2] = {GL_FILL, GL_FILL};
  glGetIntegerv(GL_POLYGON_MODE, mode);
  if (mode[0] != GL_FILL || mode[1] != GL_FILL) return false;
  if (glIsEnabled(GL_CULL_FACE) == GL_FALSE) return true;
  GLint culled = GL_BACK;
  GLint front = GL_CCW;
  glGetIntegerv(GL_CULL_FACE_MODE, &culled);
  glGetIntegerv(GL_FRONT_FACE, &front);
  return culled == GL_BACK && front == GL_CCW;
}

// The markers as flat discs of the sphere's diameter facing the viewer, each
// in the colour its sphere would show at the pixel of its centre: the
// sphere's smooth shading interpolated there. Each disc is a square cut
// round by the alpha test on a disc mask, so that it is drawn by the plain
// polygon rasteriser. False (nothing drawn) where that colour cannot be had
// alike for every marker (a viewer or light near the scene, a projection
// that is not parallel) or where the spheres would not show filled.
bool draw_marker_discs(const GlWindowState& w, const GLdouble* m) {
  const auto row_length = [&](int r) {
    return std::sqrt(m[r] * m[r] + m[4 + r] * m[4 + r] + m[8 + r] * m[8 + r]);
  };
  const double lengths[3] = {row_length(0), row_length(1), row_length(2)};
  for (const double length : lengths)
    if (!(length > 0) || !std::isfinite(length)) return false;
  if (!filled_facing_polygons() || !lighting_independent_of_position()) return false;
  std::vector<ShadedFace> all;
  if (!shaded_sphere_faces(w, m, all)) return false;
  std::array<float, 4> middle{};
  double front = 0;
  if (!shade_at(all, 0, 0, middle, &front)) return false;
  // The mask cuts by the alpha of colour times mask, the colour sent as
  // bytes: a sphere whose alpha rounds to no level is left to the spheres.
  if (!(std::lround(std::clamp(middle[3], 0.0f, 1.0f) * 255.0f) > 0)) return false;
  // Where a pixel's centre can lie, within half a pixel of the marker's along
  // each axis, the nearest face is one that faces the viewer, as the face at
  // the centre does: the sphere is convex.
  std::vector<ShadedFace> faces;
  for (const ShadedFace& f : all) {
    const auto low = [&](std::size_t k) { return std::min({f.at[0][k], f.at[1][k], f.at[2][k]}); };
    const auto high = [&](std::size_t k) { return std::max({f.at[0][k], f.at[1][k], f.at[2][k]}); };
    if (low(0) <= 0.5 && high(0) >= -0.5 && low(1) <= 0.5 && high(1) >= -0.5 && f.area * front > 0)
      faces.push_back(f);
  }
  // Centres to window coordinates: a = p m, then the viewport.
  GLdouble p[16];
  glGetDoublev(GL_PROJECTION_MATRIX, p);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  double a[16];
  multiply_matrices(p, m, a);
  const auto level = [](float c) {
    return static_cast<GLubyte>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
  };
  // The disc stands where the sphere is nearest the viewer, so that it hides
  // what the sphere hid (the free fibre ending at its centre), cut from the
  // equilateral triangle around it, upright in the view: a triangle sets up
  // faster than the square's two.
  const double r = w.marker_radius;
  constexpr double kCos30 = 0.8660254037844386;
  constexpr std::array<std::array<double, 2>, 3> kCorner{
      {{0, 2}, {-2 * kCos30, -1}, {2 * kCos30, -1}}};
  Vec3 to_viewer{};
  std::array<Vec3, 3> corner{};
  for (int i = 0; i < 3; ++i) {
    const double x = r * m[4 * i] / lengths[0];
    const double y = r * m[4 * i + 1] / lengths[1];
    to_viewer[i] = r * m[4 * i + 2] / lengths[2];
    for (std::size_t k = 0; k < 3; ++k) corner[k][i] = kCorner[k][0] * x + kCorner[k][1] * y;
  }
  // Drawn a batch at a time: arrays this small are reused from frame to
  // frame by the allocator and by GL, where arrays of every marker would be
  // mapped and cleared afresh.
  constexpr std::size_t kBatch = 1024;
  std::vector<GLfloat> corners(kBatch * 9);
  std::vector<GLubyte> colours(kBatch * 12);
  std::vector<GLfloat> mask(kBatch * 6);
  for (std::size_t i = 0; i < kBatch; ++i)
    for (std::size_t k = 0; k < 3; ++k)
      for (std::size_t j = 0; j < 2; ++j)
        mask[6 * i + 2 * k + j] = static_cast<GLfloat>(0.5 + DiscMask::kMaskRadius * kCorner[k][j]);

  // The colours as they are, unlit, one to a disc, kept where the mask is.
  // The mask is made within the saved texture state, which binds back what
  // was bound.
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT |
               GL_LIGHTING_BIT);
  glShadeModel(GL_FLAT);
  const DiscMask disc;
  if (!disc.made()) {
    glPopAttrib();
    return false;
  }
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glDisable(GL_POLYGON_SMOOTH);
  glDisable(GL_POLYGON_STIPPLE);
  glDisable(GL_TEXTURE_1D);
  for (const GLenum g : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q})
    glDisable(g);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0);
  glMatrixMode(GL_TEXTURE);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, corners.data());
  glColorPointer(4, GL_UNSIGNED_BYTE, 0, colours.data());
  glTexCoordPointer(2, GL_FLOAT, 0, mask.data());
  const std::size_t count = w.marker_centres.size();
  for (std::size_t from = 0; from < count; from += kBatch) {
    const std::size_t n = std::min(kBatch, count - from);
    for (std::size_t i = 0; i < n; ++i) {
      const Vec3& c = w.marker_centres[from + i];
      std::array<float, 4> colour = middle;
      const double nx = a[0] * c[0] + a[4] * c[1] + a[8] * c[2] + a[12];
      const double ny = a[1] * c[0] + a[5] * c[1] + a[9] * c[2] + a[13];
      const double x = viewport[0] + 0.5 * viewport[2] * (nx + 1);
      const double y = viewport[1] + 0.5 * viewport[3] * (ny + 1);
      // Too small a sphere may leave its pixel's centre uncovered: then its
      // own centre's colour.
      if (std::isfinite(x) && std::isfinite(y))
        shade_at(faces, std::floor(x) + 0.5 - x, std::floor(y) + 0.5 - y, colour);
      const GLubyte rgba[4] = {level(colour[0]), level(colour[1]), level(colour[2]),
                               level(colour[3])};
      for (std::size_t k = 0; k < 3; ++k) {
        for (std::size_t j = 0; j < 3; ++j)
          corners[9 * i + 3 * k + j] = static_cast<GLfloat>(c[j] + to_viewer[j] + corner[k][j]);
        std::copy(rgba, rgba + 4, &colours[12 * i + 4 * k]);
      }
    }
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(3 * n));
  }
  glMatrixMode(GL_TEXTURE);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopClientAttrib();
  glPopAttrib();
  // One sphere drawn with every write masked leaves the current normal as the
  // spheres left it for the lists drawn after the markers.
  glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDepthMask(GL_FALSE);
  glStencilMask(0);
  glCallList(w.marker_shape_list);
  glPopAttrib();
  return true;
}

}  // namespace

CircuitSlots last_circuit(const Session& session) {
  const PayoutState& path = session.payout;
  if (path.path_count < 1 || path.path_count > kCircuitCapacity) return {};
  const CircuitRecord& c = path.circuit_table[static_cast<std::size_t>(path.path_count)];
  if (c.first < 1 || c.count < 1 || c.count > kPathCapacity - c.first + 1) return {};
  return {c.first, c.count};
}

double scene_length(const Session& session, double millimetres) {
  return session.program.inch_units ? millimetres / kInch : millimetres;
}

void origin_axes_list(Session& session, double s) {
  if (!gl_make_current(session)) return;
  const KeptView kept_view;
  const unsigned list = named_display_list(session, "Origin/Axes", {0, 0.8f, 0.8f}, 1, 'I', 1);
  glNewList(list, GL_COMPILE);
  if (GLUquadric* quadric = gluNewQuadric()) {
    struct Axis {
      GlColour colour;
      Vec3 from;
      Vec3 to;
      Vec3 tip;
    } axes[] = {
        {{0, 0.8f, 0.8f}, {-200 * s, 0, 0}, {200 * s, 0, 0}, {205 * s, 0, 0}},
        {{0.8f, 0, 0.8f}, {0, 0, 0}, {0, 150 * s, 0}, {0, 155 * s, 0}},
        {{0.8f, 0.8f, 0}, {0, 0, 0}, {0, 0, 100 * s}, {0, 0, 105 * s}},
    };
    for (const Axis& a : axes) {
      glColor3d(a.colour[0], a.colour[1], a.colour[2]);
      gl_cylinder(quadric, 2.5 * s, 2.5 * s, a.from, a.to);
      gl_cylinder(quadric, 5 * s, 0, a.to, a.tip);
    }
    gluDeleteQuadric(quadric);
  }
  glEndList();
}

void payout_markers_list(Session& session) {
  payout_markers_range_list(session, 0, 0, 0);
}

SlotRange payout_slot_range(const Session& session, int first, int valid, int last) {
  const CircuitSlots c = last_circuit(session);
  if (c.count < 1) return {0, -1};
  const int circuit_last = c.first + c.count - 1;
  if (valid != 1) return {c.first + 1, circuit_last};
  // Slots past the payout hold nothing of it: the range ends with the circuit.
  return {std::max(2, first - first % 2), std::min(last - last % 2, circuit_last)};
}

SlotRange fibre_slot_range(const Session& session, int first, int valid, int last) {
  const CircuitSlots c = last_circuit(session);
  if (c.count < 1) return {0, -1};
  const int circuit_last = c.first + c.count - 1;
  if (valid != 1) return {c.first, circuit_last};
  const auto down_to_odd = [](int n) { return n % 2 == 1 ? n : n - 1; };
  return {std::max(1, down_to_odd(first)), std::min(down_to_odd(last), circuit_last)};
}

MarkerShape marker_sphere_shape(Session& session) {
  auto& window = session.graphics.gl3d.window;
  const double radius = scene_length(session, 8.0);
  return {
      shape_list(window.marker_shape_list, window.marker_shape_size, radius, draw_marker_sphere),
      radius};
}

void payout_markers_range_list(Session& session, int first, int valid, int last) {
  const CircuitSlots c = last_circuit(session);
  const SlotRange slots = payout_slot_range(session, first, valid, last);
  const double radius = scene_length(session, 8.0);
  if (!gl_make_current(session)) return;
  const KeptView kept_view;
  const unsigned list = named_display_list(session, "Payout Markers", {1, 1, 0}, 1, 'V', 1);
  auto& window = session.graphics.gl3d.window;
  const unsigned sphere =
      shape_list(window.marker_shape_list, window.marker_shape_size, radius, draw_marker_sphere);
  glNewList(list, GL_COMPILE);
  if (sphere != 0)
    for (int k = slots.from; k <= slots.to; k += 2) {
      const Vec3& p = slot_point(session, k);
      glPushMatrix();
      glTranslated(p[0], p[1], p[2]);
      glCallList(sphere);
      glPopMatrix();
    }
  glEndList();
  window.marker_list = list;
  window.marker_radius = radius;
  window.marker_centres.clear();
  if (sphere != 0)
    for (int k = slots.from; k <= slots.to; k += 2)
      window.marker_centres.push_back(slot_point(session, k));

  if (c.count < 2) return;
  Vec3 low{1.0e10, 1.0e10, 1.0e10};
  Vec3 high{-1.0e10, -1.0e10, -1.0e10};
  for (int k = c.first + 1; k <= c.first + c.count - 1; ++k) {
    const Vec3& p = slot_point(session, k);
    for (int i = 0; i < 3; ++i) {
      low[i] = std::min(low[i], p[i]);
      high[i] = std::max(high[i], p[i]);
    }
  }
  Vec3 centre{};
  for (int i = 0; i < 3; ++i) centre[i] = 0.5 * (low[i] + high[i]);
  const double r = std::sqrt((high[0] - centre[0]) * (high[0] - centre[0]) +
                             (high[1] - centre[1]) * (high[1] - centre[1]) +
                             (high[2] - centre[2]) * (high[2] - centre[2]));
  const double old_r = window.scene_radius;
  double diagonal = 0;
  for (int i = 0; i < 3; ++i) {
    const double from = std::min(centre[i] - r, window.scene_centre[i] - old_r);
    const double to = std::max(centre[i] + r, window.scene_centre[i] + old_r);
    window.scene_centre[i] = 0.5 * (from + to);
    diagonal += (to - from) * (to - from);
  }
  window.scene_radius = 0.5 * std::sqrt(diagonal);
  window.scene_extent_known = 1;
}

double marker_pixel_diameter(const Session& session) {
  const GlWindowState& w = session.graphics.gl3d.window;
  if (w.width < 1 || w.height < 1) return std::numeric_limits<double>::infinity();
  const double pixel = std::min(std::fabs(w.view_ortho[1] - w.view_ortho[0]) / w.width,
                                std::fabs(w.view_ortho[3] - w.view_ortho[2]) / w.height);
  const double d = 2 * w.marker_radius / pixel;
  return std::isfinite(d) ? d : std::numeric_limits<double>::infinity();
}

void draw_payout_markers(const Session& session) {
  const GlWindowState& w = session.graphics.gl3d.window;
  if (w.marker_centres.empty() || w.marker_shape_list == 0) {
    glCallList(w.marker_list);
    return;
  }
  GLdouble m[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, m);
  if (marker_pixel_diameter(session) < kMarkerPointDiameter && draw_marker_discs(w, m)) return;
  draw_spheres_in_view(w, m);
}

void payout_path_lists(Session& session) {
  const CircuitSlots c = last_circuit(session);
  const int F = c.first;
  const int last = c.first + c.count - 1;
  if (!gl_make_current(session)) return;

  const KeptView kept_view;
  unsigned list = named_display_list(session, "Payout Path", {0, 1, 0}, 1, 'V', 1);
  glNewList(list, GL_COMPILE);
  glBegin(GL_LINE_STRIP);
  for (int k = F + 1; k <= last; k += 2) vertex(slot_point(session, k));
  glEnd();
  glEndList();

  payout_markers_list(session);

  glLoadIdentity();
  list = named_display_list(session, "Fib Pay Lines", {1, 0, 1}, 1, 'V', 1);
  glNewList(list, GL_COMPILE);
  glBegin(GL_LINES);
  for (int k = F; k + 1 <= last; k += 2) {
    vertex(slot_point(session, k));
    vertex(slot_point(session, k + 1));
  }
  glEnd();
  glEndList();

  glLoadIdentity();
  list = named_display_list(session, "Fibre Path", {0, 1, 1}, 3, 'I', 1);
  glNewList(list, GL_COMPILE);
  glBegin(GL_LINE_STRIP);
  for (int k = F; k <= last; k += 2) vertex(slot_point(session, k));
  glEnd();
  glEndList();

  glLoadIdentity();
  list = named_display_list(session, "Fib Path Normals", {0, 1, 1}, 1, 'I', 1);
  auto& window = session.graphics.gl3d.window;
  const unsigned arrow = shape_list(window.arrow_shape_list, window.arrow_shape_size,
                                    scene_length(session, 10.0), draw_normal_arrow);
  glNewList(list, GL_COMPILE);
  if (arrow != 0)
    for (int k = F; k <= last; k += 2)
      place_shape(arrow, slot_point(session, k),
                  session.payout.path_normal[static_cast<std::size_t>(k)]);
  glEndList();
}

void payout_range_lists(Session& session, int first, int valid, int last) {
  const SlotRange payout = payout_slot_range(session, first, valid, last);
  const SlotRange fibre = fibre_slot_range(session, first, valid, last);
  const CircuitSlots c = last_circuit(session);
  const int circuit_last = c.first + c.count - 1;
  if (!gl_make_current(session)) return;

  const KeptView kept_view;
  unsigned list = named_display_list(session, "Fib Pay Lines", {1, 0, 1}, 1, 'V', 1);
  glNewList(list, GL_COMPILE);
  glBegin(GL_LINES);
  for (int k = fibre.from; k <= fibre.to && k + 1 <= circuit_last; k += 2) {
    vertex(slot_point(session, k));
    vertex(slot_point(session, k + 1));
  }
  glEnd();
  glEndList();

  glLoadIdentity();
  list = named_display_list(session, "Fibre Path", {0, 1, 1}, 3, 'I', 1);
  glNewList(list, GL_COMPILE);
  glBegin(GL_LINE_STRIP);
  for (int k = fibre.from; k <= fibre.to; k += 2) vertex(slot_point(session, k));
  glEnd();
  glEndList();

  glLoadIdentity();
  list = named_display_list(session, "Payout Path", {0, 1, 0}, 1, 'V', 1);
  glNewList(list, GL_COMPILE);
  glBegin(GL_LINE_STRIP);
  for (int k = payout.from; k <= payout.to; k += 2) vertex(slot_point(session, k));
  glEnd();
  glEndList();
}

void fibre_path_list(Session& session) {
  const CircuitSlots c = last_circuit(session);
  if (c.count < 1 || c.first + c.count < 3 || !gl_make_current(session)) return;
  const KeptView kept_view;
  const unsigned list = named_display_list(session, "Fibre Path", {0, 1, 1}, 3, 'V', 1);
  glNewList(list, GL_COMPILE);
  glBegin(GL_LINE_STRIP);
  for (int k = c.first; k <= c.first + c.count - 1; ++k) vertex(slot_point(session, k));
  glEnd();
  glEndList();
}

void path_limits_list(Session& session) {
  const auto& rings = session.path.join_path_limits;
  if (rings.empty() || !gl_make_current(session)) return;
  const KeptView kept_view;
  const unsigned list = named_display_list(session, "Path Limits", {0, 1, 0}, 4, 'V', 1);
  glNewList(list, GL_COMPILE);
  for (std::size_t j = 1; j <= rings.size(); ++j) {
    const double x = rings[j - 1][1];
    const double r = rings[j - 1][2];
    if (j % 2 == 1)
      glColor3d(0, 1, 0);
    else
      glColor3d(0, 0, 1);
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i <= 36; ++i) {
      const double t = 2 * session.program.pi_value * i / 36;
      glVertex3d(x, r * std::sin(t), r * std::cos(t));
    }
    glEnd();
  }
  glEndList();
}

}  // namespace wyndra
