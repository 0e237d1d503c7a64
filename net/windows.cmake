# The net library on Windows: the WinHTTP client in place of the libcurl one, with the same
# shared parts. Included from CMakeLists.txt.
find_package(ZLIB REQUIRED)

issue_report_library(net gzip_body.cc proxy.cc request_url.cc status_text.cc url_reference.cc
                     winhttp_client.cc)
target_link_libraries(net PUBLIC base PRIVATE platform winhttp ws2_32 ZLIB::ZLIB)
target_compile_definitions(net PRIVATE ISSUE_REPORT_VERSION="${PROJECT_VERSION}")

issue_report_test(net_test
  SOURCES https_client_test.cc proxy_test.cc request_url_test.cc status_text_test.cc
          url_reference_test.cc
  LIBS net)
