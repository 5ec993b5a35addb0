#pragma once
#include "core/reading/decompression/Decompressor.h"

// The decompressors of each format, for Decompressor::open (one file each).
namespace Codecs {
std::unique_ptr<Decompressor> gzip(int fd, const QString &path, qint64 size);
std::unique_ptr<Decompressor> xz(int fd, const QString &path, qint64 size);
std::unique_ptr<Decompressor> zstd(int fd, const QString &path, qint64 size);
std::unique_ptr<Decompressor> bzip2(int fd, const QString &path, qint64 size);
} // namespace Codecs
