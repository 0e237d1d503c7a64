# The one place that decides compiler warnings for every target of the project.
function(issue_report_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Wold-style-cast
    -Wcast-qual -Wformat=2 -Wundef -Wnon-virtual-dtor -Woverloaded-virtual
    -Wmissing-declarations -Wimplicit-fallthrough)
  if(ISSUE_REPORT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# A library of the project: its warnings, and its folder on the include path as "folder/file.h".
function(issue_report_library target)
  add_library(${target} ${ARGN})
  issue_report_warnings(${target})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# A unit test executable, registered with ctest one case at a time.
function(issue_report_test target)
  if(NOT ISSUE_REPORT_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  issue_report_warnings(${target})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE
    ISSUE_REPORT_TESTDATA="${PROJECT_SOURCE_DIR}/testdata")
  if(WIN32)
    # Under wine the time zone comes from TZ when the program starts; the tests expect UTC.
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT TZ=UTC)
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
