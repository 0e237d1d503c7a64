# Compresses `in` into `out` with gzip -9n, as Debian's policy wants manual pages and changelogs:
# -n leaves out the name and time of `in`, so that the bytes depend on its contents alone. Run at
# configure time, as the files compressed are made then.
function(issue_report_gzip in out)
  find_program(ISSUE_REPORT_GZIP gzip REQUIRED)
  execute_process(COMMAND "${ISSUE_REPORT_GZIP}" -9n -c "${in}" OUTPUT_FILE "${out}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${in}")
  endif()
endfunction()
