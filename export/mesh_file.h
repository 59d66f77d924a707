// The grid of samples as a mesh: every sample one vertex, every cell two triangles. OBJ
// (text, one quad per cell, vertex normals), binary STL (facet normals) and binary
// little-endian PLY (vertex normals); the surface's own x, y, z, not projected. Several
// surfaces go into one file: OBJ as one object each, with a material of its colour in a .mtl
// file beside it; PLY with colours at the vertices; STL as one set of triangles.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scene/render_scene.h"
#include "scene/scene_options.h"
#include "scene/settings.h"
#include "scene/surface_grid.h"

namespace axo {

enum class MeshFormat { Obj, Stl, Ply };

// The format that the name's ending asks for (any case); none for any other name.
std::optional<MeshFormat> MeshFormatFor(std::string_view path);

// Writes the mesh: "" or an English error text naming the file. STL and PLY leave out the
// triangles that have two equal vertices (as stored, in single precision).
[[nodiscard]] std::string WriteMeshFile(const SurfaceGrid& grid, const std::string& path);

struct MeshSurface {
  const SurfaceGrid* Grid = nullptr;
  std::optional<Rgb> Colour;  // a filled surface's colour; none for a wireframe
};

// The surfaces in one mesh. One surface without a colour is the mesh above, byte for byte. With
// colours, OBJ names its materials in PATH with the ending .mtl, written beside it; PLY gives
// an uncoloured surface's vertices light grey.
[[nodiscard]] std::string WriteMeshFile(std::span<const MeshSurface> surfaces, const std::string& path);

// The surfaces of a picture with their grids (those of its first surfaces when fewer), coloured
// by their fills: one colour as it is, a colour map by its middle colour.
std::vector<MeshSurface> MeshSurfacesOf(const Settings& picture,
                                        const std::vector<std::shared_ptr<const SurfaceGrid>>& grids);

// Evaluates the picture's surfaces for their mesh without a picture of one surface: several
// surfaces or filled ones as their picture is drawn, one alone as EvaluateSurface. The outcome,
// messages and faults are the drawing's; when it completed, Grids holds every surface's grid.
SceneOutcome EvaluateMeshSurfaces(TDraw3D& draw, Settings& picture, SweepHost& host);

// The name of the materials file that an OBJ mesh of coloured surfaces names: the mesh's own with
// the ending .mtl.
std::string MaterialsPath(const std::string& objPath);

}  // namespace axo
