# GoogleTest built from Debian's sources (libgtest-dev) with the project's own compiler, for a
# cross build that cannot use the build machine's libraries. Gives GTest::gtest and
# GTest::gtest_main, as find_package(GTest) does.
set(ISSUE_REPORT_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source tree")
if(NOT EXISTS ${ISSUE_REPORT_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "no GoogleTest sources at ${ISSUE_REPORT_GOOGLETEST_SOURCE} (libgtest-dev)")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${ISSUE_REPORT_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
