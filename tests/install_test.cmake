# The menu entry's Exec names the starter as the desktop entry format reads
# a program's path, whatever the prefix holds: cmake --install of the build
# BUILD into a scratch folder (DESTDIR) under a prefix with a space, and the
# entry written for starters whose paths hold what must be escaped (the
# install itself takes no backslash in a prefix). Where desktop-file-validate
# is installed, it passes each entry.
set(scratch "${BUILD}/install-test")
file(REMOVE_RECURSE "${scratch}")
find_program(VALIDATE desktop-file-validate)

function(expect_exec entry expected)
  file(STRINGS "${entry}" exec REGEX "^Exec=")
  if(NOT exec STREQUAL expected)
    message(SEND_ERROR "${entry} says\n  ${exec}\nnot\n  ${expected}")
  endif()
  if(VALIDATE)
    execute_process(COMMAND "${VALIDATE}" "${entry}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(SEND_ERROR "desktop-file-validate refuses ${entry}")
    endif()
  endif()
endfunction()

set(prefix "/opt/my club")
set(ENV{DESTDIR} "${scratch}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${prefix}" RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the install under '${prefix}' failed (${rc})")
endif()
if(NOT EXISTS "${scratch}${prefix}/bin/clubmain-start")
  message(SEND_ERROR "no starter under '${prefix}'")
endif()
expect_exec("${scratch}${prefix}/share/applications/clubmain.desktop" "Exec=\"/opt/my club/bin/clubmain-start\"")

# A starter and the Exec line its entry must hold.
set(starters "/opt/a$b\"c`d\\e%f/bin/clubmain-start" "/opt/plain/bin/clubmain-start")
set(lines "Exec=\"/opt/a\\\\$b\\\\\"c\\\\`d\\\\\\\\e%%f/bin/clubmain-start\"" "Exec=\"/opt/plain/bin/clubmain-start\"")
foreach(i RANGE 1)
  list(GET starters ${i} STARTER)
  list(GET lines ${i} expected)
  set(IN "${SOURCE}/resources/desktop/clubmain.desktop.in")
  set(OUT "${scratch}/entry${i}.desktop")
  include("${SOURCE}/resources/desktop/desktop_entry.cmake")
  expect_exec("${OUT}" "${expected}")
endforeach()
file(REMOVE_RECURSE "${scratch}")
