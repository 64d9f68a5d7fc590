# Cross build for Debian arm64 (64-bit Raspberry Pi OS and Debian on a Pi 3, 4, 5 or Zero 2):
#   cmake -S . -B build/release-arm64 --toolchain cmake/toolchain-arm64.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(QUORVANE_CROSS_TRIPLET aarch64-linux-gnu)
set(QUORVANE_CROSS_EMULATOR qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
