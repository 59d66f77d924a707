// Writes the whole raster of a TDraw3D (last row and column included) to a picture file:
// PNG, 24-bit BMP or binary PPM (P6), chosen by the file name's extension in any case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "export/file_output.h"
#include "view/draw3d.h"

namespace axo {

enum class PictureFormat { Png, Bmp, Ppm };

// The format that the name's extension asks for; none for any other name.
std::optional<PictureFormat> PictureFormatFor(std::string_view path);

// The size of the BMP file of a raster; none when it does not fit the format's 32-bit fields.
std::optional<uint32_t> BmpFileSize(int32_t width, int32_t height);

// Writes the file at path exactly as given, replacing only that file. Returns "" on success,
// otherwise an English error text that names the file (unknown extension, cannot open, short
// write, close error).
[[nodiscard]] std::string WritePictureFile(const TDraw3D& draw, const std::string& path);

// The bytes of the file that WritePictureFile writes, into sink (in memory with a plain ByteSink);
// the picture is not empty and, for BMP, fits the format. "" or the encoder's text of what failed.
[[nodiscard]] std::string EncodePicture(const TDraw3D& draw, PictureFormat format, ByteSink& sink);

}  // namespace axo
