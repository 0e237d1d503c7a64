# Which libcurl the HTTPS client links: the self-contained build's own static TLS stack (curl,
# OpenSSL, nghttp2 and zlib at the versions of tools/stack.pins, built by tools/tls-stack from
# Debian's source packages and linked statically with libstdc++ and libgcc, so that the binary
# needs only the C library at run time), or the system's shared libcurl, as distribution packages
# want. Windows links the same stack, cross-built. Defines CURL::libcurl and ZLIB::ZLIB for net/.
set(ISSUE_REPORT_CURL "shared" CACHE STRING "libcurl to link: static (self-contained) or shared (the system's)")
set_property(CACHE ISSUE_REPORT_CURL PROPERTY STRINGS static shared)

# Runs tools/tls-stack for `target` (linux or windows) and sets `out` to the prefix it printed.
# The script builds at the first call and then finds its build in its cache, outside the tree, so
# that every build directory and clone on the machine shares it; a change to the pins or the
# recipe configures (and so builds) again.
function(issue_report_tls_stack out target)
  file(GLOB recipe CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tools/tls-stack.d/*")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               "${PROJECT_SOURCE_DIR}/tools/stack.pins" ${recipe})
  execute_process(
    COMMAND "${PROJECT_SOURCE_DIR}/tools/tls-stack" ${target}
    OUTPUT_VARIABLE prefix OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT EXISTS "${prefix}/lib/libcurl.a")
    message(FATAL_ERROR "tools/tls-stack could not build the static TLS stack for ${target}")
  endif()
  message(STATUS "Static TLS stack: ${prefix}")
  set(${out} "${prefix}" PARENT_SCOPE)
endfunction()

# Defines ZLIB::ZLIB and CURL::libcurl from the stack in `prefix`, curl linked with the stack's
# other libraries and then the system libraries given after the prefix. ISSUE_REPORT_TLS_STACK
# tells the client that the TLS settings are its own to choose.
function(issue_report_static_stack prefix)
  add_library(ZLIB::ZLIB STATIC IMPORTED)
  set_target_properties(ZLIB::ZLIB PROPERTIES
    IMPORTED_LOCATION "${prefix}/lib/libz.a"
    INTERFACE_INCLUDE_DIRECTORIES "${prefix}/include")
  add_library(CURL::libcurl STATIC IMPORTED)
  set_target_properties(CURL::libcurl PROPERTIES
    IMPORTED_LOCATION "${prefix}/lib/libcurl.a"
    INTERFACE_INCLUDE_DIRECTORIES "${prefix}/include"
    INTERFACE_COMPILE_DEFINITIONS "CURL_STATICLIB;ISSUE_REPORT_TLS_STACK")
  target_link_libraries(CURL::libcurl INTERFACE
    "${prefix}/lib/libnghttp2.a" "${prefix}/lib/libssl.a" "${prefix}/lib/libcrypto.a" ZLIB::ZLIB
    ${ARGN})
endfunction()

# Windows: the system libraries that the stack needs, as tools/tls-stack.d/ lists them for its own
# check too (crypt32 among them, each an item of its own for delay_load.cmake).
if(WIN32)
  issue_report_tls_stack(stack_prefix windows)
  file(STRINGS "${PROJECT_SOURCE_DIR}/tools/tls-stack.d/windows-system-libraries" system_libraries
       REGEX "^[A-Za-z0-9_]+$")
  issue_report_static_stack("${stack_prefix}" ${system_libraries})
  add_link_options(-Wl,--gc-sections)
  return()
endif()

if(ISSUE_REPORT_CURL STREQUAL "shared")
  find_package(CURL REQUIRED)
  find_package(ZLIB REQUIRED)
  return()
elseif(NOT ISSUE_REPORT_CURL STREQUAL "static")
  message(FATAL_ERROR "ISSUE_REPORT_CURL is static or shared, not '${ISSUE_REPORT_CURL}'")
endif()

issue_report_tls_stack(stack_prefix linux)
find_package(Threads REQUIRED)
issue_report_static_stack("${stack_prefix}" Threads::Threads ${CMAKE_DL_LIBS})

# The C++ runtime goes into the binary as well; glibc stays shared. Unused sections of curl and
# OpenSSL are dropped, and the relocations of their tables are packed (DT_RELR, glibc 2.36), which
# the loader reads in a few pages instead of half a megabyte.
add_link_options(-static-libstdc++ -static-libgcc -Wl,--gc-sections -Wl,-z,pack-relative-relocs)
