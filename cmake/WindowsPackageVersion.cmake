# Read by cpack before each generator, after the values given with -D: what follows from the package's name and
# version, which a test sets to make a setup program of an older version.
if(NOT CPACK_GENERATOR STREQUAL "NSIS")
    return()
endif()

# The setup program and the portable zip share a name but for "-setup".
set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}-setup")

# The wizard's title bar and its welcome and finish texts name the version.
set(CPACK_NSIS_PACKAGE_NAME "${CPACK_NSIS_DISPLAY_NAME} ${CPACK_PACKAGE_VERSION}")

# The setup file's properties show its version, which Windows keeps as four numbers.
string(REGEX MATCHALL "[0-9]+" file_version "${CPACK_PACKAGE_VERSION}.0.0.0")
list(SUBLIST file_version 0 4 file_version)
list(JOIN file_version . file_version)
string(APPEND CPACK_NSIS_DEFINES
    "  VIProductVersion ${file_version}\n"
    "  VIFileVersion ${file_version}\n"
    "  VIAddVersionKey ProductName \"${CPACK_NSIS_DISPLAY_NAME}\"\n"
    "  VIAddVersionKey ProductVersion \"${CPACK_PACKAGE_VERSION}\"\n"
    "  VIAddVersionKey FileVersion \"${CPACK_PACKAGE_VERSION}\"\n"
    "  VIAddVersionKey FileDescription \"${CPACK_NSIS_DISPLAY_NAME} ${CPACK_PACKAGE_VERSION} setup\"\n"
    "  VIAddVersionKey CompanyName \"${CPACK_PACKAGE_VENDOR}\"\n")
