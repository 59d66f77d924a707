#include "export/mesh_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <tuple>
#include <vector>

#include "export/file_output.h"

namespace axo {
namespace {

using Vec = std::array<double, 3>;
using Vec32 = std::array<float, 3>;

Vec Sub(const TPoint3D& p, const TPoint3D& q) {
  return {p.X - q.X, p.Y - q.Y, p.Z - q.Z};
}
Vec Cross(const Vec& u, const Vec& v) {
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

// The unit vector along v; zero stays zero. Scaled first so that neither a huge nor a tiny
// vector overflows or underflows on the way.
Vec Unit(const Vec& v) {
  const double big = std::max({std::fabs(v[0]), std::fabs(v[1]), std::fabs(v[2])});
  if (!(big > 0) || !std::isfinite(big)) return {0, 0, 0};
  const Vec s{v[0] / big, v[1] / big, v[2] / big};
  const double length = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
  return {s[0] / length, s[1] / length, s[2] / length};
}

// The corners of cell (i, j), going round it: (i,j), (i+1,j), (i+1,j+1), (i,j+1).
std::array<int, 4> CellCorners(const SurfaceGrid& grid, int i, int j) {
  const int a = i * grid.CountS + j;
  return {a, a + grid.CountS, a + grid.CountS + 1, a + 1};
}

// Every cell is cut along its diagonal from the first corner to the third.
constexpr std::array<std::array<int, 3>, 2> kCellTriangles{{{0, 1, 2}, {0, 2, 3}}};

// The normal of each vertex: the sum of the normals of the triangles around it, each as
// long as twice the triangle's area, made unit length (zero where there is no such sum).
std::vector<Vec> VertexNormals(const SurfaceGrid& grid) {
  std::vector<Vec> sums(grid.Points.size(), Vec{0, 0, 0});
  for (int i = 0; i + 1 < grid.CountR; ++i) {
    for (int j = 0; j + 1 < grid.CountS; ++j) {
      const std::array<int, 4> c = CellCorners(grid, i, j);
      for (const auto& t : kCellTriangles) {
        const TPoint3D& p0 = grid.Points[c[t[0]]];
        const Vec n = Cross(Sub(grid.Points[c[t[1]]], p0), Sub(grid.Points[c[t[2]]], p0));
        if (!std::isfinite(n[0]) || !std::isfinite(n[1]) || !std::isfinite(n[2])) continue;
        for (const int k : t) {
          for (int d = 0; d < 3; ++d) sums[c[k]][d] += n[d];
        }
      }
    }
  }
  // A vertex whose triangles are all flat (the corner of a grid at a pole) takes the normal
  // of the vertices at the same place.
  std::map<std::tuple<double, double, double>, Vec> atPlace;
  const auto place = [&](size_t k) {
    const TPoint3D& p = grid.Points[k];
    return std::tuple{p.X, p.Y, p.Z};
  };
  bool anyFlat = false;
  for (const Vec& n : sums) anyFlat = anyFlat || (n[0] == 0 && n[1] == 0 && n[2] == 0);
  if (anyFlat) {
    for (size_t k = 0; k < sums.size(); ++k) {
      Vec& total = atPlace.try_emplace(place(k), Vec{0, 0, 0}).first->second;
      for (int d = 0; d < 3; ++d) total[d] += sums[k][d];
    }
  }
  std::vector<Vec> normals(sums.size());
  for (size_t k = 0; k < sums.size(); ++k) {
    const bool flat = sums[k][0] == 0 && sums[k][1] == 0 && sums[k][2] == 0;
    normals[k] = Unit(flat ? atPlace[place(k)] : sums[k]);
  }
  return normals;
}

constexpr double kFloatMax = std::numeric_limits<float>::max();

// Single precision of a coordinate; false when it lies beyond the float range.
bool ToFloat(double v, float& out) {
  if (!(std::fabs(v) <= kFloatMax)) return false;
  out = static_cast<float>(v);
  return true;
}

bool ToFloats(const TPoint3D& p, Vec32& out) {
  return ToFloat(p.X, out[0]) && ToFloat(p.Y, out[1]) && ToFloat(p.Z, out[2]);
}

// Little-endian single-precision values, as the binary formats store them.
void PutFloats(std::string& out, const float* values, size_t count) {
  static_assert(std::endian::native == std::endian::little, "the binary meshes are written as in memory");
  out.append(reinterpret_cast<const char*>(values), count * sizeof(float));
}

// %.9g, without the locale and many times faster than printf.
void PutG9(std::string& out, double v) {
  char text[32];
  out.append(text, std::to_chars(text, text + sizeof text, v, std::chars_format::general, 9).ptr);
}

void PutVec(std::string& out, const char* tag, double x, double y, double z) {
  out.append(tag);
  PutG9(out, x);
  out.push_back(' ');
  PutG9(out, y);
  out.push_back(' ');
  PutG9(out, z);
  out.push_back('\n');
}

void EncodeObj(const SurfaceGrid& grid, ByteSink& file) {
  const std::vector<Vec> normals = VertexNormals(grid);
  std::string& out = file.Buffer();
  out.append("# axosurf surface: " + std::to_string(grid.CountR) + " x " + std::to_string(grid.CountS) +
             " samples\n");
  for (const TPoint3D& p : grid.Points) {
    PutVec(out, "v ", p.X, p.Y, p.Z);
    file.MaybeFlush();
  }
  for (const Vec& n : normals) {
    PutVec(out, "vn ", n[0], n[1], n[2]);
    file.MaybeFlush();
  }
  char text[16];
  for (int i = 0; i + 1 < grid.CountR; ++i) {
    for (int j = 0; j + 1 < grid.CountS; ++j) {
      out.push_back('f');
      for (const int c : CellCorners(grid, i, j)) {
        // OBJ counts from 1; vertex k has normal k.
        const std::string_view index(text, std::to_chars(text, text + sizeof text, c + 1).ptr - text);
        out.push_back(' ');
        out.append(index);
        out.append("//");
        out.append(index);
      }
      out.push_back('\n');
      file.MaybeFlush();
    }
  }
}

// The triangles that are kept, as vertex indices, with the vertices in single precision.
struct FloatMesh {
  std::vector<Vec32> Vertices;
  std::vector<std::array<int, 3>> Triangles;
};

bool SameVertex(const Vec32& a, const Vec32& b) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// False when a coordinate does not fit a float.
bool MakeFloatMesh(const SurfaceGrid& grid, FloatMesh& mesh) {
  mesh.Vertices.resize(grid.Points.size());
  for (size_t k = 0; k < grid.Points.size(); ++k) {
    if (!ToFloats(grid.Points[k], mesh.Vertices[k])) return false;
  }
  for (int i = 0; i + 1 < grid.CountR; ++i) {
    for (int j = 0; j + 1 < grid.CountS; ++j) {
      const std::array<int, 4> c = CellCorners(grid, i, j);
      for (const auto& t : kCellTriangles) {
        const std::array<int, 3> v{c[t[0]], c[t[1]], c[t[2]]};
        const Vec32 &a = mesh.Vertices[v[0]], &b = mesh.Vertices[v[1]], &d = mesh.Vertices[v[2]];
        if (SameVertex(a, b) || SameVertex(b, d) || SameVertex(a, d)) continue;
        mesh.Triangles.push_back(v);
      }
    }
  }
  return true;
}

constexpr const char* kTooLarge = "a coordinate is too large for single precision";

void EncodeStl(const FloatMesh& mesh, ByteSink& file) {
  std::string& out = file.Buffer();
  std::string header = "axosurf surface, binary STL";
  header.resize(80, ' ');
  out.append(header);
  AppendLe32(out, static_cast<uint32_t>(mesh.Triangles.size()));
  for (const auto& t : mesh.Triangles) {
    // The facet normal from the triangle as stored, so that it agrees with its corners.
    const auto at = [&](int k) {
      const Vec32& v = mesh.Vertices[t[k]];
      return TPoint3D{v[0], v[1], v[2], 0};
    };
    const Vec n = Unit(Cross(Sub(at(1), at(0)), Sub(at(2), at(0))));
    float record[12];
    for (int d = 0; d < 3; ++d) record[d] = static_cast<float>(n[d]);
    for (int k = 0; k < 3; ++k) {
      for (int d = 0; d < 3; ++d) record[3 + 3 * k + d] = mesh.Vertices[t[k]][d];
    }
    PutFloats(out, record, 12);
    out.append(2, '\0');  // attribute byte count
    file.MaybeFlush();
  }
}

void EncodePly(const SurfaceGrid& grid, const FloatMesh& mesh, ByteSink& file) {
  const std::vector<Vec> normals = VertexNormals(grid);
  std::string& out = file.Buffer();
  out.append("ply\nformat binary_little_endian 1.0\ncomment axosurf surface\nelement vertex " +
             std::to_string(mesh.Vertices.size()) +
             "\nproperty float x\nproperty float y\nproperty float z\nproperty float nx\nproperty float "
             "ny\nproperty float nz\nelement face " +
             std::to_string(mesh.Triangles.size()) +
             "\nproperty list uchar int vertex_indices\nend_header\n");
  for (size_t k = 0; k < mesh.Vertices.size(); ++k) {
    const float record[6] = {mesh.Vertices[k][0],
                             mesh.Vertices[k][1],
                             mesh.Vertices[k][2],
                             static_cast<float>(normals[k][0]),
                             static_cast<float>(normals[k][1]),
                             static_cast<float>(normals[k][2])};
    PutFloats(out, record, 6);
    file.MaybeFlush();
  }
  for (const auto& t : mesh.Triangles) {
    out.push_back(3);
    for (const int k : t) AppendLe32(out, static_cast<uint32_t>(k));
    file.MaybeFlush();
  }
}

}  // namespace

std::optional<MeshFormat> MeshFormatFor(std::string_view path) {
  if (EndsWithNoCase(path, ".obj")) return MeshFormat::Obj;
  if (EndsWithNoCase(path, ".stl")) return MeshFormat::Stl;
  if (EndsWithNoCase(path, ".ply")) return MeshFormat::Ply;
  return std::nullopt;
}

std::string WriteMeshFile(const SurfaceGrid& grid, const std::string& path) {
  const std::optional<MeshFormat> format = MeshFormatFor(path);
  if (!format) return WriteFailure("mesh", path, "the name does not end in .obj, .stl or .ply", 0);
  if (grid.CountR < 0 || grid.CountS < 0 ||
      grid.Points.size() != static_cast<size_t>(grid.CountR) * static_cast<size_t>(grid.CountS)) {
    return WriteFailure("mesh", path, "the grid of samples is incomplete", 0);
  }
  // The binary formats hold single precision, known to fit before the file is made.
  FloatMesh mesh;
  if (*format != MeshFormat::Obj && !MakeFloatMesh(grid, mesh))
    return WriteFailure("mesh", path, kTooLarge, 0);
  OutputFile file("mesh", path);
  if (!file.IsOpen()) return file.Finish();
  switch (*format) {
    case MeshFormat::Obj:
      EncodeObj(grid, file);
      break;
    case MeshFormat::Stl:
      EncodeStl(mesh, file);
      break;
    case MeshFormat::Ply:
      EncodePly(grid, mesh, file);
      break;
  }
  return file.Finish();
}

}  // namespace axo
