#pragma once
#include "core/reading/decompression/Decompressor.h"

// The decompressors of each format, for Decompressor::open (one file each).
namespace Codecs {
std::unique_ptr<Decompressor> gzip(ByteInput &input, const QString &path);
std::unique_ptr<Decompressor> xz(ByteInput &input, const QString &path);
std::unique_ptr<Decompressor> zstd(ByteInput &input, const QString &path);
std::unique_ptr<Decompressor> bzip2(ByteInput &input, const QString &path);
} // namespace Codecs
