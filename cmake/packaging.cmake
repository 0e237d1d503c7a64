# The Debian package: issue-report_<version>_amd64.deb, built with `cpack -G DEB`.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME issue-report)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "issue-report developers <dev@issue-report.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "search the issues of GitHub and write them as an HTML table")
set(CPACK_PACKAGE_DESCRIPTION [=[
issue-report sends the words on its command line to the issue search of
the GitHub REST API as one HTTPS request and writes what it finds to
standard output as an HTML fragment: the number of matching issues and a
table of them, with each issue's number, state, author and title, linked
to their pages on GitHub.
.
It needs no GitHub account and sends no credentials; it takes proxies
from the environment and checks the server against the system's root
certificates.]=])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ca-certificates")
set(CPACK_STRIP_FILES ON)
include(CPack)

# The package's copyright file, in Debian's machine-readable format, from LICENSE: its copyright
# line, and its text as the licence's body (Debian calls the MIT licence Expat).
include(${PROJECT_SOURCE_DIR}/cmake/licence.cmake)
string(REGEX REPLACE "^Copyright (\\(c\\) )?" "" licence_copyright "${licence_copyright_line}")
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" licence_text)
string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" licence_body "${licence_text}")
string(REGEX REPLACE "\n$" "" licence_body "${licence_body}")
string(REGEX REPLACE "\n\n" "\n.\n" licence_body "${licence_body}")
string(REGEX REPLACE "\n" "\n " licence_body "${licence_body}")
file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/copyright"
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: issue-report\n\n"
  "Files: *\n"
  "Copyright: ${licence_copyright}\n"
  "License: Expat\n"
  " ${licence_body}\n")
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/copyright" DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The changelog of the native package, in Debian's format: one entry for this version, dated as
# the manual page is (from SOURCE_DATE_EPOCH when it is set).
include(${PROJECT_SOURCE_DIR}/cmake/gzip.cmake)
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/changelog"
  "issue-report (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
  "  * Release ${PROJECT_VERSION}.\n\n"
  " -- ${CPACK_PACKAGE_CONTACT}  ${changelog_date}\n")
issue_report_gzip("${CMAKE_CURRENT_BINARY_DIR}/changelog" "${CMAKE_CURRENT_BINARY_DIR}/changelog.gz")
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/changelog.gz" DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The tools that write the downloads' bill of materials and zip archive (tools/sbom.js,
# tools/write-zip.js).
if(ISSUE_REPORT_TESTS)
  find_program(NODE_EXECUTABLE node REQUIRED)
  add_test(NAME package_tools
           COMMAND ${NODE_EXECUTABLE} --test ${PROJECT_SOURCE_DIR}/tests/package/
           WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
endif()
