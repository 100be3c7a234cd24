# The tests db/schema.sql and the upgrade steps (src/runtime/core/schema.cpp)
# write in many statements, each written once here. A statement names one as
# $name(column); it stands for the text below with the column in place of
# @C@. db/schema.sql is expanded before the delivered database is built
# from it and before it is built into the program; the program expands its
# steps with the same texts (runtime/core/schema_forms.h), so an upgraded
# database stores what the delivered one does.

# A date or moment in its stored form: date() and datetime() give the text
# back unchanged, asked only of text in that shape (a word they read as the
# clock never reaches them), from year 0001.
set(CLUBMAIN_SCHEMA_FORM_stored
    "CASE WHEN @C@ GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' THEN date(@C@, '+0 days') IS @C@ WHEN @C@ GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]' THEN datetime(@C@, '+0 days') IS @C@ ELSE 0 END AND @C@ >= '0001'")
# A row's place: null, or a stored form (a CHECK, which cannot read the
# clock either).
set(CLUBMAIN_SCHEMA_FORM_placed
    "CASE WHEN @C@ IS NULL THEN 1 WHEN @C@ < '0001' THEN 0 WHEN @C@ GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' THEN date(@C@, '+0 days') IS @C@ WHEN @C@ GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]' THEN datetime(@C@, '+0 days') IS @C@ ELSE 0 END")
# The test of version 24, empty or what date() or datetime() gives back;
# only its step writes it.
set(CLUBMAIN_SCHEMA_FORM_stored24
    "ifnull(trim(@C@), '') = '' OR date(@C@, '+0 days') IS @C@ OR datetime(@C@, '+0 days') IS @C@")
# The clock reading a record id ("yymmddhhmmssff") was made with, as a
# stored moment, and its day.
set(CLUBMAIN_SCHEMA_FORM_idmoment
    "'20' || substr(@C@, 1, 2) || '-' || substr(@C@, 3, 2) || '-' || substr(@C@, 5, 2) || ' ' || substr(@C@, 7, 2) || ':' || substr(@C@, 9, 2) || ':' || substr(@C@, 11, 2)")
set(CLUBMAIN_SCHEMA_FORM_idday "'20' || substr(@C@, 1, 2) || '-' || substr(@C@, 3, 2) || '-' || substr(@C@, 5, 2)")
# Whether a record id holds a clock reading that is a real moment.
set(CLUBMAIN_SCHEMA_FORM_idread
    "@C@ GLOB '[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]' AND datetime('20' || substr(@C@, 1, 2) || '-' || substr(@C@, 3, 2) || '-' || substr(@C@, 5, 2) || ' ' || substr(@C@, 7, 2) || ':' || substr(@C@, 9, 2) || ':' || substr(@C@, 11, 2), '+0 days') IS '20' || substr(@C@, 1, 2) || '-' || substr(@C@, 3, 2) || '-' || substr(@C@, 5, 2) || ' ' || substr(@C@, 7, 2) || ':' || substr(@C@, 9, 2) || ':' || substr(@C@, 11, 2)")
set(CLUBMAIN_SCHEMA_FORMS stored placed stored24 idmoment idday idread)

# The text in var with every $name(column) expanded; a name not defined
# above stops the build.
function(clubmain_expand_schema_forms var)
  set(text "${${var}}")
  string(REGEX MATCHALL "\\$[a-z0-9_]+\\([^() \t\n]+\\)" uses "${text}")
  if(uses)
    list(REMOVE_DUPLICATES uses)
  endif()
  foreach(use IN LISTS uses)
    string(REGEX REPLACE "^\\$([a-z0-9_]+)\\((.*)\\)$" "\\1" name "${use}")
    string(REGEX REPLACE "^\\$([a-z0-9_]+)\\((.*)\\)$" "\\2" column "${use}")
    if(NOT DEFINED CLUBMAIN_SCHEMA_FORM_${name})
      message(FATAL_ERROR "schema form ${name} is not defined in db/schema_forms.cmake")
    endif()
    string(REPLACE "@C@" "${column}" expansion "${CLUBMAIN_SCHEMA_FORM_${name}}")
    string(REPLACE "${use}" "${expansion}" text "${text}")
  endforeach()
  set(${var} "${text}" PARENT_SCOPE)
endfunction()
