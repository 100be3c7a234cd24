# Builds db/schema.sql, its forms expanded, into the program as the text it
# checks a restored database's schema against, and the forms themselves,
# with which the program expands its upgrade steps.
include(${CMAKE_CURRENT_LIST_DIR}/schema_forms.cmake)
file(READ ${SCHEMA} text)
clubmain_expand_schema_forms(text)
string(FIND "${text}" ")schema_sql\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "schema.sql holds the raw string's delimiter")
endif()
set(forms "")
foreach(name IN LISTS CLUBMAIN_SCHEMA_FORMS)
  string(APPEND forms "    {\"${name}\", R\"schema_sql(${CLUBMAIN_SCHEMA_FORM_${name}})schema_sql\"},\n")
endforeach()
list(LENGTH CLUBMAIN_SCHEMA_FORMS count)
file(WRITE ${OUT} "// Made from db/schema.sql and db/schema_forms.cmake by db/embed_schema.cmake.\n"
                      "#include \"runtime/core/schema_forms.h\"\n"
                      "namespace rt {\nextern const char* const kProgramSchema;\n"
                      "const char* const kProgramSchema = R\"schema_sql(${text})schema_sql\";\n"
                      "const SchemaForm kSchemaForms[] = {\n${forms}};\n"
                      "const int kSchemaFormCount = ${count};\n}\n")
