# Installing and packaging: the desktop entry and icons on Linux, the icon and manifest resources on Windows; through
# CPack a Debian package (cpack -G DEB in a Release build folder), and for 64-bit Windows a portable zip and a setup
# program from the MinGW build (cmake/WindowsPackages.cmake).

include(GNUInstallDirs)

set(LOGGER_RESOURCES ${PROJECT_SOURCE_DIR}/resources)

if(WIN32)
    set(LOGGER_RC ${LOGGER_RESOURCES}/windows/distance-logger.rc)
    target_sources(distance-logger PRIVATE ${LOGGER_RC})
    # The resource compiler looks for the icon and manifest beside the script.
    set_property(SOURCE ${LOGGER_RC} APPEND PROPERTY INCLUDE_DIRECTORIES ${LOGGER_RESOURCES}/windows)
    set_property(SOURCE ${LOGGER_RC} APPEND PROPERTY COMPILE_DEFINITIONS
        LOGGER_VERSION_MAJOR=${PROJECT_VERSION_MAJOR} LOGGER_VERSION_MINOR=${PROJECT_VERSION_MINOR}
        LOGGER_VERSION_PATCH=${PROJECT_VERSION_PATCH})
    if(MSVC)
        # The MSVC linker writes a manifest of its own; handed ours, it merges the two instead of clashing.
        target_sources(distance-logger PRIVATE ${LOGGER_RESOURCES}/windows/distance-logger.manifest)
    else()
        set_property(SOURCE ${LOGGER_RC} APPEND PROPERTY COMPILE_DEFINITIONS LOGGER_EMBED_MANIFEST)
    endif()
endif()

if(UNIX AND NOT APPLE)
    install(FILES ${LOGGER_RESOURCES}/distance-logger.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    # Only the sizes the hicolor theme has folders for; 20 and 40 pixels exist for Windows and inside the program.
    foreach(size 16 24 32 48 128 256)
        install(FILES ${LOGGER_RESOURCES}/icons/hicolor/${size}x${size}/apps/distance-logger.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    # A service per serial port for distance-capture, installed but not enabled: the README tells how to start one.
    install(FILES ${LOGGER_RESOURCES}/linux/distance-capture@.service DESTINATION lib/systemd/system)
endif()

set(CPACK_PACKAGE_NAME distance-logger)
set(CPACK_PACKAGE_VENDOR "Distance logger team")
set(CPACK_PACKAGE_CONTACT "Distance logger team <distance-logger@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Logger for a serial distance sensor")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Reads the frames of a distance sensor from a serial port, shows distance and device time live, plots the "
    "distance against the sample number and saves the samples as semicolon-separated text. distance-capture records "
    "the same without a window, unattended and without end, into files split by rows or by the clock.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Qt libraries come from the shared-library scan; the platform plugins, without which no window can open, are
# only a recommendation of Qt's GUI package. The main window's labels were measured in a face of Arial's widths,
# which Liberation Sans has.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation2 | fonts-liberation")

if(MINGW AND CMAKE_SIZEOF_VOID_P EQUAL 8)
    include(${CMAKE_CURRENT_LIST_DIR}/WindowsPackages.cmake)
endif()
if(UNIX AND NOT APPLE AND NOT CPACK_GENERATOR)
    set(CPACK_GENERATOR DEB)
endif()

include(CPack)
