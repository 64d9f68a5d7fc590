// What the fuzz targets share: a private temporary folder that lives as long as the process.
#pragma once

#include <string>
#include <string_view>

namespace quorvane::fuzz {

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it when the process ends.
const std::string& scratch_folder();

// Replaces a file's contents with `bytes`; aborts when the disk refuses, since every later
// check would then test nothing.
void write_whole_file(const std::string& path, std::string_view bytes);

// The whole file; empty when it cannot be read.
std::string read_whole_file(const std::string& path);

// Aborts with a message on standard error when `holds` is false: the fuzzer keeps the input.
void require(bool holds, const char* what);

}  // namespace quorvane::fuzz
