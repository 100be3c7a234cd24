# Writes the menu entry (OUT) from its template (IN), its Exec naming the
# starter STARTER as the desktop entry format reads a program's path: in
# double quotes, with ", `, $ and \ escaped inside them, then every \ doubled
# again as in any string value, and % written %%. A prefix with a space (or
# any of those) still gives an entry the desktop can start.
set(exec "${STARTER}")
string(REPLACE "\\" "\\\\" exec "${exec}")
foreach(c "\"" "`" "$")
  string(REPLACE "${c}" "\\${c}" exec "${exec}")
endforeach()
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")
set(CLUBMAIN_EXEC "\"${exec}\"")
configure_file("${IN}" "${OUT}" @ONLY)
