# Sanitizers apply to everything built, so that the libraries and the tests agree.
if(ISSUE_REPORT_SANITIZE)
  add_compile_options(-fsanitize=${ISSUE_REPORT_SANITIZE} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${ISSUE_REPORT_SANITIZE})
endif()

# Coverage for libFuzzer in every library, not only in the fuzz target's own file.
if(ISSUE_REPORT_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
