# Cross build for Debian armhf (32-bit Raspberry Pi OS and Debian on a Pi 2 or newer; ARMv7
# with hardware floating point, so not a Pi 1 or Zero):
#   cmake -S . -B build/release-armhf --toolchain cmake/toolchain-armhf.cmake
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(QUORVANE_CROSS_TRIPLET arm-linux-gnueabihf)
set(QUORVANE_CROSS_EMULATOR qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
