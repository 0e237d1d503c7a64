# The Debian package: issue-report_<version>_amd64.deb, built with `cpack -G DEB`.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME issue-report)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "issue-report developers <dev@issue-report.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "search the issues of GitHub and write them as an HTML table")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ca-certificates")
set(CPACK_STRIP_FILES ON)
include(CPack)

# The tools that write the downloads' bill of materials and zip archive (tools/sbom.js,
# tools/write-zip.js).
if(ISSUE_REPORT_TESTS)
  find_program(NODE_EXECUTABLE node REQUIRED)
  add_test(NAME package_tools
           COMMAND ${NODE_EXECUTABLE} --test ${PROJECT_SOURCE_DIR}/tests/package/
           WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
endif()
