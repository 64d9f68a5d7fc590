# Installs what a Linux desktop and a headless box expect beside the two programs (desktop
# entry, icon, AppStream metainfo, man pages, systemd user unit, Debian copyright and changelog) and builds the
# Debian packages `quorvane` (the window) and `quorvane-cli` (no desktop libraries).
#
# Each file goes to the install component named after the package that carries it; the two
# executables' own install rules must name the same components.

set(QUORVANE_WINDOW_COMPONENT quorvane)
set(QUORVANE_CLI_COMPONENT quorvane-cli)
set(QUORVANE_DEB_RELEASE 1)
set(QUORVANE_DEB_MAINTAINER "Quorvane developers <maintainers@quorvane.example>"
    CACHE STRING "Maintainer field of the Debian packages")
# The entry of changelog.Debian.gz; renew it with each release.
set(QUORVANE_DEB_CHANGES "Debian packages of the window and of quorvane-cli, with man pages,\n    desktop entry and systemd user unit.")
set(QUORVANE_DEB_CHANGES_DATE "Tue, 15 Dec 2026 12:00:00 +0000")

# Quorvane is free software under the GNU GPL, version 3 or later (COPYING).
string(CONCAT QUORVANE_DEB_COPYRIGHT
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: Quorvane\n"
    "Upstream-Contact: ${QUORVANE_DEB_MAINTAINER}\n"
    "\n"
    "Files: *\n"
    "Copyright: 2026 The Quorvane developers\n"
    "License: GPL-3+\n"
    "\n"
    "License: GPL-3+\n"
    " This program is free software: you can redistribute it and/or modify\n"
    " it under the terms of the GNU General Public License as published by\n"
    " the Free Software Foundation, either version 3 of the License, or\n"
    " (at your option) any later version.\n"
    " .\n"
    " This program is distributed in the hope that it will be useful,\n"
    " but WITHOUT ANY WARRANTY; without even the implied warranty of\n"
    " MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.  See the\n"
    " GNU General Public License for more details.\n"
    " .\n"
    " You should have received a copy of the GNU General Public License\n"
    " along with this program.  If not, see <https://www.gnu.org/licenses/>.\n"
    " .\n"
    " On Debian systems, the complete text of the GNU General Public License\n"
    " version 3 can be found in \"/usr/share/common-licenses/GPL-3\".\n")

set(packaging_src ${PROJECT_SOURCE_DIR})
set(packaging_out ${PROJECT_BINARY_DIR}/packaging)
set(systemd_user_unit_dir lib/systemd/user)
file(MAKE_DIRECTORY ${packaging_out})

# Debian's tools want gzip -9 without a time stamp in the header, so the packages are reproducible.
find_program(QUORVANE_GZIP gzip REQUIRED)
set(gzipped_files "")
function(quorvane_gzip source output)
    add_custom_command(OUTPUT ${output}
        COMMAND sh -c "\"${QUORVANE_GZIP}\" -9n -c \"${source}\" > \"${output}\""
        DEPENDS ${source}
        VERBATIM)
    set(gzipped_files ${gzipped_files} ${output} PARENT_SCOPE)
endfunction()

# Per package: its man page, copyright file and Debian changelog.
set(packages_with_docs ${QUORVANE_CLI_COMPONENT})
if(QUORVANE_BUILD_GUI)
    list(APPEND packages_with_docs ${QUORVANE_WINDOW_COMPONENT})
endif()
foreach(package IN LISTS packages_with_docs)
    quorvane_gzip(${packaging_src}/docs/man/${package}.1 ${packaging_out}/${package}.1.gz)
    install(FILES ${packaging_out}/${package}.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${package})

    file(CONFIGURE OUTPUT ${packaging_out}/${package}/changelog.Debian
        CONTENT "${package} (${PROJECT_VERSION}-${QUORVANE_DEB_RELEASE}) unstable; urgency=medium\n\n  * ${QUORVANE_DEB_CHANGES}\n\n -- ${QUORVANE_DEB_MAINTAINER}  ${QUORVANE_DEB_CHANGES_DATE}\n")
    quorvane_gzip(${packaging_out}/${package}/changelog.Debian
        ${packaging_out}/${package}/changelog.Debian.gz)
    # Debian's machine-readable copyright format; the licence text itself is COPYING.
    file(CONFIGURE OUTPUT ${packaging_out}/${package}/copyright
        CONTENT "${QUORVANE_DEB_COPYRIGHT}")
    install(FILES ${packaging_out}/${package}/changelog.Debian.gz ${packaging_out}/${package}/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${package})

    # What lintian flags on purpose: the trace texts keep the program's historic spelling, and
    # a package built outside Debian's archive has no ITP bug to close.
    file(CONFIGURE OUTPUT ${packaging_out}/${package}/lintian-overrides
        CONTENT "${package}: spelling-error-in-binary Processsing Processing [usr/bin/${package}]\n${package}: spelling-error-in-binary Stoping Stopping [usr/bin/${package}]\n${package}: spelling-error-in-binary unkown unknown [usr/bin/${package}]\n${package}: initial-upload-closes-no-bugs [usr/share/doc/${package}/changelog.Debian.gz:1]\n")
    install(FILES ${packaging_out}/${package}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${package}
        COMPONENT ${package})
endforeach()
add_custom_target(quorvane_packaging_files ALL DEPENDS ${gzipped_files})

# The window: desktop entry, icon in the hicolor theme, and the AppStream metainfo that software
# centres list it by.
if(QUORVANE_BUILD_GUI)
    install(FILES ${packaging_src}/data/quorvane.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT ${QUORVANE_WINDOW_COMPONENT})
    install(FILES ${packaging_src}/data/example.quorvane.Quorvane.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT ${QUORVANE_WINDOW_COMPONENT})
    if(EXISTS ${packaging_src}/data/quorvane.svg)
        install(FILES ${packaging_src}/data/quorvane.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
            COMPONENT ${QUORVANE_WINDOW_COMPONENT})
    else()
        message(WARNING "data/quorvane.svg is missing: the desktop entry will have no icon")
    endif()
endif()

# The systemd user unit names quorvane-cli by its absolute path under the prefix actually
# installed to (cmake --install --prefix, or CPack's /usr), so it is written at install time.
set(unit_name quorvane-monitor.service)
install(CODE "
    set(bindir \"${CMAKE_INSTALL_BINDIR}\")
    if(NOT IS_ABSOLUTE \"\${bindir}\")
        set(bindir \"\${CMAKE_INSTALL_PREFIX}/\${bindir}\")
    endif()
    file(READ \"${packaging_src}/data/${unit_name}\" unit)
    string(REPLACE \"ExecStart=quorvane-cli \" \"ExecStart=\${bindir}/quorvane-cli \" unit \"\${unit}\")
    file(WRITE \"${packaging_out}/${unit_name}\" \"\${unit}\")
" COMPONENT ${QUORVANE_CLI_COMPONENT})
install(FILES ${packaging_out}/${unit_name}
    DESTINATION ${systemd_user_unit_dir} COMPONENT ${QUORVANE_CLI_COMPONENT})

# Debian packages, one per component; dpkg-shlibdeps finds the Qt libraries each really needs
# (Core, Network and, for the KISS TNC on a serial device, Serial Port).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VENDOR "The Quorvane developers")
set(CPACK_PACKAGE_CONTACT "${QUORVANE_DEB_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${packages_with_docs})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUORVANE_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUORVANE_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A cross build's packages are for the target's Debian architecture, not this machine's.
if(CMAKE_CROSSCOMPILING)
    execute_process(COMMAND dpkg-architecture -t${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
        OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

# CPackDeb puts CPACK_PACKAGE_DESCRIPTION_SUMMARY above each package's own description unless
# it is CPack's default text; at that default, the first line of each description below is its
# package's summary.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
# CPack indents these lines and turns the empty one into " ." as Debian wants.
set(about_quorvane
    "Quorvane watches the APRS packets that your own receiving station hears,\n"
    "works out which station was heard directly over the air and how far it is\n"
    "from your Maidenhead locator, keeps the list of DX receptions and the best\n"
    "DX, and sends a UDP spot for each reception beyond 400 km, at most once\n"
    "per 15 minutes per station.\n"
    "\n")
string(CONCAT CPACK_DEBIAN_QUORVANE_DESCRIPTION
    "APRS DX monitor and spotter for radio amateurs\n" ${about_quorvane}
    "This package holds the desktop program, with its menu entry.")
string(CONCAT CPACK_DEBIAN_QUORVANE-CLI_DESCRIPTION
    "APRS DX monitor and spotter for radio amateurs, without a window\n" ${about_quorvane}
    "This package holds quorvane-cli, which needs no desktop libraries: it\n"
    "monitors a receiving station on a headless box, by hand or as a systemd\n"
    "user service, and replays logs of packets.")
set(CPACK_DEBIAN_QUORVANE_PACKAGE_NAME quorvane)
set(CPACK_DEBIAN_QUORVANE-CLI_PACKAGE_NAME quorvane-cli)
# Loaded at run time for the window's SVG icon, so dpkg-shlibdeps cannot see it.
set(CPACK_DEBIAN_QUORVANE_PACKAGE_DEPENDS "libqt6svg6")

include(CPack)
