# What a cross build for another Debian architecture shares, included by its toolchain file
# after it has set QUORVANE_CROSS_TRIPLET (GNU triplet and multiarch folder) and
# QUORVANE_CROSS_EMULATOR (the qemu-user program that runs its code here).
#
# There is no sysroot: the target's libraries are installed multiarch beside this machine's
# (scripts/install-deps.sh ARCH), and Qt's code generators (moc, rcc) are this machine's.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${QUORVANE_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${QUORVANE_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${QUORVANE_CROSS_TRIPLET})
# pkg-config reads the target's .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${QUORVANE_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig)

execute_process(COMMAND dpkg-architecture -qDEB_BUILD_MULTIARCH
    OUTPUT_VARIABLE build_multiarch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${build_multiarch}/cmake)

# Programs built for the target, run here by user-mode emulation against the multiarch libraries.
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORVANE_CROSS_EMULATOR} -L /)
