# Builds the delivered database from scratch: schema (its forms expanded),
# then the delivered rows.
include(${CMAKE_CURRENT_LIST_DIR}/schema_forms.cmake)
get_filename_component(dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
file(REMOVE ${OUT} ${OUT}.tmp ${OUT}-wal ${OUT}-shm)
file(READ ${SCHEMA} text)
clubmain_expand_schema_forms(text)
file(WRITE ${OUT}.schema.sql "${text}")
execute_process(
  COMMAND ${SQLITE3} -bail ${OUT}.tmp ".read ${OUT}.schema.sql" ".read ${ROWS}"
          "PRAGMA journal_mode=WAL;" "PRAGMA integrity_check;"
  RESULT_VARIABLE rc OUTPUT_QUIET)
file(REMOVE ${OUT}.schema.sql)
if(NOT rc EQUAL 0)
  file(REMOVE ${OUT}.tmp)
  message(FATAL_ERROR "building the delivered database failed")
endif()
file(RENAME ${OUT}.tmp ${OUT})
