/*
 * Checks that WriteMeshFile writes a SurfaceGrid as OBJ, binary STL or binary PLY, chosen by the
 * path's extension, using a 9 by 13 unit sphere whose pole rows collapse to single points. Each
 * test writes into a fresh per-test directory, reads the bytes back and decodes them by hand: OBJ
 * text lines, STL's fixed 50-byte triangle records, or PLY's header followed by little-endian
 * vertex and face blocks. Small vector helpers check that normals have unit length, point outward
 * and agree with the winding of the triangle corners. The last tests check that a second write
 * gives the same bytes, and that a failed write leaves no file and keeps an existing one as it
 * was.
 */
#include "export/mesh_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace axo {
namespace {

namespace fs = std::filesystem;

using test::ReadAll;

using Vec = std::array<double, 3>;
// Right-handed cross product; with Minus it gives a triangle's winding direction from its corners
// in stored order.
Vec Cross(const Vec& u, const Vec& v) {
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}
Vec Minus(const Vec& a, const Vec& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
double Dot(const Vec& a, const Vec& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
double Length(const Vec& a) {
  return std::sqrt(Dot(a, a));
}

// A unit sphere sampled pole to pole: the first and last rows are each one point, so the
// cells there have two equal corners, and the mesh's normals must all point outward.
SurfaceGrid Sphere(int rows, int columns) {
  SurfaceGrid grid;
  grid.CountR = rows;
  grid.CountS = columns;
  const double pi = 3.14159265358979323846;
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < columns; ++j) {
      // phi divides by columns - 1, so the last column repeats the first at phi = 2 pi; with 13
      // columns phi steps by 30 degrees.
      const double theta = pi * i / (rows - 1), phi = 2 * pi * j / (columns - 1);
      // sin(pi) is not exactly zero in doubles, so the ring is forced to 0, which makes every
      // point of a pole row identical and its triangles truly degenerate.
      const double ring = i == 0 || i == rows - 1 ? 0 : std::sin(theta);  // the poles exactly
      grid.Points.push_back({ring * std::cos(phi), ring * std::sin(phi), std::cos(theta), 0});
    }
  }
  return grid;
}

// Copies four bytes into a float in the host's byte order, so these checks read the little-endian
// files correctly only on a little-endian host.
float F32(const std::string& b, size_t at) {
  float v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
uint32_t U32(const std::string& b, size_t at) {
  // Assembles a little-endian 32-bit value byte by byte; the top byte is widened to uint32_t
  // before the 24-bit shift so that a byte of 128 or more cannot shift into the sign bit of an
  // int.
  return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
         static_cast<uint8_t>(b[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

class MeshFileTest : public testing::Test {
 protected:
  // The directory name carries the test's name, and leftovers from an earlier run are removed
  // before it is made afresh; the destructor removes it again.
  MeshFileTest() : grid_(Sphere(kRows, kColumns)) {
    dir_ = fs::temp_directory_path() /
           ("axosurf_mesh_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~MeshFileTest() override { fs::remove_all(dir_); }

  static constexpr int kRows = 9, kColumns = 13;
  // 9 rows and 13 columns give 8 x 12 = 96 cells.
  static constexpr int kCells = (kRows - 1) * (kColumns - 1);
  // At each pole one of the two triangles of every cell has both pole corners.
  static constexpr int kKeptTriangles = 2 * kCells - 2 * (kColumns - 1);
  SurfaceGrid grid_;
  fs::path dir_;
};

TEST_F(MeshFileTest, ObjHasEveryVertexNormalAndQuad) {
  const fs::path path = dir_ / "m.obj";
  // An empty string means success; any other return is the error text.
  ASSERT_EQ(WriteMeshFile(grid_, path.string()), "");
  std::istringstream in(ReadAll(path));
  std::vector<Vec> vertices, normals;
  int faces = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string tag;
    fields >> tag;
    if (tag == "v" || tag == "vn") {
      Vec v;
      fields >> v[0] >> v[1] >> v[2];
      (tag == "v" ? vertices : normals).push_back(v);
    } else if (tag == "f") {
      ++faces;
      std::vector<int> corners;
      // Each corner has the form k//k: a vertex index and a normal index with no texture index,
      // both counted from 1.
      for (std::string corner; fields >> corner;) {
        const size_t slashes = corner.find("//");
        ASSERT_NE(slashes, std::string::npos);
        EXPECT_EQ(corner.substr(0, slashes), corner.substr(slashes + 2));  // vertex k, normal k
        // std::stoi stops at the first slash, so it reads the vertex index; subtracting 1 turns
        // OBJ's 1-based index into a position in vertices.
        corners.push_back(std::stoi(corner) - 1);
      }
      // OBJ keeps every cell as one quad, the degenerate pole cells included, so the face count is
      // kCells rather than kKeptTriangles.
      ASSERT_EQ(corners.size(), 4u);
      for (const int c : corners) ASSERT_LT(static_cast<size_t>(c), vertices.size());
    }
  }
  // One v line and one vn line per grid point: 9 x 13 = 117 of each.
  ASSERT_EQ(vertices.size(), static_cast<size_t>(kRows * kColumns));
  ASSERT_EQ(normals.size(), vertices.size());
  EXPECT_EQ(faces, kCells);
  for (size_t k = 0; k < vertices.size(); ++k) {
    // Written as %.9g: the stored doubles to nine digits.
    const TPoint3D& p = grid_.Points[k];
    EXPECT_NEAR(vertices[k][0], p.X, 1e-8);
    EXPECT_NEAR(vertices[k][2], p.Z, 1e-8);
    // On the unit sphere the outward normal is the point itself, poles included.
    EXPECT_NEAR(Length(normals[k]), 1.0, 1e-6);
    // With unit vectors a dot product above 0.9 puts the normal within about 26 degrees of the
    // radius.
    EXPECT_GT(Dot(normals[k], vertices[k]), 0.9) << k;
  }
}

TEST_F(MeshFileTest, StlLeavesOutDegenerateTrianglesAndNormalsPointOut) {
  // The upper-case extension is accepted like .stl.
  const fs::path path = dir_ / "m.STL";
  ASSERT_EQ(WriteMeshFile(grid_, path.string()), "");
  const std::string b = ReadAll(path);
  // 84 bytes are the 80-byte header plus the 32-bit triangle count at offset 80.
  ASSERT_GE(b.size(), 84u);
  EXPECT_EQ(b.substr(0, 5).find("solid"), std::string::npos);  // a binary file must not look like text
  const uint32_t count = U32(b, 80);
  EXPECT_EQ(count, static_cast<uint32_t>(kKeptTriangles));
  // Each record is 50 bytes: twelve floats for the normal and three corners, then a 2-byte
  // attribute; 168 triangles make 84 + 8400 = 8484 bytes.
  ASSERT_EQ(b.size(), 84 + 50 * static_cast<size_t>(count));
  for (uint32_t t = 0; t < count; ++t) {
    const size_t at = 84 + 50 * t;
    const Vec n{F32(b, at), F32(b, at + 4), F32(b, at + 8)};
    Vec corner[3];
    for (int k = 0; k < 3; ++k)
      corner[k] = {F32(b, at + 12 + 12 * k), F32(b, at + 16 + 12 * k), F32(b, at + 20 + 12 * k)};
    // A degenerate pole triangle would have two equal corners, so none of those may appear.
    EXPECT_NE(corner[0], corner[1]);
    EXPECT_NE(corner[1], corner[2]);
    EXPECT_NE(corner[0], corner[2]);
    // The facet normal agrees with the corners' order and points away from the centre.
    const Vec wound = Cross(Minus(corner[1], corner[0]), Minus(corner[2], corner[0]));
    EXPECT_NEAR(Length(n), 1.0, 1e-5);
    EXPECT_GT(Dot(n, wound), 0);
    // The corners lie on the unit sphere around the origin, so a positive dot with a corner means
    // the normal points outward.
    EXPECT_GT(Dot(n, corner[0]), 0);
  }
}

TEST_F(MeshFileTest, PlyHeaderCountsAndNormalsAgree) {
  const fs::path path = dir_ / "m.ply";
  ASSERT_EQ(WriteMeshFile(grid_, path.string()), "");
  const std::string b = ReadAll(path);
  // The body starts right after end_header and its newline, 11 bytes in all, which is why body is
  // end + 11.
  const size_t end = b.find("end_header\n");
  ASSERT_NE(end, std::string::npos);
  std::istringstream header(b.substr(0, end));
  size_t vertexCount = 0, faceCount = 0;
  std::vector<std::string> properties;
  for (std::string line; std::getline(header, line);) {
    std::istringstream fields(line);
    std::string word, element;
    fields >> word;
    if (word == "format") {
      EXPECT_EQ(line, "format binary_little_endian 1.0");
    }
    if (word == "element") {
      size_t n;
      fields >> element >> n;
      (element == "vertex" ? vertexCount : faceCount) = n;
    }
    if (word == "property") properties.push_back(line);
  }
  // The 24-byte vertex record holds six floats, position then normal, which with the face index
  // list makes seven properties.
  EXPECT_EQ(properties.size(), 7u);
  EXPECT_EQ(properties.back(), "property list uchar int vertex_indices");
  ASSERT_EQ(vertexCount, static_cast<size_t>(kRows * kColumns));
  ASSERT_EQ(faceCount, static_cast<size_t>(kKeptTriangles));
  const size_t body = end + 11;
  // Each vertex takes 24 bytes and each face 13, a count byte and three 32-bit indices: 117 x 24 +
  // 168 x 13 = 2808 + 2184 = 4992 bytes after the header.
  ASSERT_EQ(b.size(), body + 24 * vertexCount + 13 * faceCount);
  std::vector<Vec> position(vertexCount), normal(vertexCount);
  for (size_t k = 0; k < vertexCount; ++k) {
    for (int d = 0; d < 3; ++d) {
      position[k][d] = F32(b, body + 24 * k + 4 * d);
      normal[k][d] = F32(b, body + 24 * k + 12 + 4 * d);
    }
  }
  for (size_t f = 0; f < faceCount; ++f) {
    const size_t at = body + 24 * vertexCount + 13 * f;
    // Every face is a triangle, so its list count byte must be 3.
    ASSERT_EQ(b[at], 3);
    uint32_t v[3];
    for (int k = 0; k < 3; ++k) {
      v[k] = U32(b, at + 1 + 4 * k);
      ASSERT_LT(v[k], vertexCount);
    }
    // Each corner's normal leans the same way as the face it belongs to.
    const Vec face = Cross(Minus(position[v[1]], position[v[0]]), Minus(position[v[2]], position[v[0]]));
    for (const uint32_t k : v) EXPECT_GT(Dot(normal[k], face), 0) << "face " << f;
  }
}

// The output depends only on the grid, so writing the same grid again must reproduce the first
// file byte for byte in each format.
TEST_F(MeshFileTest, WritingTwiceGivesTheSameBytes) {
  for (const char* name : {"a.obj", "a.stl", "a.ply"}) {
    ASSERT_EQ(WriteMeshFile(grid_, (dir_ / name).string()), "");
    const std::string first = ReadAll(dir_ / name);
    ASSERT_EQ(WriteMeshFile(grid_, (dir_ / name).string()), "");
    EXPECT_EQ(ReadAll(dir_ / name), first) << name;
  }
}

// What cannot be written leaves no file behind, and an existing one as it was.
TEST_F(MeshFileTest, FailuresLeaveNothingBehind) {
  SurfaceGrid huge = grid_;
  // 1e300 fits a double but not a float, so only the single-precision formats, STL and PLY, refuse
  // it.
  huge.Points[5].Y = 1e300;
  // An existing file with known content, to show that a refused write leaves it untouched.
  std::ofstream(dir_ / "old.stl") << "old";
  EXPECT_NE(WriteMeshFile(huge, (dir_ / "old.stl").string()).find("too large for single precision"),
            std::string::npos);
  EXPECT_NE(WriteMeshFile(huge, (dir_ / "h.ply").string()), "");
  EXPECT_EQ(WriteMeshFile(huge, (dir_ / "h.obj").string()), "");  // text keeps every double
  EXPECT_NE(WriteMeshFile(grid_, (dir_ / "m.off").string()).find("does not end in .obj, .stl or .ply"),
            std::string::npos);
  SurfaceGrid torn = grid_;
  // One point fewer than CountR x CountS makes the grid inconsistent, and even OBJ refuses it.
  torn.Points.pop_back();
  EXPECT_NE(WriteMeshFile(torn, (dir_ / "t.obj").string()), "");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  // Only the OBJ written from the huge grid and the untouched old file remain: no h.ply, no m.off,
  // no t.obj and nothing else.
  EXPECT_EQ(names, (std::vector<std::string>{"h.obj", "old.stl"}));
  EXPECT_EQ(ReadAll(dir_ / "old.stl"), "old");
}

}  // namespace
}  // namespace axo
