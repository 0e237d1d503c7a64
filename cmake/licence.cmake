# The copyright line of LICENSE ("Copyright (c) YEAR HOLDERS"), which the Debian package's
# copyright file and the .exe's version information both carry. Sets licence_copyright_line and
# licence_holders (the holders alone, "the issue-report authors").
file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" licence_lines)
list(GET licence_lines 0 licence_title)
if(NOT licence_title STREQUAL "MIT License")
  message(FATAL_ERROR "LICENSE is no longer the MIT licence: update cmake/licence.cmake")
endif()
list(FILTER licence_lines INCLUDE REGEX "^Copyright ")
list(GET licence_lines 0 licence_copyright_line)
string(REGEX REPLACE "^Copyright (\\(c\\) )?[0-9, -]* " "" licence_holders
       "${licence_copyright_line}")
