# Sanitizers apply to everything built, so that the libraries and the tests agree.
if(ISSUE_REPORT_SANITIZE)
  add_compile_options(-fsanitize=${ISSUE_REPORT_SANITIZE} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${ISSUE_REPORT_SANITIZE})
endif()
