# What is handed out (the Release builds: the downloads and the Debian package) comes out the same,
# byte for byte, from the same commit wherever it is built: no source or build folder in the
# binaries (__FILE__, debug information) and no link time in the .exe. The time that the manual
# page carries comes from SOURCE_DATE_EPOCH, which tools/package sets to the commit's time.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
  return()
endif()

# The last map that matches wins: the build folder, which may lie inside the source folder, last.
add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}/="
                    "-ffile-prefix-map=${PROJECT_BINARY_DIR}/=")
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
endif()
