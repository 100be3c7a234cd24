# Builds db/schema.sql into the program as the text it checks a restored
# database's schema against.
file(READ ${SCHEMA} text)
string(FIND "${text}" ")schema_sql\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "schema.sql holds the raw string's delimiter")
endif()
file(WRITE ${OUT} "// Made from db/schema.sql by db/embed_schema.cmake.\n"
                      "namespace rt {\nextern const char* const kProgramSchema;\n"
                      "const char* const kProgramSchema = R\"schema_sql(${text})schema_sql\";\n}\n")
