// The grid of samples as a mesh: every sample one vertex, every cell two triangles. OBJ
// (text, one quad per cell, vertex normals), binary STL (facet normals) and binary
// little-endian PLY (vertex normals); the surface's own x, y, z, not projected.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "scene/surface_grid.h"

namespace axo {

enum class MeshFormat { Obj, Stl, Ply };

// The format that the name's ending asks for (any case); none for any other name.
std::optional<MeshFormat> MeshFormatFor(std::string_view path);

// Writes the mesh: "" or an English error text naming the file. STL and PLY leave out the
// triangles that have two equal vertices (as stored, in single precision).
[[nodiscard]] std::string WriteMeshFile(const SurfaceGrid& grid, const std::string& path);

}  // namespace axo
