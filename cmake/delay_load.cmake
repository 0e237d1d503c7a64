# Windows looks for a DLL outside its known DLLs in the program's folder first, so a DLL of that
# name planted beside a downloaded program would be loaded at its start. The DLLs named here are
# loaded on first use instead, through delay-import libraries that mingw-w64's dlltool makes;
# the program has by then restricted the search to the system folder
# (platform::restrictLibrarySearch). tests/windows checks the .exe's import table.

# The names that `import_library` exports, one a line, as a module-definition file at `def`.
function(issue_report_write_def def dll import_library)
  execute_process(COMMAND "${CMAKE_NM}" -g --defined-only "${import_library}"
                  OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot list the names of ${import_library}")
  endif()
  string(REGEX MATCHALL " I __imp_[A-Za-z0-9_@]+" names "${symbols}")
  list(TRANSFORM names REPLACE "^ I __imp_" "")
  list(SORT names)
  list(REMOVE_DUPLICATES names)
  list(JOIN names "\n" lines)
  file(WRITE "${def}" "LIBRARY ${dll}\nEXPORTS\n${lines}\n")
endfunction()

# Makes the delay-import library of `name` (crypt32: CRYPT32.dll) and sets `out` to its path.
# Its module-definition file stays beside it as <name>.def, for the tests.
function(issue_report_delay_library out name)
  find_library(ISSUE_REPORT_IMPORT_${name} NAMES lib${name}.a REQUIRED)
  find_program(ISSUE_REPORT_DLLTOOL NAMES ${CMAKE_DLLTOOL} x86_64-w64-mingw32-dlltool REQUIRED)
  set(dir "${CMAKE_BINARY_DIR}/delay-load")
  string(TOUPPER "${name}.dll" dll)
  issue_report_write_def("${dir}/${name}.def" "${dll}" "${ISSUE_REPORT_IMPORT_${name}}")
  # dlltool names the library's symbols after the output path, given here relative to the build
  # folder's own, and its objects after the process id but for a fixed prefix: the program's
  # symbol table is then the same wherever it is built.
  execute_process(
    COMMAND "${ISSUE_REPORT_DLLTOOL}" --input-def "${name}.def" --dllname "${dll}"
            --output-delaylib "lib${name}_delay.a" --temp-prefix "${name}_delay"
            --deterministic-libraries
    WORKING_DIRECTORY "${dir}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dlltool could not make the delay-import library of ${dll}")
  endif()
  set(${out} "${dir}/lib${name}_delay.a" PARENT_SCOPE)
endfunction()

# Whether the link item `item` names the import library of `name` (crypt32, -lcrypt32,
# .../libcrypt32.a), as a stack's list of libraries may write it.
function(issue_report_names_library result item name)
  string(TOLOWER "${item}" item)
  if(item MATCHES "^(-l)?${name}$" OR item MATCHES "(^|/)lib${name}\\.(dll\\.)?a$")
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Replaces every link item of the DLLs `names` in what `target` links (and in the imported
# targets it links, recursively) by their delay-import libraries, whatever form the item has.
function(issue_report_delay_load target)
  get_target_property(items ${target} INTERFACE_LINK_LIBRARIES)
  if(NOT items)
    return()
  endif()
  set(replaced "")
  foreach(item IN LISTS items)
    foreach(name IN LISTS ARGN)
      issue_report_names_library(match "${item}" ${name})
      if(match)
        issue_report_delay_library(item ${name})
        break()
      endif()
    endforeach()
    if(TARGET "${item}")
      get_target_property(imported "${item}" IMPORTED)
      if(imported)
        issue_report_delay_load("${item}" ${ARGN})
      endif()
    endif()
    list(APPEND replaced "${item}")
  endforeach()
  set_property(TARGET ${target} PROPERTY INTERFACE_LINK_LIBRARIES "${replaced}")
endfunction()

# Of the DLLs that the program and its libraries import, CRYPT32 (the certificate store) is outside
# the known DLLs; BCRYPT too, should the TLS stack come to import it.
issue_report_delay_load(CURL::libcurl crypt32 bcrypt)
