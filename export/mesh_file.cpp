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
#include "scene/shading.h"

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

// A colour as OBJ materials give it: three numbers from 0 to 1.
void PutMaterialColour(std::string& out, const Rgb& c) {
  for (const uint8_t channel : {c.R, c.G, c.B}) {
    out.push_back(' ');
    PutG9(out, channel / 255.0);
  }
}

bool AnyColour(std::span<const MeshSurface> surfaces) {
  return std::any_of(surfaces.begin(), surfaces.end(),
                     [](const MeshSurface& s) { return s.Colour.has_value(); });
}

// One surface without a colour is written as a mesh of its own; otherwise each surface is an
// object "surface<k>", with the material of its colour from materials (a file name) if any.
void EncodeObj(std::span<const MeshSurface> surfaces, const std::string& materials, ByteSink& file) {
  std::string& out = file.Buffer();
  const bool alone = surfaces.size() == 1 && !surfaces[0].Colour;
  if (alone) {
    const SurfaceGrid& grid = *surfaces[0].Grid;
    out.append("# axosurf surface: " + std::to_string(grid.CountR) + " x " + std::to_string(grid.CountS) +
               " samples\n");
  } else {
    out.append("# axosurf scene: " + std::to_string(surfaces.size()) + " surfaces\n");
    if (!materials.empty()) out.append("mtllib " + materials + "\n");
  }
  size_t offset = 0;  // OBJ counts the vertices of the whole file, from 1
  char text[24];
  for (size_t k = 0; k < surfaces.size(); ++k) {
    const SurfaceGrid& grid = *surfaces[k].Grid;
    if (!alone) {
      out.append("o surface" + std::to_string(k + 1) + "\n");
      if (surfaces[k].Colour) out.append("usemtl surface" + std::to_string(k + 1) + "\n");
    }
    for (const TPoint3D& p : grid.Points) {
      PutVec(out, "v ", p.X, p.Y, p.Z);
      file.MaybeFlush();
    }
    for (const Vec& n : VertexNormals(grid)) {
      PutVec(out, "vn ", n[0], n[1], n[2]);
      file.MaybeFlush();
    }
    for (int i = 0; i + 1 < grid.CountR; ++i) {
      for (int j = 0; j + 1 < grid.CountS; ++j) {
        out.push_back('f');
        for (const int c : CellCorners(grid, i, j)) {
          // Vertex k has normal k.
          const std::string_view index(text,
                                       std::to_chars(text, text + sizeof text, offset + c + 1).ptr - text);
          out.push_back(' ');
          out.append(index);
          out.append("//");
          out.append(index);
        }
        out.push_back('\n');
        file.MaybeFlush();
      }
    }
    offset += grid.Points.size();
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

// Appends the surface's vertices and kept triangles; false when a coordinate does not fit a
// float.
bool AddToFloatMesh(const SurfaceGrid& grid, FloatMesh& mesh) {
  const auto offset = static_cast<int>(mesh.Vertices.size());
  mesh.Vertices.resize(mesh.Vertices.size() + grid.Points.size());
  for (size_t k = 0; k < grid.Points.size(); ++k) {
    if (!ToFloats(grid.Points[k], mesh.Vertices[offset + k])) return false;
  }
  for (int i = 0; i + 1 < grid.CountR; ++i) {
    for (int j = 0; j + 1 < grid.CountS; ++j) {
      const std::array<int, 4> c = CellCorners(grid, i, j);
      for (const auto& t : kCellTriangles) {
        const std::array<int, 3> v{offset + c[t[0]], offset + c[t[1]], offset + c[t[2]]};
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

// The vertices of an uncoloured surface among coloured ones.
constexpr Rgb kNoColour{200, 200, 200};

// With colours at the vertices when any surface has one.
void EncodePly(std::span<const MeshSurface> surfaces, const FloatMesh& mesh, ByteSink& file) {
  const bool coloured = AnyColour(surfaces);
  std::string& out = file.Buffer();
  out.append("ply\nformat binary_little_endian 1.0\ncomment axosurf surface\nelement vertex " +
             std::to_string(mesh.Vertices.size()) +
             "\nproperty float x\nproperty float y\nproperty float z\nproperty float nx\nproperty float "
             "ny\nproperty float nz\n" +
             std::string(coloured ? "property uchar red\nproperty uchar green\nproperty uchar blue\n" : "") +
             "element face " + std::to_string(mesh.Triangles.size()) +
             "\nproperty list uchar int vertex_indices\nend_header\n");
  size_t k = 0;
  for (const MeshSurface& surface : surfaces) {
    const std::vector<Vec> normals = VertexNormals(*surface.Grid);
    const Rgb colour = surface.Colour.value_or(kNoColour);
    for (const Vec& n : normals) {
      const float record[6] = {mesh.Vertices[k][0],      mesh.Vertices[k][1],      mesh.Vertices[k][2],
                               static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2])};
      PutFloats(out, record, 6);
      if (coloured)
        out.append({static_cast<char>(colour.R), static_cast<char>(colour.G), static_cast<char>(colour.B)});
      ++k;
      file.MaybeFlush();
    }
  }
  for (const auto& t : mesh.Triangles) {
    out.push_back(3);
    for (const int v : t) AppendLe32(out, static_cast<uint32_t>(v));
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

std::vector<MeshSurface> MeshSurfacesOf(const Settings& picture,
                                        const std::vector<std::shared_ptr<const SurfaceGrid>>& grids) {
  std::vector<MeshSurface> surfaces;
  for (size_t k = 0; k < grids.size() && k < SurfaceCount(picture); ++k) {
    const SceneOptions options = SurfaceSettings(picture, k).Options;
    MeshSurface& surface = surfaces.emplace_back();
    surface.Grid = grids[k].get();
    switch (options.Fill.What) {
      case SurfaceFill::Kind::None:
        break;
      case SurfaceFill::Kind::Colour:
        surface.Colour = options.Fill.Colour;
        break;
      default:
        surface.Colour = MapColour(static_cast<Colormap>(options.Colormap), 0.5L);
        break;
    }
  }
  return surfaces;
}

std::string MaterialsPath(const std::string& objPath) {
  return objPath.substr(0, objPath.size() - 4) + ".mtl";
}

std::string WriteMeshFile(const SurfaceGrid& grid, const std::string& path) {
  const MeshSurface surface{&grid, std::nullopt};
  return WriteMeshFile(std::span(&surface, 1), path);
}

std::string WriteMeshFile(std::span<const MeshSurface> surfaces, const std::string& path) {
  const std::optional<MeshFormat> format = MeshFormatFor(path);
  if (!format) return WriteFailure("mesh", path, "the name does not end in .obj, .stl or .ply", 0);
  for (const MeshSurface& surface : surfaces) {
    const SurfaceGrid& grid = *surface.Grid;
    if (grid.CountR < 0 || grid.CountS < 0 ||
        grid.Points.size() != static_cast<size_t>(grid.CountR) * static_cast<size_t>(grid.CountS)) {
      return WriteFailure("mesh", path, "the grid of samples is incomplete", 0);
    }
  }
  // The binary formats hold single precision, known to fit before the file is made.
  FloatMesh mesh;
  if (*format != MeshFormat::Obj) {
    for (const MeshSurface& surface : surfaces) {
      if (!AddToFloatMesh(*surface.Grid, mesh)) return WriteFailure("mesh", path, kTooLarge, 0);
    }
  }
  // OBJ's materials go beside it, under the name the mesh gives them.
  std::string materials;
  if (*format == MeshFormat::Obj && AnyColour(surfaces)) {
    const std::string materialsPath = MaterialsPath(path);
    OutputFile file("materials", materialsPath);
    if (!file.IsOpen()) return file.Finish();
    std::string& out = file.Buffer();
    out.append("# axosurf materials\n");
    for (size_t k = 0; k < surfaces.size(); ++k) {
      if (!surfaces[k].Colour) continue;
      out.append("newmtl surface" + std::to_string(k + 1) + "\nKd");
      PutMaterialColour(out, *surfaces[k].Colour);
      out.push_back('\n');
    }
    if (std::string error = file.Finish(); !error.empty()) return error;
    const size_t slash = materialsPath.rfind('/');
    materials = slash == std::string::npos ? materialsPath : materialsPath.substr(slash + 1);
  }
  OutputFile file("mesh", path);
  if (!file.IsOpen()) return file.Finish();
  switch (*format) {
    case MeshFormat::Obj:
      EncodeObj(surfaces, materials, file);
      break;
    case MeshFormat::Stl:
      EncodeStl(mesh, file);
      break;
    case MeshFormat::Ply:
      EncodePly(surfaces, mesh, file);
      break;
  }
  return file.Finish();
}

SceneOutcome EvaluateMeshSurfaces(TDraw3D& draw, Settings& picture, SweepHost& host) {
  RenderRequest request;
  request.ReportSamples = false;
  SceneOutcome evaluated = DrawsSurfaces(picture) ? RenderPicture(draw, picture, host, request)
                                                  : EvaluateSurface(draw, picture.Fields, picture.Y2Given,
                                                                    picture.Options, host, request);
  if (evaluated.Grids.empty() && evaluated.Grid != nullptr) evaluated.Grids = {evaluated.Grid};
  return evaluated;
}

}  // namespace axo
