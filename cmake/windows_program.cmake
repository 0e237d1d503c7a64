# What makes issue-report.exe a Windows program of its own: its resources (an application
# manifest, compiled in as resource 1, and the version information) and the header fields that
# Windows reads before it runs it. The RC language is enabled by the top CMakeLists.txt.
include(${PROJECT_SOURCE_DIR}/cmake/licence.cmake)

# Adds the resources and the header fields to the program `target`, described as the manifest
# and the version information say.
function(issue_report_windows_program target)
  # Windows takes versions of four numbers.
  set(ISSUE_REPORT_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
  string(REPLACE "." "," ISSUE_REPORT_VERSION_COMMAS "${ISSUE_REPORT_VERSION_QUAD}")
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}-resources")
  set(ISSUE_REPORT_MANIFEST "${dir}/${target}.manifest")
  configure_file("${PROJECT_SOURCE_DIR}/app/windows/issue-report.manifest.in"
                 "${ISSUE_REPORT_MANIFEST}" @ONLY)
  configure_file("${PROJECT_SOURCE_DIR}/app/windows/issue-report.rc.in" "${dir}/${target}.rc" @ONLY)
  target_sources(${target} PRIVATE "${dir}/${target}.rc")
  set_property(SOURCE "${dir}/${target}.rc" APPEND PROPERTY OBJECT_DEPENDS
               "${ISSUE_REPORT_MANIFEST}")
  # Windows 8 (6.2) as the oldest system, in both of the header's fields; a terminal server
  # need not map the program's view of the system for it.
  target_link_options(${target} PRIVATE
    -Wl,--major-subsystem-version,6 -Wl,--minor-subsystem-version,2
    -Wl,--major-os-version,6 -Wl,--minor-os-version,2 -Wl,--tsaware)
  # The image version is the program's. CMake links the image version of the VERSION property
  # (0.0 when unset) after the link options, and with VERSION set it names the program
  # issue-report.exe-0.1 beside a symbolic link; among the libraries, which come last, ours wins.
  target_link_libraries(${target} PRIVATE
    "-Wl,--major-image-version,${PROJECT_VERSION_MAJOR},--minor-image-version,${PROJECT_VERSION_MINOR}")
endfunction()
