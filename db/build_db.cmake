# Builds the delivered database from scratch: schema, then the delivered rows.
get_filename_component(dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
file(REMOVE ${OUT} ${OUT}.tmp ${OUT}-wal ${OUT}-shm)
execute_process(
  COMMAND ${SQLITE3} -bail ${OUT}.tmp ".read ${SCHEMA}" ".read ${ROWS}"
          "PRAGMA journal_mode=WAL;" "PRAGMA integrity_check;"
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  file(REMOVE ${OUT}.tmp)
  message(FATAL_ERROR "building the delivered database failed")
endif()
file(RENAME ${OUT}.tmp ${OUT})
