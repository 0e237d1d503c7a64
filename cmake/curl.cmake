# Which libcurl the HTTPS client links: the self-contained build (curl built by tools/static-curl
# from Debian's source, linked statically with OpenSSL, nghttp2 and zlib, and with libstdc++ and
# libgcc, so that the binary needs only the C library at run time), or the system's shared
# libcurl, as distribution packages want. Windows links the same trimmed stack, cross-built by
# tools/windows-curl. Defines CURL::libcurl and ZLIB::ZLIB for net/.
set(ISSUE_REPORT_CURL "shared" CACHE STRING "libcurl to link: static (self-contained) or shared (the system's)")
set_property(CACHE ISSUE_REPORT_CURL PROPERTY STRINGS static shared)
set(ISSUE_REPORT_CURL_STATIC_ROOT "${PROJECT_SOURCE_DIR}/build/curl-static" CACHE PATH
    "Where tools/static-curl keeps its builds of curl, one per source version")

# Runs a build script of the static stack (tools/static-curl or tools/windows-curl, with its
# arguments) and sets `out` to the prefix it printed. The script builds at the first call and
# then finds its build in its cache; a change to the recipe configures (and so builds) again.
function(issue_report_build_curl out script)
  file(GLOB patches CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tools/static-curl.d/*.patch")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               "${PROJECT_SOURCE_DIR}/tools/${script}" "${PROJECT_SOURCE_DIR}/tools/common.sh"
               ${patches})
  execute_process(
    COMMAND "${PROJECT_SOURCE_DIR}/tools/${script}" ${ARGN}
    OUTPUT_VARIABLE prefix OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT EXISTS "${prefix}/lib/libcurl.a")
    message(FATAL_ERROR "tools/${script} could not build the static libcurl")
  endif()
  message(STATUS "Static libcurl: ${prefix}")
  set(${out} "${prefix}" PARENT_SCOPE)
endfunction()

# Defines CURL::libcurl as the static libcurl of `prefix`, linked with the libraries given after it.
function(issue_report_static_curl prefix)
  add_library(CURL::libcurl STATIC IMPORTED)
  set_target_properties(CURL::libcurl PROPERTIES
    IMPORTED_LOCATION "${prefix}/lib/libcurl.a"
    INTERFACE_INCLUDE_DIRECTORIES "${prefix}/include"
    INTERFACE_COMPILE_DEFINITIONS CURL_STATICLIB)
  target_link_libraries(CURL::libcurl INTERFACE ${ARGN})
endfunction()

# On Windows OpenSSL, nghttp2 and curl come from the cross-built prefix, zlib is Debian's build
# for mingw-w64. The prefix is kept in a cache outside the tree, so that every build directory
# and clone on the machine shares it.
if(WIN32)
  issue_report_build_curl(curl_prefix windows-curl)
  find_package(ZLIB REQUIRED)
  issue_report_static_curl("${curl_prefix}"
    "${curl_prefix}/lib/libnghttp2.a" "${curl_prefix}/lib/libssl.a"
    "${curl_prefix}/lib/libcrypto.a" ZLIB::ZLIB ws2_32 crypt32 advapi32 user32)
  return()
endif()

if(ISSUE_REPORT_CURL STREQUAL "shared")
  find_package(CURL REQUIRED)
  find_package(ZLIB REQUIRED)
  return()
elseif(NOT ISSUE_REPORT_CURL STREQUAL "static")
  message(FATAL_ERROR "ISSUE_REPORT_CURL is static or shared, not '${ISSUE_REPORT_CURL}'")
endif()

issue_report_build_curl(curl_prefix static-curl "${ISSUE_REPORT_CURL_STATIC_ROOT}")

# The archives by name, so that a build directory that found the shared ones before (a cache
# from a shared configuration) cannot link them.
find_package(Threads REQUIRED)
foreach(name nghttp2 ssl crypto z)
  find_library(ISSUE_REPORT_STATIC_${name} NAMES lib${name}.a REQUIRED)
endforeach()
add_library(ZLIB::ZLIB STATIC IMPORTED)
set_target_properties(ZLIB::ZLIB PROPERTIES IMPORTED_LOCATION "${ISSUE_REPORT_STATIC_z}")

issue_report_static_curl("${curl_prefix}"
  ${ISSUE_REPORT_STATIC_nghttp2} ${ISSUE_REPORT_STATIC_ssl} ${ISSUE_REPORT_STATIC_crypto}
  ZLIB::ZLIB Threads::Threads ${CMAKE_DL_LIBS})

# The C++ runtime goes into the binary as well; glibc stays shared. Unused sections of curl and
# OpenSSL are dropped, and the relocations of their tables are packed (DT_RELR, glibc 2.36), which
# the loader reads in a few pages instead of half a megabyte.
add_link_options(-static-libstdc++ -static-libgcc -Wl,--gc-sections -Wl,-z,pack-relative-relocs)
