# cmake -DBUILD_DIR=… -DTARGET=… [-DFAILS_WITH=regex] -P expect_build.cmake
# Builds TARGET in BUILD_DIR: it must build, or, with FAILS_WITH, fail with
# a message that matches it (a failure for another reason fails the test).
set(ENV{LC_ALL} C)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT DEFINED FAILS_WITH)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${TARGET} does not build:\n${out}")
  endif()
  message(STATUS "${TARGET} builds")
elseif(rc EQUAL 0)
  message(FATAL_ERROR "${TARGET} builds, and should not:\n${out}")
elseif(NOT out MATCHES "${FAILS_WITH}")
  message(FATAL_ERROR "${TARGET} fails, but not with \"${FAILS_WITH}\":\n${out}")
else()
  message(STATUS "${TARGET} fails as it should: ${CMAKE_MATCH_0}")
endif()
