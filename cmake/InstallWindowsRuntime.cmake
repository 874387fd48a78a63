# Part of the install step of a Windows build (cmake/WindowsPackages.cmake sets the LOGGER_* variables): copies beside
# the program every DLL that the program and its plugins import, directly or through another DLL, and that lies in
# Qt's or the compiler's folders, stripped. What is found in neither is left to Windows; the Windows check proves that
# Windows has each of those.
#
# Not file(GET_RUNTIME_DEPENDENCIES): for Windows programs it looks for the DLLs under lower-case names, which a Linux
# file system does not find (Qt6Core.dll).
cmake_policy(VERSION 3.22)

# Windows matches DLL names without regard to case; the first folder that has a DLL wins, as in a search path.
foreach(folder IN LISTS LOGGER_RUNTIME_FOLDERS)
    file(GLOB candidates LIST_DIRECTORIES false "${folder}/*")
    foreach(candidate IN LISTS candidates)
        get_filename_component(name "${candidate}" NAME)
        string(TOLOWER "${name}" name)
        if(name MATCHES "\\.dll$" AND NOT DEFINED "available_${name}")
            set("available_${name}" "${candidate}")
        endif()
    endforeach()
endforeach()

set(pending ${LOGGER_EXECUTABLES} ${LOGGER_MODULES})
set(imported)
set(shipped)
set(left_to_windows)
while(pending)
    list(POP_FRONT pending binary)
    execute_process(COMMAND "${LOGGER_OBJDUMP}" -p "${binary}" OUTPUT_VARIABLE dump RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${LOGGER_OBJDUMP} cannot read ${binary}")
    endif()
    string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
    foreach(import IN LISTS imports)
        string(REGEX REPLACE "^DLL Name: (.+)$" "\\1" name "${import}")
        string(TOLOWER "${name}" name)
        if(name IN_LIST imported)
            continue()
        endif()
        list(APPEND imported "${name}")
        if(DEFINED "available_${name}")
            list(APPEND shipped "${available_${name}}")
            list(APPEND pending "${available_${name}}")
        else()
            list(APPEND left_to_windows "${name}")
        endif()
    endforeach()
endwhile()

list(SORT left_to_windows)
message(STATUS "DLLs left to Windows: ${left_to_windows}")
file(INSTALL ${shipped} DESTINATION "${CMAKE_INSTALL_PREFIX}")
# The compiler's DLLs come with their debugging information: libstdc++ is 23 MB with it, 2 MB without.
foreach(dll IN LISTS shipped)
    get_filename_component(name "${dll}" NAME)
    execute_process(COMMAND "${LOGGER_STRIP}" --strip-unneeded "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${name}"
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${LOGGER_STRIP} cannot strip ${name}")
    endif()
endforeach()
